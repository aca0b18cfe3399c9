#pragma once
// The next song started by the audio library's own thread at the end of
// the current one, while the window's thread may be held: showing or
// hiding a window can wait a long while for the display, and the end of a
// song otherwise waits in the window's queue until then. The window's
// thread arms a channel made for the next song before such a call and
// takes it back after; the end callback starts it meanwhile.
#include "sono/include/sono.h"

namespace player {

// `next` (made, not playing) starts as soon as `after` ends. One at a time.
void ArmNextSong(HSONOCHANNEL after, HSONOCHANNEL next);
// On the library's thread, from the end callback of `ended`.
void StartArmedSongAfter(HSONOCHANNEL ended);
// Takes the armed channel back: true when it was started (it plays now).
// The caller owns the channel again either way.
bool DisarmNextSong();

}  // namespace player
