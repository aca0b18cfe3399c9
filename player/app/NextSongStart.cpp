#include "player/app/NextSongStart.h"

#include <mutex>

namespace player {

namespace {

struct Armed {
  HSONOCHANNEL After = 0;
  HSONOCHANNEL Next = 0;
  bool Started = false;
};

// The window's thread never calls the library while it holds this lock: a
// free of the ending channel waits for its callback, which may wait here.
std::mutex g_lock;
Armed g_armed;

}  // namespace

void ArmNextSong(HSONOCHANNEL after, HSONOCHANNEL next) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_armed = {after, next, false};
}

void StartArmedSongAfter(HSONOCHANNEL ended) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_armed.Next == 0 || g_armed.Started || g_armed.After != ended) return;
  g_armed.Started = SONO_ChannelPlay(g_armed.Next, FALSE) != FALSE;
}

bool DisarmNextSong() {
  std::lock_guard<std::mutex> lock(g_lock);
  const bool started = g_armed.Started;
  g_armed = {};
  return started;
}

}  // namespace player
