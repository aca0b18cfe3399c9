// The CD lookup and the version check in process under Wine, against
// scripted servers on 127.0.0.1: what is asked, what is cached, which
// balloons and boxes come, and that neither runs inside itself or the other.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ScriptedHttpServer.h"
#include "base/IniFile.h"
#include "base/PasswordCoding.h"
#include "player/app/Unit_CDDB.h"
#include "player/app/Unit_CheckVersion.h"
#include "tests/support/TestSupport.h"

namespace {

using playertest::ScriptedHttpServer;
using playertest::ScriptedReply;

constexpr char kDisc[] = "0a0b0c0d 2 150 15000 400";
constexpr char kSection[] = "0a0b0c0d+2+150+15000+400";
constexpr char kQuery[] =
    "GET /~cddb/cddb.cgi?cmd=cddb+query+0a0b0c0d+2+150+15000+400&hello=Sorivanel+test.lan+Sorivanel+3.30&proto=5";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class OneDisc : public player::CdDrives {
 public:
  int DriveLetter(int drive) override { return drive == 0 ? 'D' - 'A' : -1; }
  std::string DiscId(int drive) override { return drive == 0 ? text : ""; }
  std::string text = kDisc;
};

struct Balloon {
  std::string text;
  int icon;
};

class CddbLookup : public ::testing::Test {
 protected:
  void Prepare(const std::string& server, const std::string& extraSettings = "") {
    std::ofstream(folder / "Sorivanel.ini", std::ios::binary)
        << "[DATA]\r\nCddbServer=" << server << "\r\nCddbHelloHost=test.lan\r\n" << extraSettings;
    runner.SettingsPath = svtest::PathToUtf8(folder / "Sorivanel.ini");
    runner.CachePath = svtest::PathToUtf8(folder / "Sorivanel.cddb");
    runner.Drives = &drives;
    runner.Limits.IdleMs = 2000;
    runner.Limits.TotalMs = 10000;
    runner.ShowBalloon = [this](std::string_view title, std::string_view text, int icon, std::uint16_t ms) {
      EXPECT_EQ(title, "Sorivanel");
      EXPECT_EQ(ms, 5000);
      balloons.push_back({std::string(text), icon});
    };
    runner.OnMatch = [this] { ++refreshes; };
  }
  std::vector<std::string> BalloonTexts() const {
    std::vector<std::string> texts;
    for (const Balloon& b : balloons) texts.push_back(b.text);
    return texts;
  }
  bool CacheExists() const { return std::filesystem::exists(folder / "Sorivanel.cddb"); }

  svtest::TempFolder folder;
  OneDisc drives;
  player::CddbLookupRunner runner;
  std::vector<Balloon> balloons;
  int refreshes = 0;
};

TEST_F(CddbLookup, MatchIsQueriedReadAndCached) {
  ScriptedHttpServer server([](const std::string& head) {
    if (head.find("cmd=cddb+query") != std::string::npos)
      return ScriptedHttpServer::Reply(200, "210 Found exact matches, list follows (until terminating `.')\n"
                                            "misc 0a0b0c0d Band / Album\nrock 0a0b0c0d Other\n.\n");
    return ScriptedHttpServer::Reply(
        200, "210 misc 0a0b0c0d CD database entry follows (until terminating `.')\r\n# xmcd\r\n"
             "DTITLE=Band / Al\r\nDTITLE=bum\r\nDYEAR=1987\r\nDGENRE=Rock\r\nTTITLE0=Op\xE9ning\r\n"
             "TTITLE1=Second\\nPart\r\nTTITLE1=[Live]\r\n.\r\n");
  });
  Prepare(server.Address());
  EXPECT_TRUE(runner.Lookup(0));
  EXPECT_EQ(server.Requests(),
            (std::vector<std::string>{
                kQuery, "GET /~cddb/cddb.cgi?cmd=cddb+read+misc+0a0b0c0d&hello=Sorivanel+test.lan+Sorivanel+3.30&proto=5"}));
  // Non-ASCII text: the file carries the byte-order mark.
  EXPECT_EQ(ReadFile(folder / "Sorivanel.cddb"),
            std::string("\xEF\xBB\xBF[") + kSection +
                "]\r\nARTIST=Band\r\nALBUM=Album\r\nYEAR=1987\r\nGENRE=Rock\r\nTITLE1=Op\xC3\xA9ning\r\nLENGTH1=03:18\r\n"
                "TITLE2=Second Part[Live]\r\nLENGTH2=03:20\r\nMATCH=1\r\n");
  EXPECT_EQ(BalloonTexts(), (std::vector<std::string>{"CDDB Check...", "CDDB Check... Match found!"}));
  EXPECT_EQ(balloons[0].icon, 1);
  EXPECT_EQ(balloons[1].icon, 1);
  EXPECT_EQ(refreshes, 1);
}

// A cache another program holds is never replaced by one that holds only
// this disc: the lookup fails and is made again later.
TEST_F(CddbLookup, ACacheThatCannotBeReadIsLeftAsItIs) {
  ScriptedHttpServer server([](const std::string& head) {
    if (head.find("cmd=cddb+query") != std::string::npos)
      return ScriptedHttpServer::Reply(200, "210 Found exact matches, list follows (until terminating `.')\n"
                                            "misc 0a0b0c0d Band / Album\n.\n");
    return ScriptedHttpServer::Reply(
        200, "210 misc 0a0b0c0d CD database entry follows (until terminating `.')\r\n# xmcd\r\n"
             "DTITLE=Band / Album\r\nTTITLE0=One\r\nTTITLE1=Two\r\n.\r\n");
  });
  Prepare(server.Address());
  const std::string cache = "[other+disc]\r\nTITLE1=Kept\r\nMATCH=1\r\n";
  std::ofstream(folder / "Sorivanel.cddb", std::ios::binary) << cache;
  HANDLE held = CreateFileW((folder / "Sorivanel.cddb").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(runner.Lookup(0));
  CloseHandle(held);
  // The entry was read; only its writing failed.
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(ReadFile(folder / "Sorivanel.cddb"), cache);
  EXPECT_EQ(BalloonTexts(), (std::vector<std::string>{"CDDB Check...", "CDDB Check... Failed."}));
  EXPECT_EQ(refreshes, 0);
}

// Definitive answers are cached as MATCH 0; transient ones leave no trace.
TEST_F(CddbLookup, OnlyDefinitiveAnswersAreCachedAsNoMatch) {
  struct Case {
    const char* name;
    ScriptedReply query;
    ScriptedReply read;
    const char* cache;  // nullptr: no file
    std::vector<std::string> balloons;
    std::size_t requests;
  };
  const std::string noMatch = std::string("[") + kSection + "]\r\nMATCH=0\r\n";
  const std::vector<Case> cases{
      {"202", ScriptedHttpServer::Reply(200, "202 No match for disc ID 0a0b0c0d.\r\n"), {}, noMatch.c_str(),
       {"CDDB Check...", "CDDB Check... No match found."}, 1},
      {"211", ScriptedHttpServer::Reply(200, "211 Found inexact matches\r\nrock 0a0b0c0d X\r\n.\r\n"), {},
       noMatch.c_str(), {"CDDB Check...", "CDDB Check... No match found."}, 1},
      {"read 401", ScriptedHttpServer::Reply(200, "200 rock 0a0b0c0d X / Y\r\n"),
       ScriptedHttpServer::Reply(200, "401 rock 0a0b0c0d No such CD entry in database.\r\n"), noMatch.c_str(),
       {"CDDB Check..."}, 2},
      {"query 530", ScriptedHttpServer::Reply(200, "530 Server load too high\r\n"), {}, nullptr,
       {"CDDB Check...", "CDDB Check... Failed."}, 1},
      {"read 402", ScriptedHttpServer::Reply(200, "200 rock 0a0b0c0d X / Y\r\n"),
       ScriptedHttpServer::Reply(200, "402 Server error.\r\n"), nullptr, {"CDDB Check...", "CDDB Check... Failed."}, 2},
      {"HTTP 500", ScriptedHttpServer::Reply(500, "oops"), {}, nullptr,
       {"CDDB Check...", "CDDB Check... Failed.\r\nStatus 500"}, 1},
      {"HTTP 404 on read", ScriptedHttpServer::Reply(200, "200 rock 0a0b0c0d X / Y\r\n"),
       ScriptedHttpServer::Reply(404, "gone"), nullptr, {"CDDB Check...", "CDDB Check... Failed.\r\nStatus 404"}, 2},
      {"injected category", ScriptedHttpServer::Reply(200, "200 rock&cmd=x 0a0b0c0d X\r\n"), {}, nullptr,
       {"CDDB Check...", "CDDB Check... Failed."}, 1},
      {"HTML page", ScriptedHttpServer::Reply(200, "<html><body>Sign in</body></html>"), {}, nullptr,
       {"CDDB Check...", "CDDB Check... Failed."}, 1},
      // A body without a length that ends with a clean close before the
      // entry's end line: the server's script died mid-reply.
      {"read cut short", ScriptedHttpServer::Reply(200, "200 rock 0a0b0c0d Band / Album\r\n"),
       ScriptedReply{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n"
                     "210 rock 0a0b0c0d\r\nDTITLE=Band / Album\r\nTTITLE0=One\r\n",
                     false},
       nullptr, {"CDDB Check...", "CDDB Check... Failed."}, 2},
      {"read of another disc", ScriptedHttpServer::Reply(200, "200 rock 0a0b0c0d Band / Album\r\n"),
       ScriptedHttpServer::Reply(200, "210 rock 940aac0d\r\nDTITLE=Other / Disc\r\nTTITLE0=One\r\n.\r\n"),
       nullptr, {"CDDB Check...", "CDDB Check... Failed."}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / "Sorivanel.cddb");
    balloons.clear();
    ScriptedHttpServer server([&](const std::string& head) {
      return head.find("cmd=cddb+query") != std::string::npos ? c.query : c.read;
    });
    Prepare(server.Address());
    EXPECT_TRUE(runner.Lookup(0));
    EXPECT_EQ(server.Requests().size(), c.requests);
    if (c.cache)
      EXPECT_EQ(ReadFile(folder / "Sorivanel.cddb"), c.cache);
    else
      EXPECT_FALSE(CacheExists());
    EXPECT_EQ(BalloonTexts(), c.balloons);
    EXPECT_EQ(balloons.back().icon, c.balloons.size() == 1 ? 1 : 3);
    EXPECT_EQ(refreshes, 0);
  }
}

TEST_F(CddbLookup, RefusedStalledAndBadDiscFailWithoutCaching) {
  Prepare("http://127.0.0.1:" + std::to_string(ScriptedHttpServer::ClosedPort()));
  EXPECT_TRUE(runner.Lookup(0));
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[1].text.rfind("CDDB Check... Failed.\r\n", 0), 0u) << balloons[1].text;
  EXPECT_GT(balloons[1].text.size(), std::string("CDDB Check... Failed.\r\n").size());

  balloons.clear();
  ScriptedHttpServer stall([](const std::string&) { return ScriptedReply{"", true}; });
  Prepare(stall.Address());
  runner.Limits.IdleMs = 300;
  EXPECT_TRUE(runner.Lookup(0));
  ASSERT_EQ(balloons.size(), 2u);
  EXPECT_EQ(balloons[1].text.rfind("CDDB Check... Failed.\r\n", 0), 0u) << balloons[1].text;
  EXPECT_FALSE(CacheExists());

  // A query text that would index past its pieces is never sent.
  balloons.clear();
  drives.text = "0a0b0c0d 3 150 15000 400";
  EXPECT_TRUE(runner.Lookup(0));
  EXPECT_EQ(BalloonTexts(), (std::vector<std::string>{"CDDB Check...", "CDDB Check... Failed."}));
  EXPECT_EQ(stall.Requests().size(), 1u);
  // No disc: no lookup at all.
  balloons.clear();
  EXPECT_TRUE(runner.Lookup(1));
  EXPECT_TRUE(balloons.empty());
  EXPECT_FALSE(CacheExists());
}

TEST_F(CddbLookup, ThroughTheProxyWithItsDecodedPassword) {
  // "someone:s3cret" in Base64; the proxy asks for it as real ones do.
  const std::string credentials = "Proxy-Authorization: Basic c29tZW9uZTpzM2NyZXQ=";
  ScriptedHttpServer proxy([&](const std::string& head) {
    if (head.find(credentials) == std::string::npos)
      return ScriptedHttpServer::Reply(407, "", "Proxy-Authenticate: Basic realm=\"proxy\"\r\n");
    if (head.find("cmd=cddb+query") != std::string::npos)
      return ScriptedHttpServer::Reply(200, "200 rock 0a0b0c0d Band / Album\r\n");
    return ScriptedHttpServer::Reply(200, "210 rock 0a0b0c0d\r\nDTITLE=Band / Album\r\nTTITLE0=One\r\n.\r\n");
  });
  Prepare("http://cddb.test.invalid:8880", "[PROXY]\r\nActivate=1\r\nADDRESS=127.0.0.1\r\nPORT=" +
                                               std::to_string(proxy.Port()) + "\r\nUSER=someone\r\nPASS=" +
                                               sv::EncodePassword("s3cret") + "\r\n");
  EXPECT_TRUE(runner.Lookup(0));
  std::vector<std::string> authorised;
  for (const std::string& head : proxy.Heads())
    if (head.find(credentials) != std::string::npos) authorised.push_back(head.substr(0, head.find(" HTTP/")));
  ASSERT_EQ(authorised.size(), 2u);
  EXPECT_EQ(authorised[0].rfind("GET http://cddb.test.invalid:8880/~cddb/cddb.cgi?cmd=cddb+query+", 0), 0u)
      << authorised[0];
  EXPECT_EQ(authorised[1].rfind("GET http://cddb.test.invalid:8880/~cddb/cddb.cgi?cmd=cddb+read+rock+0a0b0c0d", 0),
            0u);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(ReadFile(folder / "Sorivanel.cddb").find("TITLE1=One\r\n") != std::string::npos, true);

  // Enabled without an address: straight to the server, no credentials.
  std::filesystem::remove(folder / "Sorivanel.cddb");
  ScriptedHttpServer direct([](const std::string&) { return ScriptedHttpServer::Reply(200, "202 No match\r\n"); });
  Prepare(direct.Address(), "[PROXY]\r\nActivate=1\r\nADDRESS=\r\nUSER=someone\r\nPASS=" +
                                sv::EncodePassword("s3cret") + "\r\n");
  EXPECT_TRUE(runner.Lookup(0));
  ASSERT_EQ(direct.Heads().size(), 1u);
  EXPECT_EQ(direct.Heads()[0].find("Proxy-Authorization"), std::string::npos);
  EXPECT_EQ(direct.Requests()[0], kQuery);
}

// Timer procedures (plain functions: stdcall on 32 bits) that start a second
// lookup or check while the first waits, then let the server answer.
struct {
  player::CddbLookupRunner* runner;
  HANDLE done;
  bool result;
} nestedLookup;

void CALLBACK NestedLookup(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  nestedLookup.result = nestedLookup.runner->Lookup(0);
  SetEvent(nestedLookup.done);
}

struct {
  player::VersionChecker* checker;
  HANDLE done;
  int results;
} nestedCheck;

void CALLBACK NestedCheck(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  nestedCheck.results += nestedCheck.checker->CheckNewVersion(true) ? 1 : 0;
  std::int32_t attempts = 0;
  // The quiet tick is skipped: not counted, the timer goes on.
  nestedCheck.results += nestedCheck.checker->QuietAttempt(attempts) && attempts == 0 ? 0 : 10;
  SetEvent(nestedCheck.done);
}

// A lookup asked for while one waits for the server does nothing; the
// server answers only once the second request was turned away.
TEST_F(CddbLookup, NoLookupInsideALookup) {
  HANDLE nested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScriptedHttpServer server([&](const std::string&) {
    WaitForSingleObject(nested, 20000);
    return ScriptedHttpServer::Reply(200, "202 No match\r\n");
  });
  Prepare(server.Address());
  nestedLookup = {&runner, nested, true};
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, &NestedLookup);
  ASSERT_NE(timer, 0u);
  EXPECT_TRUE(runner.Lookup(0));
  EXPECT_FALSE(nestedLookup.result);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(BalloonTexts(), (std::vector<std::string>{"CDDB Check...", "CDDB Check... No match found."}));
  CloseHandle(nested);
}

// ---- The version check ----

struct Box {
  std::string text;
  UINT flags;
};

class VersionCheck : public ::testing::Test {
 protected:
  void Prepare(const std::string& site) {
    std::ofstream(folder / "Sorivanel.ini", std::ios::binary) << "[DATA]\r\nSiteURL=" << site << "\r\n";
    checker.SettingsPath = svtest::PathToUtf8(folder / "Sorivanel.ini");
    checker.Limits.IdleMs = 2000;
    checker.Limits.TotalMs = 10000;
    checker.ShowMessage = [this](const std::string& text, UINT flags) {
      boxes.push_back({text, flags});
      return answer;
    };
    checker.OpenPage = [this](const std::string& address) { opened.push_back(address); };
    checker.StopTimer = [this] { ++stops; };
    checker.Message = [](int n) {
      static const std::map<int, std::string> texts{{16, "Nouvelle version disponible"},
                                                    {17, "Ouvrir le site?"},
                                                    {18, "Derni\xC3\xA8re version"},
                                                    {19, "Erreur"}};
      return texts.at(n);
    };
  }
  void Reset() {
    boxes.clear();
    opened.clear();
    stops = 0;
  }

  svtest::TempFolder folder;
  player::VersionChecker checker;
  std::vector<Box> boxes;
  std::vector<std::string> opened;
  int stops = 0;
  int answer = IDYES;
};

TEST_F(VersionCheck, QuietAndInteractiveMatrix) {
  std::string route;
  ScriptedHttpServer server([&](const std::string& head) {
    if (head.rfind("GET /moved.php ", 0) == 0) return ScriptedHttpServer::Reply(200, "3.31\r\n");
    if (route == "newer") return ScriptedHttpServer::Reply(200, "\xEF\xBB\xBF" "3.31\r\n");
    if (route == "same") return ScriptedHttpServer::Reply(200, "3.3");
    if (route == "older") return ScriptedHttpServer::Reply(200, "3.1");
    if (route == "comma") return ScriptedHttpServer::Reply(200, "3,40");
    if (route == "html") return ScriptedHttpServer::Reply(200, "<html><body>portal</body></html>");
    if (route == "404") return ScriptedHttpServer::Reply(404, "none");
    if (route == "500") return ScriptedHttpServer::Reply(500, "down");
    if (route == "moved") return ScriptedHttpServer::Reply(302, "", "Location: /moved.php\r\n");
    return ScriptedReply{"", true};
  });
  const std::string site = server.Address() + "/";
  Prepare(site);
  const std::string newerBox = "Nouvelle version disponible\r\n\r\nOuvrir le site?";
  struct Row {
    const char* route;
    bool interactive;
    int answer;
    bool result;
    const char* box;  // nullptr: none; "!" + reason: the error box
    UINT flags;
    bool opens;
  };
  const std::vector<Row> rows{
      {"newer", false, IDYES, true, newerBox.c_str(), MB_ICONWARNING | MB_YESNO, true},
      {"newer", true, IDNO, true, newerBox.c_str(), MB_ICONWARNING | MB_YESNO, false},
      {"moved", false, IDNO, true, newerBox.c_str(), MB_ICONWARNING | MB_YESNO, false},
      {"same", false, IDYES, true, nullptr, 0, false},
      {"same", true, IDOK, true, "Derni\xC3\xA8re version", MB_ICONQUESTION | MB_OK, false},
      {"older", true, IDOK, true, "Derni\xC3\xA8re version", MB_ICONQUESTION | MB_OK, false},
      {"404", false, IDYES, false, nullptr, 0, false},
      {"404", true, IDYES, false, "Erreur\r\nStatus 404\r\nOuvrir le site?", MB_ICONERROR | MB_YESNO, true},
      {"500", true, IDNO, false, "Erreur\r\nStatus 500\r\nOuvrir le site?", MB_ICONERROR | MB_YESNO, false},
      {"500", false, IDYES, false, nullptr, 0, false},
      {"comma", false, IDYES, false, nullptr, 0, false},
      {"comma", true, IDNO, false, "Erreur\r\ninvalid reply\r\nOuvrir le site?", MB_ICONERROR | MB_YESNO, false},
      {"html", false, IDYES, false, nullptr, 0, false},
      {"html", true, IDNO, false, "Erreur\r\ninvalid reply\r\nOuvrir le site?", MB_ICONERROR | MB_YESNO, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.route) + (row.interactive ? " interactive" : " quiet"));
    Reset();
    route = row.route;
    answer = row.answer;
    EXPECT_EQ(checker.CheckNewVersion(row.interactive), row.result);
    EXPECT_EQ(stops, row.result ? 1 : 0);
    if (row.box) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, row.box);
      EXPECT_EQ(boxes[0].flags, row.flags);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(opened, row.opens ? std::vector<std::string>{site} : std::vector<std::string>{});
  }
}

TEST_F(VersionCheck, StallAndRefusedAreFailedRequests) {
  ScriptedHttpServer stall([](const std::string&) { return ScriptedReply{"", true}; });
  Prepare(stall.Address());
  checker.Limits.IdleMs = 300;
  EXPECT_FALSE(checker.CheckNewVersion(false));
  EXPECT_TRUE(boxes.empty());
  answer = IDNO;
  EXPECT_FALSE(checker.CheckNewVersion(true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Erreur\r\n", 0), 0u);
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_ICONERROR | MB_YESNO));

  Reset();
  Prepare("http://127.0.0.1:" + std::to_string(ScriptedHttpServer::ClosedPort()));
  EXPECT_FALSE(checker.CheckNewVersion(false));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(checker.CheckNewVersion(true));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(stops, 0);
}

TEST_F(VersionCheck, QuietTimerGivesUpAfterElevenAttemptsOrTheFirstSuccess) {
  bool up = false;
  ScriptedHttpServer server([&](const std::string&) {
    return up ? ScriptedHttpServer::Reply(200, "3.30") : ScriptedHttpServer::Reply(500, "down");
  });
  Prepare(server.Address());
  std::int32_t attempts = 0;
  int ticks = 0;
  while (checker.QuietAttempt(attempts) && ticks < 50) ++ticks;
  EXPECT_EQ(attempts, 11);
  EXPECT_EQ(server.Requests().size(), 11u);
  EXPECT_TRUE(boxes.empty());

  up = true;
  attempts = 3;
  EXPECT_FALSE(checker.QuietAttempt(attempts));
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(stops, 1);
}

// While one check waits for the server (or shows its box), another asked
// for returns false at once, whichever kind each is.
TEST_F(VersionCheck, NoCheckInsideACheck) {
  HANDLE nested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ScriptedHttpServer server([&](const std::string&) {
    WaitForSingleObject(nested, 20000);
    return ScriptedHttpServer::Reply(200, "3.31");
  });
  Prepare(server.Address());
  nestedCheck = {&checker, nested, 0};
  SetTimer(nullptr, 0, 10, &NestedCheck);
  answer = IDNO;
  checker.ShowMessage = [&](const std::string& text, UINT flags) {
    // Inside the box, too, no other check starts.
    EXPECT_FALSE(checker.CheckNewVersion(false));
    boxes.push_back({text, flags});
    return IDNO;
  };
  EXPECT_TRUE(checker.CheckNewVersion(false));
  EXPECT_EQ(nestedCheck.results, 0);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(boxes.size(), 1u);
  CloseHandle(nested);
}

}  // namespace
