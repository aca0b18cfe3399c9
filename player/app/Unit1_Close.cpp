// The close of the main window: the one place where the playback state,
// the flags, the window's geometry, the tree cache and the playlist are
// saved, and what the player owns is freed. It runs once, when no work or
// loop that uses the lists is on the stack; the end of the session saves
// first.
#include <windows.h>

#include <string_view>

#include "base/Paths.h"
#include "forms/Application.h"
#include "forms/Wide.h"
#include "net/win32/Scrobbler.h"
#include "player/PlaylistFiles.h"
#include "player/app/HandedContent.h"
#include "player/app/StationOpens.h"
#include "player/app/Steps.h"
#include "player/app/Unit1.h"
#include "player/app/Unit_Form_InfoBulle.h"
#include "player/app/Unit_Form_Recherche.h"

namespace player {

namespace {

BOOL CALLBACK CancelOwnedDialog(HWND window, LPARAM owner) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::wstring_view(name) == L"#32770" && GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(owner))
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}

}  // namespace

void TForm1::WireClose() {
  forms::Application->OnPumpsUnwound = [this] { ResumeAdmittedClose(); };
  // Requests that waited run from the message loop, not inside the end of
  // the work they waited for.
  Gate.OnRunnable = [this] { PostMessageW(Handle(), kWaitingMessage, 0, 0); };
  SetMessageHandler(kWaitingMessage, [this](forms::WindowMessage&) { Gate.Drain(); });
}

void TForm1::ResumeAdmittedClose() {
  if (CloseAdmitted && !Closed) PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

void TForm1::CancelOpenDialogs() {
  EnumThreadWindows(GetCurrentThreadId(), &CancelOwnedDialog, reinterpret_cast<LPARAM>(Handle()));
}

// A close takes its turn at the gate like any request: it ends the work that
// may end early (an import, a scan, a search, a check, a dialog) and waits
// for the rest. Once let through, it runs when no loop that lets messages
// through is left on the stack: those still use what the close frees.
void TForm1::FormCloseQuery(forms::TComponent*, bool& CanClose) {
  CanClose = false;
  if (Closed) return;
  if (CloseAdmitted) {
    CanClose = !Gate.Working() && !(forms::Application && forms::Application->PumpDepth() > 0);
    return;
  }
  if (CloseAsked) return;
  CloseAsked = true;
  Request(RequestKind::Close, [this] {
    CloseAdmitted = true;
    // An open menu holds the loop it was opened from, and the close with it.
    EndMenu();
    PostMessageW(Handle(), WM_CLOSE, 0, 0);
  });
}

ListToSave TForm1::ListForClose() const {
  ListToSave list{Playlist, {}, CurrentIndex};
  for (int i = 0; i < ListBox1->Count(); ++i) list.Texts.push_back(ListBox1->Item(i));
  // A list whose import could not finish (the end of the session) is saved
  // whole: the entries not added yet as the list names them.
  if (RunningImport) {
    list.Texts.resize(list.Paths.size());
    for (const PlaylistEntry& entry : RunningImport->Remaining()) {
      list.Paths.push_back(entry.Path);
      list.Texts.push_back(UntaggedText(entry));
    }
  }
  // So are the hand-overs that wait behind it, as their turn would treat
  // them; once the close has run, those left will never run.
  if (Closed || Gate.Closing()) return list;
  const std::function<int(int)> shuffle = MenuShuffle->Checked ? std::function<int(int)>(RandomIndex) : nullptr;
  for (const HandedItem& item : HandOversWaiting.Items())
    ApplyHandedItem(list, item, ReadHandedContent(item, SupportedExtensions), shuffle);
  return list;
}

void TForm1::SaveState(Steps& steps) {
  // The tree first: the expanded nodes are saved only with the tree they
  // count in.
  if (Initialised && !TreeSaved) {
    TreeSaved = true;
    steps.Run([this] { SaveTreeCache(); });
  }
  // Values the start-up has not put in place yet would replace the user's
  // with the defaults.
  const bool settings = SettingsRead != FileRead::NotYet && !SettingsSaved;
  const bool ownList = OwnListRead != FileRead::NotYet && !OwnListSaved;
  if (settings || ownList) {
    // The current entry is saved with the list it counts in.
    const ListToSave list = ListForClose();
    // A list that could not be read at the start is never replaced; when
    // this run made one, it goes beside it. Saved before the settings: a
    // list that went beside leaves them saying where the kept one was.
    if (ownList) {
      OwnListSaved = true;
      if (OwnListRead == FileRead::Whole || !list.Paths.empty())
        steps.Run([this, &list] { SaveOwnPlaylist(OwnPlaylistLines(list.Paths, list.Texts, ExeFolder)); });
    }
    if (settings) {
      SettingsSaved = true;
      steps.Run([this, &list] { SaveCloseSettings(list); });
    }
  }
  DeleteFileW(forms::widen(ExeFolder + "temp.jpg").c_str());
}

void TForm1::FormClose(forms::TComponent*, forms::CloseAction&) {
  Closed = true;
  Gate.Seal();
  // No station may open once the lists are gone.
  Stations.reset();
  // Each step runs on its own: one that fails (a read-only folder, a locked
  // list) is reported once at the end, and the close still goes through, so
  // the program always ends.
  Steps steps;
  SaveState(steps);
  // No end of song may reach the lists once they are gone.
  steps.Run([this] { DesactiveFichier(true); });
  for (auto* timer : {&TimerAffichage, &TimerAvancement, &TimerCheckVersion, &TimerCDDB}) timer->reset();
  if (Scrobbler) {
    DeleteComponent(Scrobbler);
    Scrobbler = nullptr;
  }
  steps.Run([this] { HotKeyManager1->UnregisterAllHotKeys(); });
  steps.Run([this] { TrayIcon1->SetIconVisible(false); });
  // Said over the list as it was saved; nothing can change it any more. At
  // the end of the session the process may end inside the answer: nothing
  // is shown there.
  if (!SessionEnded) steps.Report();
  ClearEntries();
  CurrentIndex = -1;
  ShuffleHistory.clear();
}

// The end of the Windows session: the process may end as soon as this
// returns, so what the start-up has read is saved now, a running import's
// remaining entries with it, and the answer comes at once: no box waits
// for the user inside it. What frees the lists waits, as any close does,
// until no work that uses them runs.
void TForm1::SaveOnSessionEnd() {
  if (Closed) return;
  SessionEnded = true;
  bool canClose = false;
  FormCloseQuery(this, canClose);
  if (CloseAdmitted) FormCloseQuery(this, canClose);
  if (canClose) {
    forms::CloseAction action = forms::CloseAction::Free;
    FormClose(this, action);
    forms::Application->Terminate();
    return;
  }
  Steps steps;
  SaveState(steps);
}

void TForm1::SaveCloseSettings(const ListToSave& list) {
  if (SettingsRead == FileRead::Unreadable) {
    const std::string unread = "\"" + IniFileName + "\" could not be read when the player started";
    // The options window writes what the user changes there, whatever the
    // start read: said as it is.
    if (SettingsFile::OptionWrites() != UnreadSettingsOptionWrites)
      throw Notice(unread + ".\r\nThe options changed since in the options window were written to it; the other "
                            "settings of this run were not saved.");
    throw Notice(unread + " and is left as it is.\r\nThe settings of this run were not saved.");
  }
  CloseSettings settings;
  settings.Playback.Volume = static_cast<std::int32_t>(ProgressBar2->Position());
  settings.Playback.CurrentIndex = list.Current;
  if (OwnListRead == FileRead::Unreadable || OwnListWentBeside) {
    // The list of this run went beside the one the next start reads: where
    // that one was stays as it was read.
    settings.Playback.CurrentIndex = KeptListPlayback.CurrentIndex;
    settings.Playback.Position = KeptListPlayback.Position;
    settings.Playback.LengthBytes = KeptListPlayback.LengthBytes;
    settings.Playback.LengthSeconds = KeptListPlayback.LengthSeconds;
  } else if (list.SameCurrent) {
    // Where the song was counts only while it stays the current one.
    settings.Playback.Position = ProgressBar1->Position();
    settings.Playback.LengthBytes = ProgressBar1->Max();
    settings.Playback.LengthSeconds = LengthSeconds;
  }
  settings.Playback.Shuffle = MenuShuffle->Checked;
  settings.Playback.LoopPlaylist = MenuLectureBoucle->Checked;
  settings.Options.StayVisible = MenuResteAffichee->Checked;
  settings.Options.Flags = Flags;
  settings.Options.PreviewTop = PreviewTop;
  settings.Options.PreviewRight = PreviewRight;
  settings.Options.Language = sv::ExtractFileName(LangFileName);
  std::string skin = SkinFolder;
  if (!skin.empty() && skin.back() == '\\') skin.pop_back();
  settings.Options.Skin = sv::ExtractFileName(skin);
  settings.Options.BubbleOpacity = FormInfoBulle->Tag;
  if (Initialised) {
    settings.Layout = SavedLayout;
    settings.Layout.TimeMode = LabelTemps->Tag;
    settings.Layout.Width = Width();
    settings.Layout.Height = Height();
    settings.Layout.Left = Left();
    settings.Layout.Top = Top();
    settings.Layout.LastShownIndex = SpdBtnRep->Down() ? 1 : SpdBtnListe->Down() ? 2 : 3;
    settings.Layout.TreeViewWidth = TreeViewWidth;
    if (TreeWritten) settings.Layout.ExpandedNodes = ExpandedNodesText();
    for (std::size_t i = 0; i < settings.Equalizer.size(); ++i) settings.Equalizer[i] = Volume.EqGain[i];
  }
  SettingsFile(IniFileName).WriteCloseSettings(Initialised, settings);
}

}  // namespace player
