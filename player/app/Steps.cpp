#include "player/app/Steps.h"

#include <windows.h>

#include "forms/Dispatch.h"
#include "forms/Wide.h"

namespace player {

void Steps::Tell(std::string text) noexcept {
  try {
    notices_.push_back(std::move(text));
  } catch (...) {
    if (!firstError_) firstError_ = std::current_exception();
  }
}

void Steps::Report() const noexcept {
  if (!notices_.empty()) {
    try {
      std::string text;
      for (const std::string& notice : notices_) text += (text.empty() ? "" : "\r\n\r\n") + notice;
      // Not owned by the main window: it may be hidden, and a close cancels
      // the dialogs it owns.
      MessageBoxW(nullptr, forms::widen(text).c_str(), L"Sorivanel", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    } catch (...) {
      forms::ReportException(std::current_exception());
    }
  }
  if (firstError_) forms::ReportException(firstError_);
}

}  // namespace player
