#include "tests/support/GdiObjects.h"

#include <winternl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// One slot of the table: a slot whose type is 0 is free. The owner's
// process id is kept in 16 bits. Its two addresses are as wide as the
// table's layout says: 64 bits in a 64-bit process, and under Wine in a
// 32-bit one too (its table is laid out alike for both), 32 bits in a
// 32-bit process on Windows.
template <typename Address>
struct HandleSlot {
  Address kernelObject;
  std::uint16_t ownerProcess;
  std::uint16_t ownerLock;
  std::uint16_t unique;
  std::uint8_t type;
  std::uint8_t flags;
  Address userObject;
};
static_assert(sizeof(HandleSlot<std::uint64_t>) == 24);
static_assert(sizeof(HandleSlot<std::uint32_t>) == 16);

#ifdef _WIN64
constexpr std::size_t kTableInEnvironmentBlock = 0xF8;
#else
constexpr std::size_t kTableInEnvironmentBlock = 0x94;
#endif
constexpr std::size_t kSlots = 0x10000;
// Read a block at a time: the end of the table may not be readable.
constexpr std::size_t kSlotsPerRead = 0x1000;

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

template <typename Address>
long CountSlots(HANDLE process, std::uintptr_t table) {
  // On Windows the table is shared by every process of the session and
  // names each slot's owner: only this process's slots count. Wine gives
  // each process a table of its own and names no owner.
  const auto owner = static_cast<std::uint16_t>(GetProcessId(process) & 0xFFFF);
  std::vector<HandleSlot<Address>> slots(kSlotsPerRead);
  long live = 0;
  long owned = 0;
  bool owners = false;
  bool any = false;
  SIZE_T read = 0;
  for (std::size_t first = 0; first < kSlots; first += kSlotsPerRead) {
    const auto address = table + first * sizeof(HandleSlot<Address>);
    if (!ReadProcessMemory(process, reinterpret_cast<const void*>(address), slots.data(),
                           slots.size() * sizeof(HandleSlot<Address>), &read))
      break;
    any = true;
    for (const auto& slot : slots) {
      if (slot.type == 0) continue;
      ++live;
      owned += slot.ownerProcess == owner;
      owners = owners || slot.ownerProcess != 0;
    }
  }
  if (!any) return -1;
  return owners ? owned : live;
}

}  // namespace

namespace svtest {

long GdiObjects(HANDLE process) {
  PROCESS_BASIC_INFORMATION basic{};
  if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0 ||
      !basic.PebBaseAddress)
    return -1;
  std::uintptr_t table = 0;
  SIZE_T read = 0;
  const auto* environment = reinterpret_cast<const std::byte*>(basic.PebBaseAddress);
  if (!ReadProcessMemory(process, environment + kTableInEnvironmentBlock, &table, sizeof table, &read) || table == 0)
    return -1;
  if (sizeof(void*) == 8 || UnderWine()) return CountSlots<std::uint64_t>(process, table);
  return CountSlots<std::uint32_t>(process, table);
}

}  // namespace svtest
