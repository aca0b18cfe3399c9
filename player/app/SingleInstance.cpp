#include "player/app/SingleInstance.h"

namespace player {

namespace {
// Per session: each user's desktop has a player of its own.
constexpr wchar_t kPlaceName[] = L"Local\\Sorivanel.Player";
constexpr wchar_t kReadyName[] = L"Local\\Sorivanel.Player.TakesHandOvers";
constexpr DWORD kPoll = 50;
}  // namespace

HWND RunningMainWindow() { return FindWindowW(L"TForm1", L"Sorivanel"); }

SingleInstance::SingleInstance()
    : mutex_(CreateMutexW(nullptr, FALSE, kPlaceName)), ready_(CreateEventW(nullptr, TRUE, FALSE, kReadyName)) {}

SingleInstance::~SingleInstance() {
  if (owned_) {
    SetReady(false);
    ReleaseMutex(mutex_);
  }
  if (ready_) CloseHandle(ready_);
  if (mutex_) CloseHandle(mutex_);
}

SingleInstance::Found SingleInstance::TakeOrWait(DWORD waitMs, HWND refused) {
  // Without the objects nothing can be shared: this start plays alone.
  if (!mutex_ || !ready_) return {true, nullptr};
  const DWORD start = GetTickCount();
  for (;;) {
    const DWORD taken = WaitForSingleObject(mutex_, 0);
    if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
      owned_ = true;
      // A holder that died may have left it set.
      SetReady(false);
      return {true, nullptr};
    }
    const bool ready = WaitForSingleObject(ready_, 0) == WAIT_OBJECT_0;
    HWND window = RunningMainWindow();
    if (window == refused) window = nullptr;
    if (ready && window) return {false, window, true};
    // A closing holder (its window refused) is waited out however long a
    // box holds its close: the arguments go to the next player.
    if (window && GetTickCount() - start >= waitMs) return {false, window, false};
    // The place coming free, or the holder becoming ready; a holder that is
    // ready but shows no window (it is closing) is waited out on the place.
    HANDLE both[] = {mutex_, ready_};
    const DWORD woken = ready ? WaitForSingleObject(mutex_, kPoll) : WaitForMultipleObjects(2, both, FALSE, kPoll);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_ABANDONED_0) {
      owned_ = true;
      SetReady(false);
      return {true, nullptr};
    }
  }
}

void SingleInstance::SetReady(bool ready) {
  if (!owned_ || !ready_) return;
  if (ready)
    SetEvent(ready_);
  else
    ResetEvent(ready_);
}

}  // namespace player
