/*
 * Reads, checks and writes Ogg pages. A page header is parsed from its 27 fixed bytes plus the
 * lacing table and checked against the file's size, and the body is read separately. ReadOggPacket
 * chains ReadOggPage, ReadOggPageBody and OggPageCrcValid to gather one packet across consecutive
 * pages, stopping at the first lacing value below 255. BuildOggPage and OggPageCrcValid both
 * compute the checksum over the header with a zeroed CRC field, followed by the body.
 */
#include "tags/OggPage.h"

#include <algorithm>

#include "base/OggCrc.h"
#include "tags/Bytes.h"

namespace sv::tags {

std::uint32_t OggCrc(std::string_view bytes, std::uint32_t crc) { return sv::OggCrc(bytes.data(), bytes.size(), crc); }

std::uint64_t OggPage::BodySize() const {
  std::uint64_t sum = 0;
  for (const auto v : lacing) sum += v;
  return sum;
}

// Casting to signed makes any granule with its top bit set negative, so kOggNoGranule counts as no
// position. A page whose lacing values are all 255 ends no packet and has none either.
bool OggPageHasPosition(const OggPage& page) {
  return static_cast<std::int64_t>(page.granule) >= 0 &&
         std::any_of(page.lacing.begin(), page.lacing.end(), [](std::uint8_t v) { return v < 255; });
}

bool ParseOggPageHeader(std::string_view bytes, OggPage& page) {
  // The size is checked first so that the reads of p[5] and p[26] stay inside bytes.
  if (bytes.size() < kOggHeaderSize || bytes.substr(0, 4) != "OggS" || bytes[4] != 0) return false;
  const char* p = bytes.data();
  const auto flags = static_cast<std::uint8_t>(p[5]);
  if (flags & ~(kOggContinued | kOggFirstPage | kOggLastPage)) return false;
  const std::size_t segments = static_cast<unsigned char>(p[26]);
  // The lacing table follows the fixed header, so 3 segments need at least 30 bytes.
  if (bytes.size() < kOggHeaderSize + segments) return false;
  page.flags = flags;
  page.granule = LoadLE64(p + 6);
  page.serial = LoadLE32(p + 14);
  page.sequence = LoadLE32(p + 18);
  page.crc = LoadLE32(p + 22);
  page.lacing.assign(p + kOggHeaderSize, p + kOggHeaderSize + segments);
  return true;
}

std::string OggPageHeaderBytes(const OggPage& page, std::uint32_t crc) {
  std::string h = "OggS";
  h += '\0';
  h += static_cast<char>(page.flags);
  AppendLE64(h, page.granule);
  AppendLE32(h, page.serial);
  AppendLE32(h, page.sequence);
  AppendLE32(h, crc);
  h += static_cast<char>(page.lacing.size());
  for (const auto v : page.lacing) h += static_cast<char>(v);
  return h;
}

std::string BuildOggPage(const OggPage& page, std::string_view body) {
  // The CRC field is zeroed while the checksum runs over header and body. The result is then
  // written over bytes 22 to 25, the offset ParseOggPageHeader reads it from.
  std::string bytes = OggPageHeaderBytes(page, 0);
  bytes.append(body);
  const std::uint32_t crc = OggCrc(bytes);
  std::string field;
  AppendLE32(field, crc);
  bytes.replace(22, 4, field);
  return bytes;
}

TagStatus ReadOggPage(RandomAccessFile& file, std::uint64_t offset, std::uint64_t fileSize, OggPage& page) {
  // Testing by subtraction keeps offset plus the header size from overflowing.
  if (offset > fileSize || fileSize - offset < kOggHeaderSize) return TagStatus::Malformed;
  std::string header;
  // Asks for the largest possible header (27 + 255 = 282 bytes), or less near the end of the file.
  // ParseOggPageHeader then rejects a lacing table cut short.
  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(fileSize - offset, kOggHeaderSize + kOggMaxSegments));
  if (!ReadUpTo(file, offset, want, header)) return TagStatus::IoError;
  if (!ParseOggPageHeader(header, page)) return TagStatus::Malformed;
  page.offset = offset;
  // A page whose body would run past fileSize is refused here, so ReadOggPageBody can rely on
  // BodySize, which is at most 255 x 255.
  if (page.HeaderSize() + page.BodySize() > fileSize - offset) return TagStatus::Malformed;
  return TagStatus::Ok;
}

TagStatus ReadOggPageBody(RandomAccessFile& file, const OggPage& page, std::string& body) {
  const auto size = static_cast<std::size_t>(page.BodySize());
  body.resize(size);
  return ReadExact(file, page.offset + page.HeaderSize(), body.data(), size) ? TagStatus::Ok : TagStatus::IoError;
}

bool OggPageCrcValid(const OggPage& page, std::string_view body) {
  // The header is hashed with its CRC field as 0, and the body continues the same run.
  return OggCrc(body, OggCrc(OggPageHeaderBytes(page, 0))) == page.crc;
}

TagStatus ReadOggPacket(RandomAccessFile& file, std::uint64_t offset, std::uint64_t fileSize,
                        std::size_t maxBytes, bool keepBodies, OggPacket& packet, bool checkCrc) {
  packet = OggPacket{};
  std::uint64_t pos = offset;
  for (;;) {
    OggPage page;
    if (const TagStatus s = ReadOggPage(file, pos, fileSize, page); s != TagStatus::Ok) return s;
    const bool first = packet.pages.empty();
    if (first ? (page.flags & kOggContinued) != 0
              : ((page.flags & kOggContinued) == 0 || page.serial != packet.pages.front().serial))
      return TagStatus::Malformed;
    // Only the segments that belong to this packet are gathered.
    std::size_t take = 0, length = 0;
    bool ends = false;
    // Lacing values are taken until one below 255 ends the packet. For example, values 255, 255,
    // 10, 40 give take 3 and length 520; the fourth segment belongs to the next packet.
    while (take < page.lacing.size() && !ends) {
      length += page.lacing[take];
      ends = page.lacing[take++] < 255;
    }
    // packet.bytes never grows past maxBytes, so this subtraction cannot wrap, while a sum could
    // overflow.
    if (length > maxBytes - packet.bytes.size()) return TagStatus::Unsupported;
    std::string body;
    if (const TagStatus s = ReadOggPageBody(file, page, body); s != TagStatus::Ok) return s;
    // Only the first length bytes of the body belong to this packet. The whole body is still used
    // for the checksum and kept in bodies.
    packet.bytes.append(body, 0, length);
    if (checkCrc) packet.crcValid = packet.crcValid && OggPageCrcValid(page, body);
    if (keepBodies) packet.bodies.push_back(std::move(body));
    pos = page.End();
    packet.pages.push_back(std::move(page));
    if (ends) {
      packet.endSegment = take;
      return TagStatus::Ok;
    }
    // A page with no lacing values carries nothing; the packet still has to
    // end within the cap, which bounds the walk by the file's size.
    if (pos >= fileSize) return TagStatus::Malformed;
  }
}

}  // namespace sv::tags
