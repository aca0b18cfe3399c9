// Start-up of the main window: once before the message loop (Demarrage),
// and at its first showing (Initialisation).
#include <algorithm>
#include <optional>

#include "base/Ascii.h"
#include "base/IniFile.h"
#include "base/Paths.h"
#include "base/TextFile.h"
#include "forms/Application.h"
#include "forms/Wide.h"
#include "net/core/ScrobblerProto.h"
#include "net/win32/Scrobbler.h"
#include "player/Extensions.h"
#include "player/PlaylistFiles.h"
#include "player/StartupRules.h"
#include "player/TextPieces.h"
#include "player/app/StationOpens.h"
#include "player/app/Steps.h"
#include "player/app/Unit1.h"
#include "player/platform/FolderListing.h"
#include "player/app/Unit_Form_InfoBulle.h"
#include "sono/include/sonocd.h"

namespace player {

namespace {

// Asks for the running module's full path and doubles the buffer while the returned length fills
// it whole, since a cut name comes back as exactly the buffer size. Then only the folder is kept.
// Example: a 300-character path is cut at 260, fits at 520, and the buffer is trimmed to 300.
std::string ExecutableFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return sv::ExtractFilePath(forms::narrow(buffer));
}

// The box has no owner window and is task-modal, so it can be shown whatever state the main window
// is in.
void ErrorBox(const std::string& title, const std::string& text) {
  MessageBoxW(nullptr, forms::widen(text).c_str(), forms::widen(title).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// The CD add-on's drives; a drive letter is an offset from 'A'.
class SonoCdDrives : public CdDrives {
 public:
  int DriveLetter(int drive) override { return SONO_CD_GetDriveLetter(static_cast<DWORD>(drive)); }
  // A null id from the add-on becomes an empty string, so callers never receive a null pointer.
  std::string DiscId(int drive) override {
    const char* id = SONO_CD_GetID(static_cast<DWORD>(drive), SONO_CDID_CDDB);
    return id ? id : "";
  }
};

// The CD lookup waits on the main window's timer, whose Tag is the drive.
class TimerCdLookup : public CdLookupTimer {
 public:
  // Holds only a reference: the timer must outlive this object, and Demarrage builds it from
  // TimerCDDB, which an earlier step creates.
  explicit TimerCdLookup(desktop::TSimpleTimer& timer) : timer_(timer) {}
  bool Running() const override { return timer_.Enabled(); }
  // The drive goes into Tag before the timer is enabled, so the tick can find which drive to look
  // up. Running reports a pending lookup through the enabled flag.
  void Start(int drive) override {
    timer_.Tag = drive;
    timer_.SetEnabled(true);
  }

 private:
  desktop::TSimpleTimer& timer_;
};

}  // namespace

// Runs the remaining set-up as independent steps. A step's failure is reported only after
// StartupDone is set and StartupWork is released.
void TForm1::Demarrage(const std::vector<std::string>& arguments) {
  // Whatever arrives meanwhile (through the boxes below, or a loop that
  // lets messages run) waits for the end of the start-up, as what came
  // before it did.
  if (!StartupWork) StartupWork.emplace(*this, WorkKind::Startup);
  // Also when the start-up fails: a start-up that has ended holds nothing.
  struct StartupEnd {
    std::optional<Work>& work;
    // Releases StartupWork on every exit from this scope, exceptions included. The reset at the
    // end makes this a no-op on the normal path.
    ~StartupEnd() { work.reset(); }
  } startupEnd{StartupWork};
  Stations = std::make_unique<StationOpens>(Handle(), kStationMessage);
  // Cleared here so that Initialisation, at the first showing, sets Initialised afresh.
  Initialised = false;
  FormShown = false;
  WmEnvoiAtom();
  ExeFolder = ExecutableFolder();
  IniFileName = ExeFolder + "Sorivanel.ini";
  PlaylistFile = ExeFolder + "Sorivanel.m3u";
  // Relative paths opened later resolve against the executable's folder.
  SetCurrentDirectoryW(forms::widen(ExeFolder).c_str());
  const SettingsFile settingsFile(IniFileName);
  const StartupSettings settings = settingsFile.ReadStartupSettings();

  // The high word of the library's version must match exactly. Any other value shows the box and
  // halts with exit code 1.
  if (HIWORD(SONO_GetVersion()) != 0x0203) {
    ErrorBox("Sono version problem", "An incorrect version of SONO.DLL was loaded");
    forms::Application->Halt(1);
  }
  // StartAudioLibrary has already shown its own box; when its fallback also fails, the program
  // halts with no further message.
  if (!StartAudioLibrary(settings)) forms::Application->Halt(1);

  // Each step runs whatever the one before raised, and what failed is
  // reported once the start-up has ended: a half-started player would have
  // no tray icon and would still hold every later hand-over.
  Steps steps;
  // An unreadable settings file is told, not thrown. The run goes on with the settings the reader
  // returned.
  if (settings.Unreadable) {
    UnreadSettingsOptionWrites = SettingsFile::OptionWrites();
    steps.Tell("\"" + IniFileName + "\" could not be read.\r\n" +
               "The player starts with its default settings. The file is left as it is: the settings of this "
               "run are not saved in it, but for options changed in the options window.");
  }
  // The timers are made first because later steps use them: the version check enables
  // TimerCheckVersion and the CD lookup wraps TimerCDDB.
  steps.Run([&] {
    TimerAffichage =
        std::make_unique<desktop::TSimpleTimer>(20, [this](desktop::TSimpleTimer*) { TimerAffichageTimer(); });
    TimerAvancement = std::make_unique<desktop::TSimpleTimer>(100, Bind(this, &TForm1::TimerAvancementTimer));
    TimerCheckVersion =
        std::make_unique<desktop::TSimpleTimer>(30000, [this](desktop::TSimpleTimer*) { TimerCheckVersionTimer(); });
    TimerCDDB = std::make_unique<desktop::TSimpleTimer>(3000, [this](desktop::TSimpleTimer*) { TimerCDDBTimer(); });
  });
  // Built-in extensions come first and plugin ones are appended, so the open filter built next
  // holds both. If plugin loading throws midway, the filter keeps what was gathered.
  steps.Run([&] {
    SupportedExtensions = SplitToList(kBuiltInExtensions, ';');
    LoadPlugins();
  });
  steps.Run([&] { OpenDialogFilter = BuildOpenFilter(SupportedExtensions); });
  steps.Run([&] {
    // With the proxy disabled, ProxyText is left as it was and no proxy is configured.
    if (!settings.Proxy.Enabled) return;
    ProxyText = BuildProxyText(settings.Proxy);
    SONO_SetConfig(SONO_CONFIG_NET_PROXY, ProxyText.c_str());
  });

  LangFileName = ExeFolder + "lang\\" + settings.Options.Language;
  SkinFolder = sv::IncludeTrailingBackslash(ExeFolder + "skin\\" + settings.Options.Skin);
  // A skin without skin.ini falls back to the default folder. Example: a skin "blue" lacking the
  // file gives ExeFolder + "skin\\default\\".
  if (!sv::FileExists(SkinFolder + "skin.ini")) SkinFolder = ExeFolder + "skin\\default\\";

  Flags = settings.Options.Flags;
  Volume.GlobalVolume = Flags.GlobalVolume;
  PreviewTop = settings.Options.PreviewTop;
  PreviewRight = settings.Options.PreviewRight;
  MsnNowPlaying = settings.MessengerNowPlaying;
  ScrobblerEnabled = settings.Scrobbler.Enabled;
  Templates = settings.Templates;
  KeptListPlayback = settings.Playback;
  steps.Run([&] {
    MenuShuffle->Checked = settings.Playback.Shuffle;
    MenuLectureBoucle->Checked = settings.Playback.LoopPlaylist;
    MenuResteAffichee->Checked = settings.Options.StayVisible;
    SetEqGains(Volume, settings.Equalizer);
  });
  steps.Run([&] {
    TimerCheckVersion->Tag = 0;
    if (settings.CheckNewVersion) TimerCheckVersion->SetEnabled(true);
  });
  steps.Run([&] {
    if (ScrobblerEnabled) StartScrobbler(settings);
  });
  steps.Run([&] {
    // With global volume, the bar follows the level read from the library. Otherwise it takes the
    // saved volume clamped to 0..100, so 130 becomes 100.
    ProgressBar2->SetPosition(Flags.GlobalVolume ? VolumeBarFromLevel(SONO_GetVolume())
                                                 : std::clamp(settings.Playback.Volume, 0, 100));
    Volume.VolumeBar = static_cast<int>(ProgressBar2->Position());
  });
  steps.Run([&] { ChargeLangue(1); });
  steps.Run([&] { RegisterHotKeys(settings.HotKeys); });
  // A read failure throws a Notice, which this step reports later. The start-up goes on with an
  // empty list.
  steps.Run([&] { LoadSavedPlaylist(); });

  steps.Run([&] { LoadIcons(settings.IconPath); });
  steps.Run([&] {
    TrayIcon1->Enabled = true;
    TrayIcon1->SetIconVisible(true);
  });

  steps.Run([&] {
    FormInfoBulle->ChargeSkin();
    BubbleOpacity = std::clamp(settings.Options.BubbleOpacity, 0, 255);
    FormInfoBulle->Tag = BubbleOpacity;
    FormInfoBulle->SetAlphaBlendValue(static_cast<std::uint8_t>(BubbleOpacity));
    FormInfoBulle->SetAlphaBlend(BubbleOpacity < 255);
    FormInfoBulle->LeftAnchor = settings.BubbleLeftAnchor;
    FormInfoBulle->TopAnchor = settings.BubbleTopAnchor;
  });

  steps.Run([&] {
    Lengths = std::make_unique<SonoLengthProbe>();
    SongInfo = std::make_unique<sv::tags::TSongInfo>(Lengths.get());
    Drives = std::make_unique<SonoCdDrives>();
    CdTimer = std::make_unique<TimerCdLookup>(*TimerCDDB);
    StartNetChecks();
  });

  // From here the close saves the settings: what it writes holds what was
  // read (a song change lets messages run, a session end among them).
  SettingsRead = settings.Unreadable ? FileRead::Unreadable : FileRead::Whole;
  steps.Run([&] {
    // Runs after the playlist is loaded, so the saved index refers to the entries just appended.
    ActiveFichier(settings.Playback.CurrentIndex, settings.Playback.Position, settings.Playback.LengthBytes,
                  static_cast<float>(settings.Playback.LengthSeconds));
    if (settings.PlayAtStartup) LitFichier(true);
  });
  // The start-up's own argument is treated at once; it comes last there.
  if (!arguments.empty())
    steps.Run([&] { TreatArgument(arguments.front(), true, Keys->ShiftDown(), Keys->CtrlDown()); });
  // StartupDone is set before the work is released, so anything held back meanwhile sees a
  // finished start-up. Only then are failures reported.
  StartupDone = true;
  StartupWork.reset();
  steps.Report();
}

// Tries the saved device first. On failure it shows the library's error code and retries with -1,
// returning whether that second try succeeded.
bool TForm1::StartAudioLibrary(const StartupSettings& settings) {
  const int device = settings.SoundDevice;
  if (SONO_Init(device, 44100, 0, Handle(), nullptr)) return true;
  ErrorBox("Sono initialize problem", "Can't initialize device: " + std::to_string(device) +
                                          "\nError code: " + std::to_string(SONO_ErrorGetCode()) +
                                          "\nWill try the default one");
  return SONO_Init(-1, 44100, 0, Handle(), nullptr) != FALSE;
}

// Loads each sono*.dll in the executable's folder. A plugin that fails to load or gives no info is
// skipped. Every extension of every format is lowercased and appended, and duplicates are kept.
void TForm1::LoadPlugins() {
  for (const FolderEntry& entry : ListFolder(ExeFolder, "sono*.dll")) {
    const std::string file = ExeFolder + entry.Name;
    const HSONOPLUGIN plugin = SONO_PluginLoad(file.c_str(), 0);
    if (!plugin) continue;
    const SONO_PLUGININFO* info = SONO_PluginGetInfo(plugin);
    if (!info) continue;
    for (DWORD i = 0; i < info->formatc; ++i) {
      if (!info->formats[i].exts) continue;
      for (std::string& ext : PluginExtensions(info->formats[i].exts))
        SupportedExtensions.push_back(sv::LowerAscii(std::string_view(ext)));
    }
  }
}

void TForm1::StartScrobbler(const StartupSettings& settings) {
  Scrobbler = forms::New<sv::net::TScrobbler>(this, "Scrobbler");
  Scrobbler->User = settings.Scrobbler.User;
  Scrobbler->Password = settings.Scrobbler.Password;
  Scrobbler->EnableLogFile = settings.Scrobbler.EnableLogFile;
  Scrobbler->ClientId = "xvq";
  Scrobbler->ClientVersion = "0.1";
  Scrobbler->HandshakeAddress = sv::net::HandshakeAddressFromSettings(sv::IniFile(IniFileName));
  // Proxy credentials go to the scrobbler only when the proxy is enabled; otherwise its proxy
  // fields keep their defaults.
  if (settings.Proxy.Enabled) {
    Scrobbler->ProxyUser = settings.Proxy.User;
    Scrobbler->ProxyPassword = settings.Proxy.Password;
    Scrobbler->ProxyAddress = settings.Proxy.Address;
    Scrobbler->ProxyPort = settings.Proxy.Port;
  }
}

void TForm1::RegisterHotKeys(const HotKeySettings& hotKeys) {
  // The order here must match the order of hotKeys.Keys, and kHotKeyActions must not exceed these
  // eight fields. An inactive or unregistered key leaves its field at 0.
  std::uint16_t* fields[] = {&HotKeyPlay,     &HotKeyPrev,          &HotKeyNext,
                             &HotKeyVolUp,    &HotKeyVolDwn,        &HotKeyShowHide,
                             &HotKeyAvancerRapide, &HotKeyReculerRapide};
  for (int i = 0; i < ini::kHotKeyActions; ++i) {
    const HotKey& key = hotKeys.Keys[static_cast<std::size_t>(i)];
    // A value without a key code would take every press of its modifiers.
    *fields[i] = key.Active && (key.Value & 0xFF) != 0
                     ? HotKeyManager1->RegisterHotKeyValue(static_cast<std::uint32_t>(key.Value))
                     : 0;
  }
}

// The saved playlist: quick, no tag is read.
void TForm1::LoadSavedPlaylist() {
  // Cleared first, so a failed read leaves an empty list rather than a stale one.
  Playlist.clear();
  // Until it has been read whole, whatever stops the reading.
  OwnListRead = FileRead::Unreadable;
  std::vector<std::string> lines;
  try {
    if (sv::FileExists(PlaylistFile)) ReadPlaylistLines(PlaylistFile, lines);
  } catch (const sv::FileReadError& error) {
    // Locked, refused or too large: the run starts with an empty list, and
    // the close never replaces the file.
    throw Notice(std::string(error.what()) +
                 ".\r\nThe playlist starts empty. The file is left as it is: a list made now is saved beside it.");
  }
  // The list's folder, the supported extensions and a file-existence test are handed to
  // ReadOwnPlaylist. What it returns is appended unchanged, in order.
  const auto entries =
      ReadOwnPlaylist(lines, sv::ExtractFilePath(PlaylistFile), SupportedExtensions,
                      [](const std::string& path) { return sv::FileExists(path); });
  for (const PlaylistEntry& entry : entries) AppendEntry(entry.Path, entry.Text);
  // Set only after every entry went in. A throw from reading or appending leaves Unreadable, and
  // SaveOwnPlaylist then writes beside the file instead of over it.
  OwnListRead = FileRead::Whole;
}

// Runs at the first showing and reads the window layout against the current work area.
void TForm1::Initialisation() {
  Initialised = true;
  forms::Application->OnDeactivate = [this](forms::TComponent*) { AppDeactivate(); };
  DragAcceptFiles(Handle(), TRUE);
  const SettingsFile settingsFile(IniFileName);
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const WindowLayout layout =
      settingsFile.ReadWindowLayout(WorkArea{area.left, area.top, area.right, area.bottom});
  SavedLayout = layout;
  TreeViewWidth = layout.TreeViewWidth;
  TreeView1->SetWidth(TreeViewWidth);
  // Width and height are at least 1 so the saved rectangle is never empty. IntersectRect fails on
  // an empty rectangle, which would always force the defaults.
  int width = std::max(1, layout.Width), height = std::max(1, layout.Height);
  int left = layout.Left, top = layout.Top;
  // Saved bounds wholly off the screens (a monitor removed) would leave the
  // window out of reach: the defaults take over.
  const RECT saved{left, top, left + width, top + height};
  const RECT screens{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                     GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  RECT common{};
  // Example: a window saved at left 3000, with screens spanning 0..1920, has no intersection. The
  // default size is then placed at the work area's bottom right, inset by the margin.
  if (!IntersectRect(&common, &saved, &screens)) {
    width = ini::defaults::kWidth;
    height = ini::defaults::kHeight;
    left = area.right - width - ini::defaults::kWorkAreaMargin;
    top = area.bottom - height - ini::defaults::kWorkAreaMargin;
  }
  SetBounds(left, top, width, height);
  LabelTemps->Tag = layout.TimeMode;
  SetLabelTemps(true);
  LoadSkin(false);
  // LastShownIndex 1 presses SpdBtnRep, 2 presses SpdBtnListe, and 3 releases both. Other values
  // leave the buttons as they are. SpdBtnRepClick then applies whichever state results.
  if (layout.LastShownIndex == 1) {
    SpdBtnRep->SetDown(true);
  } else if (layout.LastShownIndex == 2) {
    SpdBtnListe->SetDown(true);
  } else if (layout.LastShownIndex == 3) {
    SpdBtnRep->SetDown(false);
    SpdBtnListe->SetDown(false);
  }
  SpdBtnRepClick(SpdBtnRep);
  MiseaJours(settingsFile.ReadSwitch(OptionSwitch::StartupFolderUpdate));
  // The preview panel is placed PreviewRight pixels in from the right edge of Panel_Listes, and
  // PreviewTop from its top.
  PanelPreviewAlbum->SetLeft(Panel_Listes->Width() - PanelPreviewAlbum->Width() - PreviewRight);
  PanelPreviewAlbum->SetTop(PreviewTop);
  ExpandNodes(layout.ExpandedNodes);
}

}  // namespace player
