#pragma once
// The sending side of the single-instance hand-over: a second start gives
// each of its arguments, as a global atom, to the main window of the
// instance that runs, and ends.
#include <windows.h>

#include <string>
#include <vector>

namespace player {

// The arguments with every relative path made full against this process's
// current folder: the instance that treats them runs in another folder.
// Switches and stream addresses stay as they are.
std::vector<std::string> FullPathArguments(const std::vector<std::string>& arguments);

// One message per argument, in order, each handled before the next is sent.
// An atom the receiver did not take is deleted here, so none is left behind.
// Stops at the first argument that the target refuses (it is closing) or
// that finds it gone; returns how many were handed over. An argument too
// long for an atom counts as handed over: no player could take it.
std::size_t HandOverArguments(HWND target, const std::vector<std::string>& arguments);

}  // namespace player
