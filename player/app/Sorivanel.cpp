// The player's main block: hands the arguments over to an instance that
// runs, or becomes the instance.
#include <windows.h>

#include <string_view>

#include "base/CommandLine.h"
#include "forms/Application.h"
#include "forms/Dispatch.h"
#include "forms/Wide.h"
#include "player/app/HandOver.h"
#include "player/app/SingleInstance.h"
#include "player/app/Unit1.h"
#include "player/app/Unit_Form_InfoBulle.h"

namespace {
// How long a start waits for a player that is making its windows before it
// hands over to what there is.
constexpr DWORD kReadyWaitMs = 20000;

// A start given a terminal (as Wine's gives it) says there why it waits and
// what it became; started without one, it says nothing.
void Tell(std::string_view line) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(stream, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Made before the application and gone after it: the next player starts
  // only once this one's windows, tray icon and hot keys have gone.
  player::SingleInstance instance;
  forms::TApplication application;
  application.SetTitle("Starting Sorivanel...");
  const sv::CommandLine commandLine(forms::narrow(GetCommandLineW()));
  std::vector<std::string> arguments;
  for (int i = 1; i <= commandLine.ParamCount(); ++i) arguments.push_back(commandLine.ParamStr(i));
  // Before the start-up makes the executable's folder the current one.
  arguments = player::FullPathArguments(arguments);

  // Decided before any window titled as ours exists: of two starts at
  // once, exactly one becomes the player.
  std::vector<std::string> left = arguments.empty() ? std::vector<std::string>{"/show"} : arguments;
  HWND refused = nullptr;
  // Arguments a player refused: all of them are treated, as a hand-over
  // treats every one, not only the first as a start does.
  bool refusedArguments = false;
  for (;;) {
    const player::SingleInstance::Found found = instance.TakeOrWait(kReadyWaitMs, refused);
    if (found.owned) break;
    const std::size_t taken = player::HandOverArguments(found.target, left);
    if (taken == left.size()) return 0;
    // That player is closing: the rest goes to the next one, or this start
    // becomes it.
    left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(taken));
    if (!arguments.empty()) {
      arguments = left;
      refusedArguments = true;
    }
    // A window still being made may refuse too: it is tried again.
    if (found.ready) {
      if (!refused) Tell("Sorivanel: the player is closing; waiting for it\n");
      refused = found.target;
    }
  }
  if (refused) Tell("Sorivanel: the player has closed; this start is the player now\n");
  // Registered before the title tells other programs that we are here.
  player::WmEnvoiAtom();
  application.SetTitle("Sorivanel");
  application.ShowMainForm = false;
  application.CreateForm<player::TForm1>();
  player::FormInfoBulle = application.CreateForm<player::TFormInfoBulle>();
  // Those after the first wait for the start-up as hand-overs do, ahead of
  // any that other starts make.
  if (refusedArguments && arguments.size() > 1)
    forms::Guarded([&] { player::Form1->TreatRefusedArguments({arguments.begin() + 1, arguments.end()}); });
  // From here the main window takes hand-overs: what arrives during the
  // start-up waits for its end, and a closing window refuses them.
  instance.SetReady(true);
  forms::Guarded([&] { player::Form1->Demarrage(arguments); });
  application.Run();
  return 0;
}
