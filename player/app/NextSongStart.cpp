#include "player/app/NextSongStart.h"

#include <condition_variable>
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
std::condition_variable g_started;
Armed g_armed;

}  // namespace

ArmedNextSong::ArmedNextSong(HSONOCHANNEL after, HSONOCHANNEL next) : next_(next) {
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_armed = {after, next, false};
  }
  // Its end already came (it waits in the window's queue): no callback
  // will start the next one.
  if (SONO_ChannelIsActive(after) == SONO_ACTIVE_STOPPED) StartArmedSongAfter(after);
}

ArmedNextSong::~ArmedNextSong() {
  Disarm();
  if (next_) {
    SONO_StreamFree(next_);
    SONO_MusicFree(next_);
  }
}

bool ArmedNextSong::Disarm() {
  if (!armed_) return false;
  armed_ = false;
  std::lock_guard<std::mutex> lock(g_lock);
  const bool started = g_armed.Started;
  g_armed = {};
  return started;
}

HSONOCHANNEL ArmedNextSong::Take() {
  const HSONOCHANNEL taken = next_;
  next_ = 0;
  return taken;
}

bool NextSongArmed() {
  std::lock_guard<std::mutex> lock(g_lock);
  return g_armed.Next != 0;
}

void StartArmedSongAfter(HSONOCHANNEL ended) {
  std::lock_guard<std::mutex> lock(g_lock);
  if (g_armed.Next == 0 || g_armed.Started || g_armed.After != ended) return;
  g_armed.Started = SONO_ChannelPlay(g_armed.Next, FALSE) != FALSE;
  g_started.notify_all();
}

bool WaitForArmedSongStart(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(g_lock);
  return g_started.wait_for(lock, limit, [] { return g_armed.Started; });
}

}  // namespace player
