// The player's main block: hands the arguments over to an instance that
// runs, or becomes the instance.
#include <windows.h>

#include "base/CommandLine.h"
#include "forms/Application.h"
#include "forms/Dispatch.h"
#include "forms/Wide.h"
#include "player/app/HandOver.h"
#include "player/app/SingleInstance.h"
#include "player/app/Unit1.h"
#include "player/app/Unit_Form_InfoBulle.h"

namespace {
// How long a start waits for a player that is still starting (a box of its
// start-up may wait for the user) before it hands over all the same: the
// start-up then holds what arrives until it has ended.
constexpr DWORD kReadyWaitMs = 20000;
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  forms::TApplication application;
  application.SetTitle("Starting Sorivanel...");
  const sv::CommandLine commandLine(forms::narrow(GetCommandLineW()));
  std::vector<std::string> arguments;
  for (int i = 1; i <= commandLine.ParamCount(); ++i) arguments.push_back(commandLine.ParamStr(i));
  // Before the start-up makes the executable's folder the current one.
  arguments = player::FullPathArguments(arguments);

  // Taken before any window of ours exists: of two starts at once, exactly
  // one becomes the player.
  player::SingleInstance instance;
  std::vector<std::string> left = arguments.empty() ? std::vector<std::string>{"/show"} : arguments;
  HWND refused = nullptr;
  for (;;) {
    const player::SingleInstance::Found found = instance.TakeOrWait(kReadyWaitMs, refused);
    if (found.owned) break;
    if (!found.target) return 1;
    const std::size_t taken = player::HandOverArguments(found.target, left);
    if (taken == left.size()) return 0;
    // That player is closing: the rest goes to the next one, or this start
    // becomes it.
    left.erase(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(taken));
    if (!arguments.empty()) arguments = left;
    refused = found.target;
  }
  // Registered before the title tells other programs that we are here.
  player::WmEnvoiAtom();
  application.SetTitle("Sorivanel");
  application.ShowMainForm = false;
  application.CreateForm<player::TForm1>();
  player::FormInfoBulle = application.CreateForm<player::TFormInfoBulle>();
  player::Form1->OnCloseAsked = [&instance] { instance.SetReady(false); };
  forms::Guarded([&] { player::Form1->Demarrage(arguments); });
  instance.SetReady(player::Form1->TakesHandOvers());
  application.Run();
  return 0;
}
