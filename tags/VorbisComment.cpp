/*
 * Parses and rebuilds the Vorbis comment packet and turns its items into displayed fields.
 * ParseVorbisComment splits the packet into vendor, items and trailer, checking every length.
 * BuildVorbisComment writes the same layout back, so a packet parsed with Ok builds back to the
 * same bytes. DecodeVorbisFields reads the nine known names from the stored items for display.
 * ReplaceVorbisItems edits the stored items rather than the raw packet.
 */
#include "tags/VorbisComment.h"

#include "base/Ascii.h"
#include "tags/Bytes.h"
#include "tags/TextUtil.h"

namespace sv::tags {
namespace {

constexpr std::string_view kCommentId("\x03vorbis", 7);
constexpr std::size_t kShownBytes = 250;

// Reads a 32-bit length and that many bytes at `pos`; false when either
// runs past the packet.
bool ReadCounted(std::string_view packet, std::size_t& pos, std::string& out) {
  // Both tests subtract from the size rather than adding to pos, so a length near 2^32 cannot
  // overflow. pos stays at or below packet.size() because each call advances it only within the
  // packet.
  if (packet.size() - pos < 4) return false;
  const std::uint32_t length = LoadLE32(packet.data() + pos);
  if (length > packet.size() - pos - 4) return false;
  out.assign(packet.substr(pos + 4, length));
  pos += 4 + length;
  return true;
}

// Only the first 250 bytes are looked at, and trimming follows the cut. A character split at byte
// 250 is dropped later by ValidUtf8Prefix.
std::string_view Shown(std::string_view stored) { return Trim(stored.substr(0, kShownBytes)); }

}  // namespace

// Walks one encoded character at a time and stops at the first byte that cannot start or continue
// a valid one. C0, C1 and F5 to FF never start one, which refuses overlong two-byte forms and
// values above U+10FFFF.
std::string_view ValidUtf8Prefix(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    std::size_t len = 1;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      // After E0 the next byte must be A0 or more, refusing overlong three-byte forms.
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;  // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      // After F0 the next byte must be 90 or more (no overlong four-byte form), and after F4 at
      // most 8F (nothing above U+10FFFF).
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      break;
    }
    // A character cut off by the end of the input ends the prefix before it.
    if (bytes.size() - i < len) break;
    bool ok = true;
    for (std::size_t k = 1; k < len && ok; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    }
    if (!ok) break;
    i += len;
  }
  return bytes.substr(0, i);
}

TagStatus ParseVorbisComment(std::string_view packet, VorbisCommentPacket& comment) {
  comment = VorbisCommentPacket{};
  if (packet.substr(0, kCommentId.size()) != kCommentId) return TagStatus::NoTag;
  std::size_t pos = kCommentId.size();
  if (!ReadCounted(packet, pos, comment.vendor) || packet.size() - pos < 4) return TagStatus::Malformed;
  const std::uint32_t count = LoadLE32(packet.data() + pos);
  pos += 4;
  // Each item needs at least its 4-byte length: a larger count cannot be
  // met, and the loop below then ends on a length past the packet.
  const std::size_t possible = (packet.size() - pos) / 4;
  // For example, 10 bytes left make possible 2, so a count of 1000 runs 3 iterations. By the
  // third, ReadCounted finds fewer than 4 bytes and the result is Malformed.
  const std::size_t bounded = count <= possible ? count : possible + 1;
  // The reservation never exceeds what the remaining bytes could hold, so a huge claimed count
  // cannot force a huge allocation.
  comment.items.reserve(bounded < possible ? bounded : possible);
  for (std::size_t i = 0; i < bounded; ++i) {
    std::string item;
    if (!ReadCounted(packet, pos, item)) return TagStatus::Malformed;
    comment.items.push_back(std::move(item));
  }
  // Everything after the last item, normally the framing byte, is kept as is so that
  // BuildVorbisComment writes it back unchanged.
  comment.trailer.assign(packet.substr(pos));
  return TagStatus::Ok;
}

std::string BuildVorbisComment(const VorbisCommentPacket& comment) {
  std::string out(kCommentId);
  AppendLE32(out, static_cast<std::uint32_t>(comment.vendor.size()));
  out += comment.vendor;
  AppendLE32(out, static_cast<std::uint32_t>(comment.items.size()));
  for (const auto& item : comment.items) {
    AppendLE32(out, static_cast<std::uint32_t>(item.size()));
    out += item;
  }
  out += comment.trailer;
  return out;
}

std::string VorbisItemName(std::string_view item) {
  const auto eq = item.find('=');
  return eq == std::string_view::npos ? std::string() : AsciiUpper(item.substr(0, eq));
}

VorbisFields DecodeVorbisFields(const VorbisCommentPacket& comment) {
  VorbisFields fields;
  fields.vendor = ValidUtf8Prefix(Shown(comment.vendor));
  // A repeated name shows its first value, as a frame of several values
  // in the other tag formats does.
  std::array<bool, kVorbisNames> seen{};
  for (const auto& stored : comment.items) {
    const std::string_view item = Shown(stored);
    const auto eq = item.find('=');
    if (eq == std::string_view::npos) {
      if (fields.vendor.empty()) fields.vendor = ValidUtf8Prefix(item);
      continue;
    }
    const std::string name = AsciiUpper(item.substr(0, eq));
    for (int n = 0; n < kVorbisNames; ++n) {
      if (name != kVorbisNameText[n] || seen[n]) continue;
      // The value is trimmed and then cut at invalid UTF-8. The 250-byte limit from Shown applies
      // to the whole item, name included.
      fields.values[n] = ValidUtf8Prefix(Trim(item.substr(eq + 1)));
      seen[n] = true;
    }
  }
  return fields;
}

void ReplaceVorbisItems(VorbisCommentPacket& comment, std::string_view name, std::string_view value) {
  std::vector<std::string> kept;
  kept.reserve(comment.items.size() + 1);
  // An empty value starts as already placed, so every matching item is dropped and nothing is
  // appended.
  bool placed = value.empty();
  const std::string upper = AsciiUpper(name);
  for (auto& item : comment.items) {
    if (VorbisItemName(item) != upper) {
      kept.push_back(std::move(item));
    } else if (!placed) {
      // Matching ignores case, but the new item keeps name as the caller gave it. For example,
      // name "Title" turns "TITLE=x" and "title=y" into one "Title=value" at the first one's
      // place.
      kept.push_back(std::string(name) + "=" + std::string(value));
      placed = true;
    }
  }
  if (!placed) kept.push_back(std::string(name) + "=" + std::string(value));
  comment.items = std::move(kept);
}

}  // namespace sv::tags
