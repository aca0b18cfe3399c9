#include "player/LongWork.h"

#include <algorithm>
#include <array>
#include <utility>

namespace player {

namespace {

constexpr Verdict R = Verdict::RunNow;
constexpr Verdict W = Verdict::Wait;
constexpr Verdict E = Verdict::EndThenRun;

// One row per request, one column per work, in the enums' order:
// Startup, Import, SongChange, TreeScan, Search, TagWrite, NetCheck, Dialog.
// - The start-up and a song change are short: everything but a repaint of
//   the window waits for them.
// - An import and a tag write change the list and the files under them:
//   whatever plays, edits the list or writes waits; a close ends an import
//   (its remaining entries go in without their tags) but lets a write end.
// - A scan, a search and a network check touch neither the list nor what
//   plays: most requests run inside them, and a close ends them.
// - A modal dialog inside another work would hold that work for as long as
//   it is open: the open dialog always waits for the work to end.
constexpr std::array<std::array<Verdict, kWorkKinds>, kRequestKinds> kTable{{
    /* EndOfSong      */ {W, W, W, R, R, W, R, R},
    /* StationFailed  */ {W, W, W, R, R, W, R, R},
    /* Close          */ {W, E, W, E, E, W, E, E},
    /* PlayItem       */ {W, W, W, R, R, W, R, R},
    /* AppendItem     */ {W, W, W, R, R, W, R, R},
    /* Transport      */ {W, W, W, R, R, W, R, R},
    /* Show           */ {W, R, R, R, R, R, R, R},
    /* Open           */ {W, W, W, W, W, W, W, W},
    /* Drop           */ {W, W, W, R, R, W, R, R},
    /* ListCommand    */ {W, W, W, R, R, W, R, R},
    /* TreeCommand    */ {W, W, W, W, R, W, R, R},
    /* TreeRescan     */ {W, W, W, W, R, W, R, R},
    /* SearchStart    */ {W, W, W, W, W, W, R, R},
    /* SearchResult   */ {W, W, W, R, R, W, R, R},
    /* TagSave        */ {W, W, W, R, R, W, R, R},
    /* SettingsChange */ {W, R, W, R, R, R, R, R},
}};

constexpr std::array<std::string_view, kWorkKinds> kWorkNames{
    "Startup", "Import", "SongChange", "TreeScan", "Search", "TagWrite", "NetCheck", "Dialog"};
constexpr std::array<std::string_view, kRequestKinds> kRequestNames{
    "EndOfSong", "StationFailed", "Close",       "PlayItem",    "AppendItem",   "Transport", "Show",          "Open",
    "Drop",      "ListCommand",   "TreeCommand", "TreeRescan",  "SearchStart",  "SearchResult", "TagSave",
    "SettingsChange"};

// What a request acts on, for its order among waiting requests.
enum Subject : unsigned {
  kList = 1U << 0,      // the list's entries
  kPlaying = 1U << 1,   // what plays and the current entry
  kTree = 1U << 2,      // the folder tree
  kSearch = 1U << 3,    // the search window's walk
  kSettings = 1U << 4,  // skin, language and options
  kWindow = 1U << 5,    // the main window shown or hidden
  kTagFiles = 1U << 6,  // the files under the tag editor
};

struct Reach {
  unsigned reads;
  unsigned changes;
  bool opensDialog;
  // What plays, and the hand-overs that may play: it waits only for the
  // works the table names, never for a waiting request that is itself held
  // up (by a work, or behind another waiting request).
  bool plays;
};

// One row per request, in the enum's order. Two waiting requests keep their
// order when either changes what the other reads or changes; any other
// pair runs as the table lets each. So an end of song, a transport switch
// and a show never wait behind a second open (it changes nothing before
// the user answers: the choice goes in as work of its own), a tree rescan
// or a search. A close holds up nothing while it waits, and waits itself
// behind whatever changes the list or what plays: it saves them.
constexpr std::array<Reach, kRequestKinds> kReach{{
    /* EndOfSong      */ {kList | kPlaying, kPlaying, false, true},
    /* StationFailed  */ {kList | kPlaying, kPlaying, false, true},
    /* Close          */ {0, 0, false, false},
    /* PlayItem       */ {kList | kPlaying, kList | kPlaying, false, true},
    /* AppendItem     */ {kList | kPlaying, kList | kPlaying, false, true},
    /* Transport      */ {kList | kPlaying, kPlaying, false, true},
    /* Show           */ {kWindow, kWindow, false, false},
    /* Open           */ {0, 0, true, false},
    /* Drop           */ {kList | kPlaying, kList | kPlaying, false, true},
    /* ListCommand    */ {kList | kPlaying, kList | kPlaying, false, false},
    /* TreeCommand    */ {kTree | kList | kPlaying, kList | kPlaying, false, false},
    /* TreeRescan     */ {kTree | kSettings, kTree, false, false},
    /* SearchStart    */ {kSearch, kSearch, false, false},
    /* SearchResult   */ {kList | kPlaying, kList, false, false},
    /* TagSave        */ {kList | kTagFiles, kList | kTagFiles, false, false},
    /* SettingsChange */ {kSettings | kList, kSettings | kList, false, false},
}};

}  // namespace

Verdict Decide(WorkKind work, RequestKind request) {
  return kTable[static_cast<std::size_t>(request)][static_cast<std::size_t>(work)];
}

bool HeldBehind(RequestKind earlier, RequestKind later) {
  const Reach& first = kReach[static_cast<std::size_t>(earlier)];
  const Reach& second = kReach[static_cast<std::size_t>(later)];
  if (earlier == RequestKind::Close) return false;
  if (later == RequestKind::Close) return (first.changes & (kList | kPlaying)) != 0;
  return (first.changes & (second.reads | second.changes)) != 0 || (second.changes & first.reads) != 0;
}

bool OpensDialog(RequestKind request) { return kReach[static_cast<std::size_t>(request)].opensDialog; }

bool Plays(RequestKind request) { return kReach[static_cast<std::size_t>(request)].plays; }

bool HandsOver(RequestKind request) {
  return request == RequestKind::PlayItem || request == RequestKind::AppendItem || request == RequestKind::Drop;
}

std::string_view WorkName(WorkKind work) { return kWorkNames[static_cast<std::size_t>(work)]; }
std::string_view RequestName(RequestKind request) { return kRequestNames[static_cast<std::size_t>(request)]; }

WorkGate::Scope::Scope(WorkGate& gate, WorkKind kind, Action onEnd) : gate_(gate), id_(gate.nextId_++) {
  gate_.works_.push_back(Work{id_, kind, std::move(onEnd)});
  // A request that waits to end such work (a close behind a hand-over) ends
  // this one too, through its own end action.
  bool end = false;
  for (const Pending& waiting : gate_.waiting_)
    if (Decide(kind, waiting.request) == Verdict::EndThenRun) end = true;
  if (end) {
    gate_.works_.back().endRequested = true;
    if (const Action onEnd = gate_.works_.back().onEnd) onEnd();
  }
  // Its loop lets messages run: what waits and may run during it (an end of
  // song while a dialog shows) runs from there.
  if (!gate_.waiting_.empty() && gate_.OnRunnable) gate_.OnRunnable();
}

WorkGate::Scope::~Scope() { gate_.Ended(id_); }

bool WorkGate::Scope::EndRequested() const {
  for (const Work& work : gate_.works_)
    if (work.id == id_) return work.endRequested;
  return false;
}

void WorkGate::Ended(std::size_t id) {
  std::erase_if(works_, [id](const Work& work) { return work.id == id; });
  if (!waiting_.empty() && OnRunnable) OnRunnable();
}

Verdict WorkGate::Judge(RequestKind request) const {
  Verdict verdict = Verdict::RunNow;
  for (const Work& work : works_) {
    const Verdict own = Decide(work.kind, request);
    if (own == Verdict::Wait) return Verdict::Wait;
    if (own == Verdict::EndThenRun) verdict = Verdict::EndThenRun;
  }
  return verdict;
}

void WorkGate::EndWorksFor(RequestKind request) {
  // The list may change under an onEnd that lets messages run: by id.
  std::vector<std::size_t> ids;
  for (Work& work : works_)
    if (!work.endRequested && Decide(work.kind, request) == Verdict::EndThenRun) {
      work.endRequested = true;
      ids.push_back(work.id);
    }
  for (const std::size_t id : ids)
    for (const Work& work : works_)
      if (work.id == id && work.onEnd) {
        const Action onEnd = work.onEnd;
        onEnd();
        break;
      }
}

void WorkGate::Run(RequestKind request, const Action& action) {
  if (request == RequestKind::Close) {
    closing_ = true;
    waiting_.clear();
  }
  if (action) action();
}

std::vector<bool> WorkGate::Due() const {
  std::vector<bool> due(waiting_.size());
  for (std::size_t i = 0; i < waiting_.size(); ++i)
    due[i] = Judge(waiting_[i].request) == Verdict::RunNow && !HeldByWaiting(waiting_[i].request, i, due);
  return due;
}

bool WorkGate::HeldByWaiting(RequestKind request, std::size_t count, const std::vector<bool>& due) const {
  // What plays keeps its turn only behind requests that run as soon as the
  // queue drains; the others may wait for a whole scan.
  const bool plays = Plays(request);
  for (std::size_t i = 0; i < count && i < waiting_.size(); ++i)
    if ((!plays || due[i]) && HeldBehind(waiting_[i].request, request)) return true;
  return false;
}

bool WorkGate::CloseWaits() const {
  return std::any_of(waiting_.begin(), waiting_.end(),
                     [](const Pending& waiting) { return waiting.request == RequestKind::Close; });
}

bool WorkGate::Admit(RequestKind request, Action action) {
  if (sealed_ || closing_) return false;
  if (OpensDialog(request) && CloseWaits()) return false;
  // Behind a waiting close a hand-over would never run: its sender keeps it
  // for the next player.
  if (HandsOver(request) && CloseWaits() && !RunsNow(request)) return false;
  // A dialog still to open would hold the close once it runs.
  if (request == RequestKind::Close)
    std::erase_if(waiting_, [](const Pending& waiting) { return OpensDialog(waiting.request); });
  const Verdict verdict = Judge(request);
  if (verdict == Verdict::RunNow && !HeldByWaiting(request, waiting_.size(), Due())) {
    Run(request, action);
    return true;
  }
  waiting_.push_back(Pending{request, std::move(action)});
  if (verdict == Verdict::RunNow)
    Drain();
  else
    EndWorksFor(request);
  return false;
}

void WorkGate::Drain() {
  // An action may let messages run and come back here: after each one the
  // queue is looked at afresh.
  bool ran = true;
  while (ran && !sealed_ && !closing_) {
    ran = false;
    const std::vector<bool> due = Due();
    for (std::size_t i = 0; i < waiting_.size(); ++i) {
      if (!due[i]) continue;
      const RequestKind request = waiting_[i].request;
      Action action = std::move(waiting_[i].action);
      waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
      Run(request, action);
      ran = true;
      break;
    }
  }
  if (sealed_ || closing_) return;
  // What still waits ends the works it may end (a close behind a song change
  // ends the import around it).
  std::vector<RequestKind> ending;
  for (const Pending& waiting : waiting_)
    if (Judge(waiting.request) != Verdict::RunNow) ending.push_back(waiting.request);
  for (const RequestKind request : ending) EndWorksFor(request);
}

bool WorkGate::RunsNow(RequestKind request) const {
  if (sealed_ || closing_ || (OpensDialog(request) && CloseWaits())) return false;
  return Judge(request) == Verdict::RunNow && !HeldByWaiting(request, waiting_.size(), Due());
}

bool WorkGate::Running(WorkKind kind) const {
  return std::any_of(works_.begin(), works_.end(), [kind](const Work& work) { return work.kind == kind; });
}

std::vector<WorkKind> WorkGate::Works() const {
  std::vector<WorkKind> kinds;
  for (const Work& work : works_) kinds.push_back(work.kind);
  return kinds;
}

void WorkGate::Seal() {
  sealed_ = true;
  waiting_.clear();
}

}  // namespace player
