/*
 * Turns a second start's arguments into full paths and sends each one to the running player's main
 * window as a global atom, one synchronous message per argument, stopping where the receiver
 * refuses or its window is gone.
 */
#include "player/app/HandOver.h"

#include "forms/Application.h"
#include "forms/Wide.h"
#include "player/Extensions.h"
#include "player/app/Unit1.h"

namespace player {

std::vector<std::string> FullPathArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> full;
  full.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    if (argument.empty() || argument.front() == '/' || IsStreamUrl(argument)) {
      full.push_back(argument);
      continue;
    }
    const std::wstring wide = forms::widen(argument);
    // The first call, given no buffer, returns the size needed including the terminating null; the
    // second returns the length written without it.
    const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::wstring buffer(size, L'\0');
    const DWORD length = size ? GetFullPathNameW(wide.c_str(), size, buffer.data(), nullptr) : 0;
    // A failed call, or a result that no longer fits because the current folder changed between
    // the two calls, keeps the argument as given.
    if (length == 0 || length >= size) {
      full.push_back(argument);
      continue;
    }
    buffer.resize(length);
    full.push_back(forms::narrow(buffer));
  }
  return full;
}

std::size_t HandOverArguments(HWND target, const std::vector<std::string>& arguments) {
  DWORD process = 0;
  GetWindowThreadProcessId(target, &process);
  // Lets "/show" bring the window to the front.
  AllowSetForegroundWindow(process);
  std::size_t handed = 0;
  for (const std::string& argument : arguments) {
    if (!IsWindow(target)) return handed;
    const ATOM atom = GlobalAddAtomW(forms::widen(argument).c_str());
    if (atom != 0) {
      const LRESULT taken = SendMessageW(target, WmEnvoiAtom(), atom, 0);
      if (taken != 1) {
        GlobalDeleteAtom(atom);
        return handed;
      }
    }
    ++handed;
    forms::Application->ProcessMessages();
  }
  return handed;
}

}  // namespace player
