// The main window's components, its message handling and the audio
// library's callbacks.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "forms/Application.h"
#include "forms/Dispatch.h"
#include "forms/Wide.h"
#include "player/app/NextSongStart.h"
#include "player/app/StationOpens.h"
#include "player/app/Unit1.h"
#include "player/app/Unit_Form_InfoBulle.h"
#include "player/PlaylistFiles.h"
#include "player/StreamTitle.h"

namespace player {

// Set to the window in the constructor and cleared in the destructor; the code reaches the main
// window and its controls through it.
TForm1* Form1 = nullptr;
TFormInfoBulle* FormInfoBulle = nullptr;

namespace {

using forms::Bind;
using forms::Bounds;
using forms::New;

// Atomic because the library's callbacks read it on their own thread. It holds no window until the
// constructor's last step stores the handle, and it is cleared first in the destructor, so
// callbacks then post nothing.
std::atomic<HWND> g_mainWindow{nullptr};

// Stream titles reach the window from the library's thread through this
// queue; the data pointer the library passes lives only during its call.
struct PendingTitle {
  // The channel the title came from, so a title for a channel no longer current can be dropped
  // when it is applied.
  HSONOCHANNEL channel;
  // An owned copy of the library's text, since the pointer it passes is only valid during the
  // callback.
  std::string data;
};
// Guards g_titles between the library's thread, which appends, and the window's thread, which
// drains.
std::mutex g_titlesLock;
std::deque<PendingTitle> g_titles;

// Runs on the library's thread when a channel ends. StartArmedSongAfter is called there directly;
// the window learns of the end through a posted message whose WParam carries the channel, and
// OnEndOfSong drops it unless that channel is still current.
void CALLBACK SonoEndSync(HSONOSYNC, DWORD channel, const char*, void*) {
  StartArmedSongAfter(channel);
  if (HWND window = g_mainWindow.load()) PostMessageW(window, kEndOfSongMessage, channel, 0);
}

// A null data pointer is queued as an empty string, and ApplyStreamTitle then falls back to the
// channel's META tags. The posted message carries no payload: one drain applies every title queued
// so far, and later messages may find the queue empty.
void CALLBACK StreamMetaSync(HSONOSYNC, DWORD channel, const char* data, void*) {
  {
    std::lock_guard<std::mutex> lock(g_titlesLock);
    g_titles.push_back({channel, data ? std::string(data) : std::string()});
  }
  if (HWND window = g_mainWindow.load()) PostMessageW(window, kStreamTitleMessage, 0, 0);
}

}  // namespace

// Hands the callbacks to StartChannel, which registers them with SONO_ChannelSetSync.
SONO_SYNCPROC* EndSyncProcedure() { return &SonoEndSync; }
SONO_SYNCPROC* MetaSyncProcedure() { return &StreamMetaSync; }

// RegisterWindowMessageW gives the same id to every process that registers the same string; the
// static keeps the first result for later calls.
UINT WmEnvoiAtom() {
  static const UINT id = RegisterWindowMessageW(L"WM_ENVOI_ATOM");
  return id;
}

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool KeyStateSource::ShiftDown() const { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool KeyStateSource::CtrlDown() const { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

TForm1::TForm1(forms::TComponent* owner) : TForm(owner, "TForm1"), Keys(std::make_unique<KeyStateSource>()) {
  // Making the controls below may wait on other processes, and a hand-over
  // is taken there.
  StartupWork.emplace(*this, WorkKind::Startup);
  Form1 = this;
  SetName("Form1");
  SetCaption("Sorivanel");
  SetBorderStyle(forms::BorderKind::None);
  SetStayOnTop(true);
  // The default bounds below assume this size: the buttons at y 349 with height 24 end at 373,
  // inside the 380 pixels.
  SetBounds(0, 0, 300, 380);
  KeyPreview = true;
  OnKeyDown = Bind(this, &TForm1::FormKeyDown);
  OnClose = Bind(this, &TForm1::FormClose);
  OnCloseQuery = Bind(this, &TForm1::FormCloseQuery);

  // Bounds as the default skin places them; LoadSkin lays them out again.
  SpdBtnPrev = New<forms::SpeedButton>(this, "SpdBtnPrev", this, Bounds{216, 349, 24, 24});
  SpdBtnPlay = New<forms::SpeedButton>(this, "SpdBtnPlay", this, Bounds{241, 349, 24, 24});
  SpdBtnNext = New<forms::SpeedButton>(this, "SpdBtnNext", this, Bounds{266, 349, 24, 24});
  SpdBtnRep = New<forms::SpeedButton>(this, "SpdBtnRep", this, Bounds{18, 349, 36, 24});
  SpdBtnListe = New<forms::SpeedButton>(this, "SpdBtnListe", this, Bounds{56, 349, 36, 24});
  SpdBtnEgaliseur = New<forms::SpeedButton>(this, "SpdBtnEgaliseur", this, Bounds{8, 349, 10, 12});
  SpdBtnOptions = New<forms::SpeedButton>(this, "SpdBtnOptions", this, Bounds{8, 361, 10, 12});
  for (forms::SpeedButton* view : {SpdBtnRep, SpdBtnListe}) {
    view->SetGroupIndex(1);
    view->SetAllowAllUp(true);
  }
  // All three share SpdBtnPlayClick, which tells them apart by Sender. They stay disabled until
  // ActiveFichier makes a song current and calls SetTransportEnabled(true).
  for (forms::SpeedButton* button : {SpdBtnPrev, SpdBtnPlay, SpdBtnNext}) {
    button->OnClick = Bind(this, &TForm1::SpdBtnPlayClick);
    button->SetEnabled(false);
  }
  LabelTemps = New<forms::Label>(this, "LabelTemps", this, Bounds{91, 360, 54, 14});
  LabelTemps->SetCaption(" 00:00");
  LabelTemps->OnMouseDown = Bind(this, &TForm1::LabelTempsMouseDown);

  // Its maximum and position are set from the song's length in ActiveFichier; it stays disabled
  // while no length is known.
  ProgressBar1 = New<forms::ProgressBar>(this, "ProgressBar1", this, Bounds{94, 350, 119, 8});
  ProgressBar1->SetEnabled(false);
  ProgressBar1->OnMouseDown = Bind(this, &TForm1::ProgressBar1MouseDown);
  ProgressBar1->OnMouseMove = Bind(this, &TForm1::ProgressBar1MouseMove);
  // A range of 0 to 100, which StartChannel copies into Volume.VolumeBar before applying the
  // volume.
  ProgressBar2 = New<forms::ProgressBar>(this, "ProgressBar2", this, Bounds{147, 362, 66, 8});
  ProgressBar2->SetMax(100);
  ProgressBar2->OnMouseDown = Bind(this, &TForm1::ProgressBar2MouseDown);
  ProgressBar2->OnMouseMove = Bind(this, &TForm1::ProgressBar2MouseMove);

  Panel_Listes = New<forms::Panel>(this, "Panel_Listes", this, Bounds{5, 5, 290, 340});
  ListBox1 = New<forms::ListBox>(this, "ListBox1", Panel_Listes, Bounds{0, 0, 290, 340});
  ListBox1->OnDblClick = Bind(this, &TForm1::ListBox1DblClick);
  // Both views at first: the folder tree on the left, the splitter, the
  // playlist filling the rest (AlignLists).
  TreeView1 = New<forms::TreeView>(this, "TreeView1", Panel_Listes, Bounds{0, 0, 100, 340});
  // Dragging the splitter resizes the tree, and the playlist takes the remaining width.
  Splitter1 = New<forms::Splitter>(this, "Splitter1", Panel_Listes, Bounds{100, 0, 3, 340});
  Splitter1->SetResizedControl(TreeView1);
  PanelPreviewAlbum = New<forms::Panel>(this, "PanelPreviewAlbum", Panel_Listes, Bounds{225, 10, 100, 100});
  PanelPreviewAlbum->SetVisible(false);
  ImgPreviewAlbum = New<forms::ImageView>(this, "ImgPreviewAlbum", PanelPreviewAlbum, Bounds{0, 0, 100, 100});

  PopupMenu1 = New<forms::ShortcutMenu>(this, "PopupMenu1");
  MenuAfficher = PopupMenu1->Add("Afficher", "MenuAfficher");
  MenuAfficher->Default = true;
  // One entry both shows and hides the window depending on FormShown; the action runs through
  // Request with RequestKind::Show.
  MenuAfficher->OnClick = [this](forms::TComponent*) {
    Request(RequestKind::Show, [this] {
      if (FormShown)
        CacheForm(true);
      else
        AfficheForm(0, false);
    });
  };
  MenuOuvrirFichier = PopupMenu1->Add("Ouvrir un fichier", "MenuOuvrirFichier");
  // The dialog's own loop must not run inside the menu's.
  MenuOuvrirFichier->OnClick = [this](forms::TComponent*) { PostMessageW(Handle(), kOpenDialogMessage, 0, 0); };
  PopupMenu1->Add("-");
  MenuPlayPause = PopupMenu1->Add("Lecture / Pause", "MenuPlayPause");
  MenuPrev = PopupMenu1->Add("Précédent", "MenuPrev");
  MenuNext = PopupMenu1->Add("Suivant", "MenuNext");
  // Sender is compared with MenuPrev and MenuNext; MenuPlayPause matches neither, so it pauses or
  // plays.
  for (forms::MenuEntry* item : {MenuPlayPause, MenuPrev, MenuNext}) {
    item->OnClick = Bind(this, &TForm1::SpdBtnPlayClick);
    item->Enabled = false;
  }
  PopupMenu1->Add("-");
  MenuShuffle = PopupMenu1->Add("Lecture aléatoire", "MenuShuffle");
  MenuLectureBoucle = PopupMenu1->Add("Lecture en boucle", "MenuLectureBoucle");
  MenuResteAffichee = PopupMenu1->Add("Reste affichée", "MenuResteAffichee");
  // Each lambda captures its own entry, so a click toggles only that check. The checks are read
  // elsewhere: MenuShuffle by LecturePrevNext and MenuLectureBoucle by OnEndOfSong.
  for (forms::MenuEntry* item : {MenuShuffle, MenuLectureBoucle, MenuResteAffichee})
    item->OnClick = [item](forms::TComponent*) { item->Checked = !item->Checked; };
  MenuOptions = PopupMenu1->Add("Options...", "MenuOptions");
  MenuOptions->OnClick = Bind(this, &TForm1::MenuOptionsClick);
  PopupMenu1->Add("-");
  MenuQuitter = PopupMenu1->Add("Quitter", "MenuQuitter");
  MenuQuitter->OnClick = Bind(this, &TForm1::MenuQuitterClick);

  TrayIcon1 = New<desktop::TTextTrayIcon>(this, "TrayIcon1");
  TrayIcon1->Enabled = false;
  TrayIcon1->SetPopupMenu(PopupMenu1);
  // A ">" that rests just left of the icon and scrolls across it while a
  // song plays.
  forms::TextFont trayFont;
  trayFont.SetName("Small Fonts");
  trayFont.SetHeight(16);
  trayFont.SetBold(true);
  TrayIcon1->SetFont(trayFont);
  desktop::TOffsetOptions offsets;
  // PauseFichier puts OffsetX back to -12, so the ">" returns to its resting place when playback
  // stops.
  offsets.SetOffsetX(-12);
  offsets.SetOffsetY(-1);
  TrayIcon1->SetOptions(offsets);
  TrayIcon1->SetText(">");
  TrayIcon1->SetHint("Sorivanel is loading...");

  // The volume hot keys tell the new level in a balloon while the window is
  // hidden.
  Volume.MainWindowVisible = [this] { return FormShown; };
  // Goes through ShowTrayBalloon so that LastBalloon records the text for DescribeState.
  Volume.ShowBalloon = [this](std::string_view Title, std::string_view Text, int IconType, std::uint16_t TimeoutMs) {
    ShowTrayBalloon(Title, Text, IconType, TimeoutMs);
  };

  HotKeyManager1 = New<desktop::THotKeyManager>(this, "HotKeyManager1");
  HotKeyManager1->OnHotKeyPressed = Bind(this, &TForm1::HotKeyManager1HotKeyPressed);

  // WParam carries the channel handle posted by SonoEndSync.
  SetMessageHandler(kEndOfSongMessage, [this](forms::WindowMessage& message) {
    OnEndOfSong(static_cast<HSONOCHANNEL>(message.WParam));
  });
  SetMessageHandler(kStreamTitleMessage, [this](forms::WindowMessage&) { DrainStreamTitles(); });
  // WParam carries the station ticket that OnStationOpened passes to Stations->Finish.
  SetMessageHandler(kStationMessage, [this](forms::WindowMessage& message) {
    OnStationOpened(static_cast<std::uint32_t>(message.WParam));
  });
  SetMessageHandler(kOpenDialogMessage, [this](forms::WindowMessage&) { MenuOuvrirFichierClick(nullptr); });
  SetMessageHandler(WM_DROPFILES, [this](forms::WindowMessage& message) {
    WMDropFiles(reinterpret_cast<HDROP>(message.WParam));
  });
  WireAppearance();
  WirePlaylist();
  WireClose();
  CreateFolderMenu();
  // Stored last, so the callbacks post messages only once the handlers above are in place.
  g_mainWindow.store(Handle());
}

TForm1::~TForm1() {
  // Cleared before anything is freed, so a callback arriving during teardown posts nothing to this
  // window.
  g_mainWindow.store(nullptr);
  Stations.reset();
  if (forms::Application) forms::Application->OnPumpsUnwound = nullptr;
  // Channel may come from SONO_StreamCreateFile or SONO_MusicLoad, so both frees are called, as in
  // FreeChannel.
  if (Channel) {
    SONO_StreamFree(Channel);
    SONO_MusicFree(Channel);
  }
  Form1 = nullptr;
}

void TForm1::DefaultHandler(forms::WindowMessage& message) {
  // The base handler runs first; the registered message and the scrollbar colour are then handled
  // on top of it.
  TForm::DefaultHandler(message);
  if (message.Msg == WmEnvoiAtom()) {
    ReceiveHandOver(message);
  } else if (message.Msg == WM_CTLCOLORSCROLLBAR) {
    // Returning the stock white brush as the result paints the scrollbars white.
    message.Result = reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
}

void TForm1::DescribeState(forms::StateList& state) const {
  state.emplace_back("Started", StartupDone ? "1" : "0");
  // Work under way (outermost first) and the requests that wait for it.
  std::string works;
  // Names are joined with commas and have none at the ends; with no work under way the value is
  // empty.
  for (const WorkKind work : Gate.Works()) works += (works.empty() ? "" : ",") + std::string(WorkName(work));
  state.emplace_back("Work", works);
  state.emplace_back("Busy", Busy() ? "1" : "0");
  state.emplace_back("Held", std::to_string(Gate.Waiting()));
  state.emplace_back("Opening", Stations && Stations->Opening() ? "1" : "0");
  state.emplace_back("CurrentIndex", std::to_string(CurrentIndex));
  state.emplace_back("Playing", Channel != 0 && SONO_ChannelIsActive(Channel) == SONO_ACTIVE_PLAYING ? "1" : "0");
  state.emplace_back("Channel", Channel != 0 ? "1" : "0");
  state.emplace_back("Entries", std::to_string(Playlist.size()));
  // The list is capped at 200 entries (Entry0 to Entry199), while "Entries" still gives the full
  // count.
  for (std::size_t i = 0; i < Playlist.size() && i < 200; ++i)
    state.emplace_back("Entry" + std::to_string(i), Playlist[i]);
  state.emplace_back("ShuffleHistory", std::to_string(ShuffleHistory.size()));
  state.emplace_back("FormShown", FormShown ? "1" : "0");
  state.emplace_back("SongsStartedInWindowCalls", std::to_string(SongsStartedInWindowCalls));
  state.emplace_back("NextSongsReadied", std::to_string(NextSongsReadied));
  state.emplace_back("LengthSeconds", std::to_string(LengthSeconds));
  state.emplace_back("ElapsedSeconds", std::to_string(ElapsedSeconds));
  state.emplace_back("Bubble", FormInfoBulle ? FormInfoBulle->Caption() : "");
  // One line per key: the hint's line break is written as the text "\r\n".
  std::string hint = TrayIcon1->Hint();
  // The search resumes at at + 4 because the replacement is four characters long, so the inserted
  // text is skipped. For example, "Sorivanel\r\nX" becomes the single line "Sorivanel\\r\\nX".
  for (std::size_t at = hint.find("\r\n"); at != std::string::npos; at = hint.find("\r\n", at + 4))
    hint.replace(at, 2, "\\r\\n");
  state.emplace_back("TrayHint", hint);
  state.emplace_back("TrayText", TrayIcon1->Text());
  state.emplace_back("TrayOffset",
                     std::to_string(TrayIcon1->Options().OffsetX()) + "," + std::to_string(TrayIcon1->Options().OffsetY()));
  state.emplace_back("TrayIcon", TrayIcon1->Icon().Empty() ? "0" : "1");
  state.emplace_back("TrayBackground", TrayIcon1->BackgroundIcon().Empty() ? "0" : "1");
  state.emplace_back("IconFile", IconFile);
  state.emplace_back("LastBalloon", LastBalloon);
  state.emplace_back("CddbTimerTicks", std::to_string(CddbTimerTicks));
  state.emplace_back("Cover", ShownCover);
  state.emplace_back("PlayGlyph", ShowsPauseGlyph ? "pause" : "play");
  // The lists' font as name, height in pixels, weight and italic.
  LOGFONTW listFont{};
  if (ListFont) GetObjectW(ListFont.Get(), sizeof listFont, &listFont);
  // lfHeight holds the character height as a negative value, so it is negated to give pixels.
  // Without ListFont, the zeroed LOGFONTW yields an empty name followed by ",0,0,0".
  state.emplace_back("ListFont", forms::narrow(listFont.lfFaceName) + "," + std::to_string(-listFont.lfHeight) + "," +
                                     std::to_string(listFont.lfWeight) + "," + std::to_string(listFont.lfItalic));
  // The hot keys' identifiers in the settings' order; 0: not registered.
  std::string hotKeys;
  for (const std::uint16_t id : {HotKeyPlay, HotKeyPrev, HotKeyNext, HotKeyVolUp, HotKeyVolDwn, HotKeyShowHide,
                                 HotKeyAvancerRapide, HotKeyReculerRapide})
    hotKeys += (hotKeys.empty() ? "" : ",") + std::to_string(id);
  state.emplace_back("HotKeyIds", hotKeys);
  int effects = 0;
  // Counts the bands that currently hold an effect handle.
  for (HSONOFX fx : Volume.EqFx) effects += fx != 0;
  state.emplace_back("EqEffects", std::to_string(effects));
  // Each band's gain, and what the engine holds for its effect (centre,
  // bandwidth, gain) or "-" without one.
  std::string gains, engine;
  for (int band = 0; band < kEqBandCount; ++band) {
    char text[64];
    // The comma is added only from band 1 on; for example, gains 0 and 2.5 give "0.0,2.5".
    std::snprintf(text, sizeof text, "%s%.1f", band ? "," : "", static_cast<double>(Volume.EqGain[band]));
    gains += text;
    SONO_PARAMEQ parameters{};
    if (Volume.EqFx[band] != 0 && SONO_FXGetParameters(Volume.EqFx[band], &parameters))
      std::snprintf(text, sizeof text, "%s%.2f/%.1f/%.1f", band ? "," : "", static_cast<double>(parameters.fCenter),
                    static_cast<double>(parameters.fBandwidth), static_cast<double>(parameters.fGain));
    else
      std::snprintf(text, sizeof text, "%s-", band ? "," : "");
    engine += text;
  }
  state.emplace_back("EqGains", gains);
  state.emplace_back("EqEngine", engine);
  DescribeTree(state);
}

// The queue is swapped out under the lock, so the lock is held only briefly and ApplyStreamTitle
// runs without it. Callbacks arriving meanwhile append to the emptied queue and post another
// message.
void TForm1::DrainStreamTitles() {
  std::deque<PendingTitle> titles;
  {
    std::lock_guard<std::mutex> lock(g_titlesLock);
    titles.swap(g_titles);
  }
  for (const PendingTitle& title : titles) ApplyStreamTitle(title.channel, &title.data, true);
}

// Station name and stream title, in this order; the library's call (not the
// first direct one) may also announce the title.
void TForm1::ApplyStreamTitle(HSONOCHANNEL channel, const std::string* data, bool fromLibrary) {
  // Drops titles for a channel that was freed or replaced after the callback queued them.
  if (channel == 0 || channel != Channel) return;
  const char* headers = SONO_ChannelGetTags(channel, SONO_TAG_ICY);
  // The ICY tags are a run of NUL-terminated strings ended by an empty one, and the loop measures
  // the whole block. For example, "a\0bc\0\0" makes size go 0, 2, 5, stop at the empty string, and
  // 6 bytes are passed.
  if (headers && CurrentIndex >= 0 && CurrentIndex < ListBox1->Count()) {
    std::size_t size = 0;
    while (headers[size] != '\0') size += std::strlen(headers + size) + 1;
    if (auto station = StationNameFromHeaders(headers, size + 1))
      ListBox1->SetItem(CurrentIndex, OneLineText(" " + *station));
  }
  std::string meta;
  // Text from the callback wins; a direct call has none, so it reads the channel's current META
  // tags.
  if (data && !data->empty()) {
    meta = *data;
  } else if (const char* tags = SONO_ChannelGetTags(channel, SONO_TAG_META)) {
    meta = tags;
  }
  const std::string title = StreamTitleFromMetadata(meta.data(), meta.size());
  if (title.empty()) return;
  SetBubbleText(" " + title);
  // The direct call from StartChannel only sets the text; the balloon and the MSN notice come only
  // with later titles from the library.
  if (!fromLibrary) return;
  ShowBubbleIfHidden(TrayIcon1->Hint());
  if (MsnNowPlaying) SendMsnNowPlaying(FormInfoBulle->Caption(), "", "", 1);
}

void TForm1::ShowModuleName(HSONOCHANNEL channel) {
  const char* name = SONO_ChannelGetTags(channel, SONO_TAG_MUSIC_NAME);
  // A null or empty name leaves the list entry and the bubble as they were.
  if (!name || !*name) return;
  const std::string caption = " " + std::string(name);
  if (CurrentIndex >= 0 && CurrentIndex < ListBox1->Count()) ListBox1->SetItem(CurrentIndex, OneLineText(caption));
  SetBubbleText(caption);
}

void TForm1::SetBubbleText(const std::string& caption) {
  FormInfoBulle->SetCaption(caption);
  // The hint's first line is always "Sorivanel", with the caption on the second.
  TrayIcon1->SetHint("Sorivanel\r\n" + caption);
}

void TForm1::ShowTrayBalloon(std::string_view title, std::string_view text, int iconType, std::uint16_t timeoutMs) {
  // Recorded so that DescribeState can report the last balloon's text.
  LastBalloon = std::string(text);
  TrayIcon1->ShowBalloon(title, text, iconType, timeoutMs);
}

void TForm1::ShowBubbleIfHidden(const std::string& text) {
  // The bubble appears only while the window is hidden and the balloon setting is on.
  if (!FormShown && Flags.ShowBalloon) FormInfoBulle->Affiche(text);
}

}  // namespace player
