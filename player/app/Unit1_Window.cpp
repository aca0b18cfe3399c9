// Showing and hiding the main window (the next song starts on time meanwhile),
// and the playlist's two parallel lists.
#include <memory>

#include "forms/Application.h"
#include "player/Extensions.h"
#include "player/PlaylistFiles.h"
#include "player/Shuffle.h"
#include "player/WindowRules.h"
#include "player/app/NextSongStart.h"
#include "player/app/Unit1.h"
#include "player/app/Unit_Form_Egaliseur.h"
#include "player/app/Unit_Form_InfoBulle.h"

namespace player {

void TForm1::AfficheForm(int, bool Immediate) {
  if (!Initialised) Initialisation();
  if (!FormShown) {
    // The work area of the window's own monitor, so that a window kept on
    // another monitor is not pulled onto the primary one.
    const RECT bounds{Left(), Top(), Left() + Width(), Top() + Height()};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area{};
    if (GetMonitorInfoW(MonitorFromRect(&bounds, MONITOR_DEFAULTTOPRIMARY), &monitor))
      area = monitor.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN), screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const ScreenBox box = ClampShownBounds(
        {Left(), Top(), Width(), Height()}, {area.left, area.top, area.right, area.bottom},
        {screenLeft, screenTop, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN),
         screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    SetBounds(box.Left, box.Top, box.Width, box.Height);
  }
  RunWindowCall([this] {
    Show();
    TrayIcon1->HideTaskbarButton();
    TrayIcon1->SetShowHint(false);
    FormInfoBulle->StopAndHide();
    MenuAfficher->Visible = false;
    SetForegroundWindow(Handle());
    FormShown = true;
  });
  if (Immediate || !Flags.FadeIn) {
    SetAlphaBlendValue(255);
    SetAlphaBlend(false);
  } else {
    TimerAffichage->SetEnabled(true);
  }
  forms::Application->ProcessMessages();
}

void TForm1::CacheForm(bool) {
  RunWindowCall([this] {
    if (FormEgaliseur) FormEgaliseur->Close();
    FormShown = false;
    TrayIcon1->SetShowHint(true);
    MenuAfficher->Visible = true;
    Hide();
    // Ready for the next fade-in.
    SetAlphaBlend(true);
    SetAlphaBlendValue(0);
  });
}

void TForm1::RunWindowCall(const std::function<void()>& call) {
  // One armed song at a time: a call made inside another runs as it is.
  ReadySong next = NextSongArmed() ? ReadySong{} : ReadyNextSong();
  if (!next.Channel) {
    call();
    return;
  }
  ArmedNextSong armed(next.After, next.Channel);
  call();
  if (forms::Application->Automated()) HoldForTest();
  // A message the call let run may have changed what plays, or work that
  // the end of a song waits for may have begun: the song goes then, and
  // the end, still in the queue, takes its own road.
  if (armed.Disarm() && !Closed && Channel == next.After && PlaySerial == next.Serial &&
      Gate.RunsNow(RequestKind::EndOfSong))
    TakeStartedSong(next, armed);
}

// A test that wants the song's end inside the call holds the call until the
// armed song has started (bounded, so that a test gone wrong cannot hang it).
void TForm1::HoldForTest() {
  const std::unique_ptr<void, decltype(&CloseHandle)> hold(OpenEventW(SYNCHRONIZE, FALSE, kHoldWindowCallEvent),
                                                           &CloseHandle);
  if (hold) WaitForArmedSongStart(std::chrono::seconds(30));
}

// What the end of the playing song would start (LecturePrevNext), made
// ready to play: only a song file that opens, and only when the end would
// run at once.
TForm1::ReadySong TForm1::ReadyNextSong() {
  ReadySong song;
  const auto count = static_cast<int>(Playlist.size());
  if (Closed || !TimerAvancement || Channel == 0 || CurrentIndex < 0 || CurrentIndex >= count ||
      !Gate.RunsNow(RequestKind::EndOfSong))
    return song;
  // A pause frees the channel: one that stands stopped has ended, and its
  // end waits in the queue.
  const DWORD activity = SONO_ChannelIsActive(Channel);
  if (activity != SONO_ACTIVE_PLAYING && activity != SONO_ACTIVE_STOPPED) return song;
  // Opening the next song walks its whole file (or waits for a share that
  // no longer answers): only for an end that may come during the call,
  // which waits for the display a couple of seconds at most.
  if (activity == SONO_ACTIVE_PLAYING) {
    constexpr float kReadyBeforeEndSeconds = 5;
    const SONO_INT64 length = SONO_ChannelGetLength(Channel), position = SONO_ChannelGetPosition(Channel);
    if (length < 0 || position < 0 || SONO_ChannelBytes2Seconds(Channel, length - position) > kReadyBeforeEndSeconds)
      return song;
  }
  int index = CurrentIndex + 1;
  if (MenuShuffle->Checked) {
    song.Shuffled = true;
    song.ShuffleHistory = ShuffleHistory;
    RandomDraws draws;
    index = ShuffleChoose(song.ShuffleHistory, Playlist, CurrentIndex, false, std::ref(draws));
  } else if (index >= count) {
    if (!MenuLectureBoucle->Checked) return song;
    index = 0;
  }
  if (index < 0 || index >= count) return song;
  const std::string& path = Playlist[static_cast<std::size_t>(index)];
  if (IsStreamUrl(path)) return song;
  song.Channel = OpenFileChannel(path);
  if (!song.Channel) return song;
  ++NextSongsReadied;
  song.After = Channel;
  song.Index = index;
  song.Path = path;
  song.Serial = PlaySerial;
  SONO_ChannelSetSync(song.Channel, SONO_SYNC_END, 0, EndSyncProcedure(), nullptr);
  TVolumeState volume = Volume;
  volume.Channel = song.Channel;
  ApplyEqualizer(volume);
  volume.VolumeBar = static_cast<int>(ProgressBar2->Position());
  ApplyVolume(volume, false);
  song.EqFx = volume.EqFx;
  return song;
}

// The song change of an end whose next song already plays: the entry made
// current as the end would, the playing channel kept.
void TForm1::TakeStartedSong(ReadySong& song, ArmedNextSong& armed) {
  ++SongsStartedInWindowCalls;
  if (song.Shuffled) ShuffleHistory = std::move(song.ShuffleHistory);
  ActiveFichier(song.Index, 0, 100, 0);
  // The song change let messages run: another request may have the road.
  if (Closed || CurrentIndex != song.Index || song.Index >= static_cast<int>(Playlist.size()) ||
      Playlist[static_cast<std::size_t>(song.Index)] != song.Path || Channel != 0)
    return;
  Volume.EqFx = song.EqFx;
  StartChannel(armed.Take(), true, true);
  // A song shorter than the call ended before it was taken: its end,
  // handled while nothing played, found no channel.
  if (!Closed && Channel == song.Channel && SONO_ChannelIsActive(Channel) == SONO_ACTIVE_STOPPED)
    PostMessageW(Handle(), kEndOfSongMessage, Channel, 0);
}

void TForm1::SetPlayGlyph(bool playing) {
  ShowsPauseGlyph = playing;
  SpdBtnPlay->SetGlyph(playing ? ImagePause : ImagePlay);
}

void TForm1::AppendEntry(const std::string& path, const std::string& text) {
  ListBox1->Add(OneLineText(text));
  Playlist.push_back(path);
}

void TForm1::ClearEntries() {
  ListBox1->Clear();
  ListBox1->SetHorizontalExtent(0);
  Playlist.clear();
}

std::string TForm1::DisplayTitle(const std::string& path) {
  const TitleFormats formats{Templates.Tagged, Templates.Untagged, Templates.CdTrack, Flags.ReadMetaTags,
                             Flags.ReadCddb};
  TitleSources sources{sv::tags::NativeFileSystem(), Lengths.get(), *Drives,
                       [this] { return std::make_unique<IniCdCache>(ExeFolder + "Sorivanel.cddb"); }, *CdTimer};
  return GetSongDisplayTitle(path, formats, sources);
}

}  // namespace player
