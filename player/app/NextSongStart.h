#pragma once
// The next song started by the audio library's own thread at the end of
// the current one, while the window's thread may be held: showing or
// hiding a window can wait a long while for the display, and the end of a
// song otherwise waits in the window's queue until then. The window's
// thread arms a channel made for the next song before such a call and
// takes it back after; the end callback starts it meanwhile.
#include <chrono>

#include "sono/include/sono.h"

namespace player {

// Under test automation, while an event of this name exists, a window call
// made with a song armed holds the window's thread until that song has
// started: the song's end then comes inside the call on purpose.
inline constexpr wchar_t kHoldWindowCallEvent[] = L"SorivanelHoldWindowCall";

// While it lives, `next` (made, not playing) starts as soon as `after`
// ends, or at once when `after` has ended already. The channel is freed
// with it unless taken. One at a time.
class ArmedNextSong {
 public:
  ArmedNextSong(HSONOCHANNEL after, HSONOCHANNEL next);
  ~ArmedNextSong();
  ArmedNextSong(const ArmedNextSong&) = delete;
  ArmedNextSong& operator=(const ArmedNextSong&) = delete;

  // Ends the arming: true when the channel was started (it plays now).
  bool Disarm();
  // The channel, no longer freed here.
  HSONOCHANNEL Take();

 private:
  HSONOCHANNEL next_;
  bool armed_ = true;
};

// Whether a next song is armed now.
bool NextSongArmed();
// Waits until the armed song has started, at most `limit`: true when it has.
bool WaitForArmedSongStart(std::chrono::milliseconds limit);
// On the library's thread, from the end callback of `ended`.
void StartArmedSongAfter(HSONOCHANNEL ended);

}  // namespace player
