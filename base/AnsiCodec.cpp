/*
 * Keeps one codec for the whole process behind a mutex and turns text between it and UTF-8. The
 * system's codec is installed on first use unless SetAnsiCodec ran first. Each conversion copies
 * the installed codec under the lock and converts outside it, so an install made meanwhile affects
 * only later calls. Utf8OrAnsiToUtf8 keeps valid UTF-8 sequences as they are and decodes each run
 * of other bytes with that copy.
 */
#include "base/AnsiCodec.h"

#include <mutex>

#include "base/Utf.h"

namespace sv {
namespace {

struct Installed {
  std::mutex lock;
  AnsiCodec codec;
  bool set = false;
};

Installed& Current() {
  // A function-local static is built once, and that is thread-safe, so the lock exists before any
  // caller takes it.
  static Installed installed;
  return installed;
}

}  // namespace

AnsiCodec Cp1252Codec() {
  return AnsiCodec{[](std::string_view bytes) { return Cp1252ToUtf8(bytes); },
                   [](std::string_view utf8, bool* lossless) { return Utf8ToCp1252(utf8, lossless); }};
}

AnsiCodec CurrentAnsiCodec() {
  Installed& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.set) {
    c.codec = SystemAnsiCodec();
    c.set = true;
  }
  // Returned by value, so the caller's conversion runs on its own copy without holding the lock.
  return c.codec;
}

void SetAnsiCodec(AnsiCodec codec) {
  Installed& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  // Only the two converters are required; an empty isLeadByte is kept and means a code page of
  // single bytes.
  if (codec.toUtf8 && codec.fromUtf8) {
    c.codec = std::move(codec);
  } else {
    c.codec = SystemAnsiCodec();
  }
  c.set = true;
}

std::string AnsiToUtf8(std::string_view bytes) { return CurrentAnsiCodec().toUtf8(bytes); }

std::string Utf8OrAnsiToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  const AnsiCodec codec = CurrentAnsiCodec();
  std::string out;
  // Room for the run bytes growing when they are decoded; only a guess, since the string grows as
  // needed.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    if (const std::size_t n = Utf8SequenceAt(bytes, i); n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
      continue;
    }
    // A lead byte takes the byte after it (never a NUL, which separates
    // values) into the run: in the East Asian code pages it is often ASCII.
    const auto step = [&](std::size_t at) {
      // Example: in "A\x82\x41", the 0x82 is no UTF-8 sequence; if isLeadByte(0x82) holds, the run
      // covers 0x82 0x41 and is decoded as one character, rather than stopping before the ASCII
      // 'A'.
      const bool pair = codec.isLeadByte && at + 1 < bytes.size() && bytes[at + 1] != '\0' &&
                        codec.isLeadByte(static_cast<unsigned char>(bytes[at]));
      return at + (pair ? 2 : 1);
    };
    std::size_t end = step(i);
    while (end < bytes.size() && Utf8SequenceAt(bytes, end) == 0) end = step(end);
    out += codec.toUtf8(bytes.substr(i, end - i));
    i = end;
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lossless) { return CurrentAnsiCodec().fromUtf8(utf8, lossless); }

}  // namespace sv
