// The test harness itself: the probe process, window lookup by process and
// the temporary folder.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"

namespace {

TEST(Probe, SeesHotKeysTakenByThisProcess) {
  ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_ALT, VK_F11));
  auto taken = svtest::RunProbe({"hotkey", "3", "122"});
  EXPECT_EQ(taken.exitCode, 1409u) << taken.output;
  UnregisterHotKey(nullptr, 7);
  auto free = svtest::RunProbe({"hotkey", "3", "122"});
  EXPECT_EQ(free.exitCode, 0u) << free.output;
}

TEST(Probe, FindsGlobalAtomsAndWindows) {
  ATOM atom = GlobalAddAtomW(L"SorivanelProbeAtom");
  auto found = svtest::RunProbe({"atom", "sorivanelprobeatom"});
  EXPECT_EQ(found.exitCode, 0u);
  EXPECT_EQ(std::stoul(found.output), atom);
  GlobalDeleteAtom(atom);
  EXPECT_EQ(svtest::RunProbe({"atom", "SorivanelProbeAtom"}).exitCode, 1u);
  EXPECT_EQ(svtest::RunProbe({"findwindow", "-", "No such window anywhere"}).exitCode, 1u);
}

TEST(WindowLookup, WaitsOnlyForWindowsOfTheGivenProcess) {
  HWND own =
      CreateWindowExW(0, L"STATIC", L"Lookup target", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(svtest::WaitForWindow("Static", "Lookup target", 500, GetCurrentProcessId()), own);
  EXPECT_EQ(svtest::WaitForWindow("Static", "Lookup target", 200, GetCurrentProcessId() + 4), nullptr);
  EXPECT_EQ(svtest::WindowText(own), "Lookup target");
  DestroyWindow(own);
}

// A test killed for its time takes the programs it started along: one left
// running would answer the next tests' starts and hold their output open.
TEST(ProgramUnderTest, WhatATestStartedEndsWithIt) {
  svtest::TempFolder folder;
  const std::filesystem::path idFile = folder / "child.txt";
  std::wstring commandLine = L"sv_probe starter \"" + idFile.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION starter{};
  ASSERT_TRUE(CreateProcessW(svtest::BuiltFile("tests/support/sv_probe.exe").wstring().c_str(), commandLine.data(),
                             nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &starter));
  CloseHandle(starter.hThread);
  std::optional<std::string> id;
  svtest::WaitUntil([&] { return (id = folder.Read("child.txt")) && !id->empty(); }, 60000);
  ASSERT_TRUE(id && !id->empty());
  HANDLE child = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(*id)));
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(WaitForSingleObject(child, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(starter.hProcess, 1);
  EXPECT_EQ(WaitForSingleObject(child, 60000), WAIT_OBJECT_0) << "the started program outlived its test";
  TerminateProcess(child, 1);
  CloseHandle(child);
  CloseHandle(starter.hProcess);
}

TEST(TempFolder, HoldsFilesAndGoesAway) {
  std::filesystem::path path;
  {
    svtest::TempFolder folder;
    path = folder.Path();
    folder.Write("é.txt", "bytes\r\n");
    EXPECT_EQ(folder.Read("é.txt"), "bytes\r\n");
    std::filesystem::path copy = folder.CopyIn(folder / "é.txt", "copy.bin");
    EXPECT_EQ(svtest::ReadFileBytes(copy), "bytes\r\n");
    EXPECT_FALSE(folder.Read("missing.txt").has_value());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
