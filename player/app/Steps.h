#pragma once
// A sequence whose steps each run whatever the one before raised: the start
// and the close of the main window, which must always finish. The first
// failure is kept, to be reported once at the end, and so is what the steps
// have to tell that is no failure.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "base/Exception.h"

namespace player {

// Raised by a step that did what it could and has something to tell (a
// file left as it is, a list saved elsewhere): it is shown as information.
class Notice : public sv::Exception {
 public:
  using Exception::Exception;
};

class Steps {
 public:
  template <class Work>
  void Run(const Work& work) noexcept {
    try {
      work();
    } catch (const Notice& notice) {
      Tell(notice.what());
    } catch (...) {
      if (!firstError_) firstError_ = std::current_exception();
    }
  }
  void Tell(std::string text) noexcept;
  std::exception_ptr FirstError() const { return firstError_; }
  const std::vector<std::string>& Notices() const { return notices_; }
  // The notices in one box with the information icon, then the first
  // failure in the error box.
  void Report() const noexcept;

 private:
  std::exception_ptr firstError_;
  std::vector<std::string> notices_;
};

}  // namespace player
