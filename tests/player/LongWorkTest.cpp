// What runs during the main window's long work: the table's rows, the
// waiting rule's rows, and the gate that keeps waiting requests in order
// where it matters and ends work for a close.
#include "player/LongWork.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace player {
namespace {

using enum WorkKind;
using enum RequestKind;
constexpr Verdict R = Verdict::RunNow, W = Verdict::Wait, E = Verdict::EndThenRun;

std::string Named(WorkKind work, RequestKind request) {
  return std::string(RequestName(request)) + " during " + std::string(WorkName(work));
}

TEST(LongWork, TheRowsTheFaultsDependOn) {
  struct Row {
    WorkKind work;
    RequestKind request;
    Verdict verdict;
  };
  const Row rows[] = {
      // A quit during an import ends it (the rest goes in without tags) and
      // then saves; during a song change or a tag write it waits for them.
      {Import, Close, E}, {SongChange, Close, W}, {TagWrite, Close, W},
      {TreeScan, Close, E}, {Search, Close, E}, {NetCheck, Close, E}, {Dialog, Close, E},
      // A song that ends during an import is followed once the import is done.
      {Import, EndOfSong, W}, {Import, StationFailed, W}, {TreeScan, EndOfSong, R},
      // Nothing that plays or edits the list runs between an import's entries.
      {Import, PlayItem, W}, {Import, Drop, W}, {Import, Transport, W}, {Import, ListCommand, W},
      {Import, TreeCommand, W}, {Import, TreeRescan, W}, {Import, TagSave, W}, {Import, SearchStart, W}, {Import, SearchResult, W},
      // A hand-over while a search or a check runs is treated at once.
      {Search, PlayItem, R}, {Search, SearchResult, R}, {NetCheck, PlayItem, R}, {Dialog, PlayItem, R},
      // The window shows and hides whatever runs, once started.
      {Import, Show, R}, {SongChange, Show, R}, {Startup, Show, W},
      {TagWrite, SettingsChange, R}, {SongChange, SettingsChange, W},
  };
  for (const Row& row : rows) EXPECT_EQ(Decide(row.work, row.request), row.verdict) << Named(row.work, row.request);

  for (std::size_t w = 0; w < kWorkKinds; ++w) {
    const auto work = static_cast<WorkKind>(w);
    EXPECT_FALSE(WorkName(work).empty());
    for (std::size_t r = 0; r < kRequestKinds; ++r) {
      const auto request = static_cast<RequestKind>(r);
      const Verdict verdict = Decide(work, request);
      EXPECT_FALSE(RequestName(request).empty());
      // Only a close ends work, and it never runs inside work that still
      // uses what the close frees.
      if (request != Close) {
        EXPECT_NE(verdict, E) << Named(work, request);
      } else {
        EXPECT_NE(verdict, R) << Named(work, request);
      }
      // The start-up holds everything; a modal dialog never opens inside work.
      if (work == Startup || request == Open) {
        EXPECT_EQ(verdict, W) << Named(work, request);
      }
    }
  }
}

// Which earlier waiting request holds a later one that the table lets run.
TEST(LongWork, TheWaitingRuleRows) {
  struct Row {
    RequestKind earlier;
    RequestKind later;
    bool held;
  };
  const Row rows[] = {
      // A second open, a rescan or a search press changes nothing that plays
      // or lists: what plays goes on past them.
      {Open, EndOfSong, false}, {Open, Transport, false}, {Open, StationFailed, false}, {Open, Drop, false},
      {TreeRescan, EndOfSong, false}, {TreeRescan, Drop, false}, {TreeRescan, Transport, false},
      {TreeRescan, PlayItem, false}, {SearchStart, EndOfSong, false}, {SearchStart, Transport, false},
      // A show waits behind no other request; a close holds up nothing, and
      // never overtakes what changes the list or what plays.
      {PlayItem, Show, false}, {SettingsChange, Show, false}, {Close, EndOfSong, false}, {Close, PlayItem, false},
      {PlayItem, Close, true}, {AppendItem, Close, true}, {Drop, Close, true}, {EndOfSong, Close, true},
      {SettingsChange, Close, true}, {TreeRescan, Close, false}, {Show, Close, false}, {SearchStart, Close, false},
      // What changes the list or what plays keeps its order with whatever
      // acts on them.
      {PlayItem, EndOfSong, true}, {Drop, Transport, true}, {ListCommand, EndOfSong, true},
      {EndOfSong, Transport, true}, {Transport, Drop, true}, {AppendItem, PlayItem, true},
      {SearchResult, ListCommand, true}, {TagSave, ListCommand, true}, {TreeCommand, EndOfSong, true},
      // Either side counts: a later change of what an earlier one reads.
      {EndOfSong, SearchResult, true}, {TreeRescan, TreeCommand, true}, {SearchStart, SearchStart, true},
      {SettingsChange, TreeRescan, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(HeldBehind(row.earlier, row.later), row.held)
        << RequestName(row.later) << " behind " << RequestName(row.earlier);

  for (std::size_t e = 0; e < kRequestKinds; ++e) {
    const auto earlier = static_cast<RequestKind>(e);
    const bool changesNothingThatPlays =
        earlier == Open || earlier == TreeRescan || earlier == SearchStart || earlier == Close;
    for (const RequestKind later : {EndOfSong, Transport, Show}) {
      if (changesNothingThatPlays) {
        EXPECT_FALSE(HeldBehind(earlier, later)) << RequestName(later) << " behind " << RequestName(earlier);
      }
    }
    // A show keeps its order with other shows (each may toggle) only.
    EXPECT_EQ(HeldBehind(earlier, Show), earlier == Show) << RequestName(earlier);
    EXPECT_FALSE(HeldBehind(Close, earlier)) << RequestName(earlier);
    // Past the close, the rule is symmetric: which came first only says
    // who runs first.
    for (std::size_t l = 0; l < kRequestKinds; ++l) {
      const auto later = static_cast<RequestKind>(l);
      if (earlier != Close && later != Close) EXPECT_EQ(HeldBehind(earlier, later), HeldBehind(later, earlier));
    }
    EXPECT_EQ(OpensDialog(earlier), earlier == Open) << RequestName(earlier);
  }
}

// A song end behind a second open that waits for the first dialog, and
// behind a rescan and a drop that wait for a scan.
TEST(LongWork, WhatPlaysGoesOnPastRequestsThatChangeNothingOfIt) {
  WorkGate gate;
  std::vector<std::string> ran;
  int runnable = 0;
  gate.OnRunnable = [&] { ++runnable; };
  const auto note = [&](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  {
    WorkGate::Scope dialog(gate, Dialog);
    EXPECT_FALSE(gate.Admit(Open, note("open")));
    EXPECT_TRUE(gate.Admit(EndOfSong, note("end")));
    EXPECT_TRUE(gate.Admit(Transport, note("next")));
    EXPECT_EQ(gate.Waiting(), 1u);
    {
      // The next song's change inside the dialog: the dialog's loop is told
      // that something waits.
      const int before = runnable;
      WorkGate::Scope change(gate, SongChange);
      EXPECT_EQ(runnable, before + 1);
      EXPECT_FALSE(gate.Admit(Transport, note("held by the change")));
    }
    gate.Drain();
    EXPECT_EQ((std::vector<std::string>{"end", "next", "held by the change"}), ran);
  }
  gate.Drain();
  EXPECT_EQ(ran.back(), "open");
  EXPECT_EQ(gate.Waiting(), 0u);

  ran.clear();
  {
    WorkGate::Scope scan(gate, TreeScan);
    EXPECT_FALSE(gate.Admit(TreeRescan, note("rescan")));
    EXPECT_TRUE(gate.Admit(Drop, note("drop")));
    EXPECT_TRUE(gate.Admit(EndOfSong, note("end")));
    {
      // Behind a waiting request that changes the list, an end of song keeps
      // its turn.
      WorkGate::Scope import(gate, Import);
      EXPECT_FALSE(gate.Admit(Drop, note("drop 2")));
    }
    EXPECT_FALSE(gate.Admit(EndOfSong, note("end 2")));
    EXPECT_EQ((std::vector<std::string>{"drop", "end", "drop 2", "end 2"}), ran);
    // A tree command that plays a folder waits for the scan; a switch the
    // scan does not hold goes on past it, and so does a song end past a
    // skin change that waits behind the rescan.
    EXPECT_FALSE(gate.Admit(TreeCommand, note("play a folder")));
    EXPECT_TRUE(gate.Admit(Transport, note("next")));
    EXPECT_FALSE(gate.Admit(SettingsChange, note("skin")));
    EXPECT_TRUE(gate.Admit(EndOfSong, note("end 3")));
    EXPECT_EQ(gate.Waiting(), 3u);
  }
  gate.Drain();
  EXPECT_EQ(
      (std::vector<std::string>{"drop", "end", "drop 2", "end 2", "next", "end 3", "rescan", "play a folder", "skin"}),
      ran);
}

// An open that has not shown its dialog when a close comes is dropped, and
// a dialog that begins while the close waits is cancelled as it begins.
TEST(LongWork, NoDialogHoldsAWaitingClose) {
  WorkGate gate;
  std::vector<std::string> ran;
  const auto note = [&](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  int importEnds = 0, dialogEnds = 0;
  {
    WorkGate::Scope import(gate, Import, [&] { ++importEnds; });
    EXPECT_FALSE(gate.Admit(Open, note("open before the close")));
    EXPECT_FALSE(gate.Admit(PlayItem, note("hand-over")));
    EXPECT_FALSE(gate.Admit(Close, note("close")));
    EXPECT_EQ(importEnds, 1);
    EXPECT_EQ(gate.Waiting(), 2u);
    EXPECT_FALSE(gate.Admit(Open, note("open after the close")));
    EXPECT_EQ(gate.Waiting(), 2u);
    {
      WorkGate::Scope dialog(gate, Dialog, [&] { ++dialogEnds; });
      EXPECT_TRUE(dialog.EndRequested());
      EXPECT_EQ(dialogEnds, 1);
    }
  }
  gate.Drain();
  EXPECT_EQ((std::vector<std::string>{"hand-over", "close"}), ran);
  EXPECT_EQ(dialogEnds, 1);
}

TEST(LongWork, WaitingRequestsRunInOrderOnceTheWorkHasEnded) {
  WorkGate gate;
  std::vector<std::string> ran;
  int runnable = 0;
  gate.OnRunnable = [&] { ++runnable; };
  const auto note = [&](std::string what) { return [&ran, what] { ran.push_back(what); }; };

  EXPECT_TRUE(gate.Admit(PlayItem, note("before")));
  {
    WorkGate::Scope import(gate, Import);
    EXPECT_TRUE(gate.Working());
    EXPECT_FALSE(gate.Admit(PlayItem, note("a")));
    EXPECT_FALSE(gate.Admit(EndOfSong, note("end")));
    // A show runs at once, past what waits.
    EXPECT_TRUE(gate.Admit(Show, note("show")));
    {
      // Inside a search inside the import, the hand-over still waits.
      WorkGate::Scope search(gate, Search);
      EXPECT_FALSE(gate.Admit(Drop, note("b")));
    }
    // Once as the search began (its loop may run what waits), once as it
    // ended.
    EXPECT_EQ(runnable, 2);
    EXPECT_EQ(gate.Waiting(), 3u);
    gate.Drain();
    EXPECT_EQ(gate.Waiting(), 3u);
    EXPECT_FALSE(import.EndRequested());
  }
  EXPECT_EQ(runnable, 3);
  EXPECT_FALSE(gate.Working());
  // A newcomer before the drain goes behind the ones that waited.
  EXPECT_FALSE(gate.Admit(Transport, note("next")));
  EXPECT_EQ((std::vector<std::string>{"before", "show", "a", "end", "b", "next"}), ran);
  EXPECT_EQ(gate.Waiting(), 0u);

  // During a scan an end of song runs at once, a tree command waits.
  ran.clear();
  {
    WorkGate::Scope scan(gate, TreeScan);
    EXPECT_TRUE(gate.Admit(EndOfSong, note("end")));
    EXPECT_FALSE(gate.Admit(TreeRescan, note("tree")));
    EXPECT_TRUE(gate.Running(TreeScan));
    EXPECT_FALSE(gate.Running(Import));
  }
  gate.Drain();
  EXPECT_EQ((std::vector<std::string>{"end", "tree"}), ran);
}

TEST(LongWork, ACloseEndsTheWorkThatItMayEndAndThenNothingMoreIsTaken) {
  WorkGate gate;
  std::vector<std::string> ran;
  const auto note = [&](std::string what) { return [&ran, what] { ran.push_back(what); }; };
  int importEnds = 0, writeEnds = 0;
  {
    WorkGate::Scope import(gate, Import, [&] { ++importEnds; });
    EXPECT_FALSE(gate.Admit(PlayItem, note("a")));
    {
      // A song change inside the import: the close waits for it, and the
      // import is asked to end at once.
      WorkGate::Scope change(gate, SongChange);
      EXPECT_FALSE(gate.Admit(Close, note("close")));
      EXPECT_TRUE(import.EndRequested());
      EXPECT_FALSE(change.EndRequested());
      EXPECT_EQ(importEnds, 1);
      // Asked once only.
      EXPECT_FALSE(gate.Admit(Close, note("close again")));
      EXPECT_EQ(importEnds, 1);
    }
  }
  {
    // What may run while only the close waits is not held up by it.
    WorkGate gate2;
    WorkGate::Scope check(gate2, NetCheck);
    EXPECT_FALSE(gate2.Admit(Close, note("close of a check")));
    EXPECT_TRUE(gate2.Admit(PlayItem, note("during the check")));
  }
  {
    // Work that starts while the close waits is asked to end as it starts.
    WorkGate::Scope second(gate, Import);
    EXPECT_TRUE(second.EndRequested());
    WorkGate::Scope write(gate, TagWrite, [&] { ++writeEnds; });
    EXPECT_FALSE(write.EndRequested());
  }
  EXPECT_EQ(writeEnds, 0);
  gate.Drain();
  // What came before the close ran first; the close ran once; later
  // requests are not taken.
  EXPECT_EQ((std::vector<std::string>{"during the check", "a", "close"}), ran);
  EXPECT_TRUE(gate.Closing());
  EXPECT_FALSE(gate.Admit(Show, note("show")));
  EXPECT_FALSE(gate.Admit(PlayItem, note("late")));
  EXPECT_EQ(gate.Waiting(), 0u);
  EXPECT_EQ(ran.size(), 3u);

  WorkGate sealed;
  sealed.Seal();
  EXPECT_FALSE(sealed.Admit(Show, note("sealed")));
  EXPECT_EQ(ran.size(), 3u);
}

// Random sequences of works starting and ending, requests and drains (the
// window's posted drain comes whenever it comes), checked against the rule:
// - nothing runs while a work the table names for it is under way;
// - what plays runs at once, or at the next drain, whenever the works under
//   way let it: no waiting request holds it for longer;
// - a hand-over that is taken runs before the close, in the order taken,
//   and one the close would never let run is refused;
// - once every work has ended and the queue drained, nothing is left.
TEST(LongWork, RandomSequencesKeepTheWaitingRule) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](unsigned count) { return static_cast<unsigned>(random() % count); };
    WorkGate gate;
    std::vector<std::unique_ptr<WorkGate::Scope>> scopes;
    std::vector<WorkKind> works;
    std::vector<int> handOversTaken, handOversRan;
    std::vector<bool> ran;
    bool closeWaits = false, closed = false;
    std::string trace;
    const auto allows = [&](RequestKind request) {
      for (const WorkKind work : works)
        if (Decide(work, request) != Verdict::RunNow) return false;
      return true;
    };
    for (int step = 0; step < 80 && !closed; ++step) {
      const unsigned what = pick(10);
      if (what < 2 && works.size() < 4) {
        const auto kind = static_cast<WorkKind>(pick(kWorkKinds));
        trace += " +" + std::string(WorkName(kind));
        scopes.push_back(std::make_unique<WorkGate::Scope>(gate, kind));
        works.push_back(kind);
      } else if (what < 4 && !works.empty()) {
        const std::size_t at = pick(static_cast<unsigned>(works.size()));
        trace += " -" + std::string(WorkName(works[at]));
        scopes.erase(scopes.begin() + static_cast<std::ptrdiff_t>(at));
        works.erase(works.begin() + static_cast<std::ptrdiff_t>(at));
      } else if (what < 5) {
        trace += " drain";
        gate.Drain();
      } else {
        auto request = static_cast<RequestKind>(pick(kRequestKinds));
        if (request == Close && closeWaits) request = Show;
        trace += " " + std::string(RequestName(request));
        const int id = static_cast<int>(ran.size());
        ran.push_back(false);
        const bool refused = closeWaits && (HandsOver(request) || OpensDialog(request)) && !gate.RunsNow(request);
        if (HandsOver(request) && !refused) handOversTaken.push_back(id);
        const bool mayPlayNow = Plays(request) && allows(request);
        gate.Admit(request, [&, request, id] {
          SCOPED_TRACE("seed " + std::to_string(seed) + ":" + trace);
          EXPECT_TRUE(allows(request)) << RequestName(request) << " ran inside a work that holds it";
          ran[static_cast<std::size_t>(id)] = true;
          if (HandsOver(request)) handOversRan.push_back(id);
          if (request == Close) {
            closed = true;
            EXPECT_EQ(handOversRan, handOversTaken) << "the close overtook a hand-over";
          }
        });
        if (request == Close) closeWaits = !closed;
        // Only a close that came first and runs meanwhile may take its turn.
        if (mayPlayNow && !refused) {
          gate.Drain();
          EXPECT_TRUE(ran[static_cast<std::size_t>(id)] || closed)
              << "seed " << seed << ":" << trace << ": held behind a waiting request";
        }
        if (refused) EXPECT_FALSE(ran[static_cast<std::size_t>(id)]) << "seed " << seed << ":" << trace;
      }
    }
    scopes.clear();
    works.clear();
    gate.Drain();
    SCOPED_TRACE("seed " + std::to_string(seed) + ":" + trace);
    EXPECT_EQ(gate.Waiting(), 0u);
    EXPECT_EQ(handOversRan, handOversTaken);
    if (closeWaits) EXPECT_TRUE(closed) << "the close never ran";
  }
}

}  // namespace
}  // namespace player
