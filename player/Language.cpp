/*
 * Reads texts from a language INI file and turns one window's table of entries into the texts its
 * components take, in table order. Read cuts each value to kMaxLanguageValue characters, and its
 * two-argument form takes the built-in text from LanguageDefault. ResolveLanguageTexts reads and
 * decorates each entry and maps its EntryKind to a TextKind and index. It collects page titles as
 * they pass so that a later PageList entry can list them.
 */
#include "player/Language.h"

#include <array>

#include "base/Paths.h"

namespace player {
namespace {

// Indexed by the N of the key "PageN", giving that page's place in the notebook: Page3 goes to
// page 4, and Page5 to page 8.
constexpr std::array<int, kOptionPages> kPageOfKey = {0, 1, 2, 4, 3, 8, 5, 6, 7};

// "PageN" -> N, else -1.
int PageKeyNumber(std::string_view key) {
  constexpr std::string_view kPrefix = "Page";
  // Exactly one character must follow "Page", so "Page10" gives -1.
  if (key.size() != kPrefix.size() + 1 || key.substr(0, kPrefix.size()) != kPrefix) return -1;
  const char digit = key.back();
  return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

}  // namespace

LanguageFile::LanguageFile(std::string path) : ini_(std::move(path)) {}

LanguageFile::LanguageFile(std::string path, std::string_view fileBytes) : ini_(std::move(path), fileBytes) {}

std::string LanguageFile::Read(std::string_view section, std::string_view key, std::string_view def) const {
  return CutCharacters(ini_.ReadString(std::string(section), std::string(key), std::string(def)), kMaxLanguageValue);
}

std::string LanguageFile::Read(std::string_view section, std::string_view key) const {
  return Read(section, key, LanguageDefault(section, key));
}

std::string LanguageFile::Message(int number) const { return Read(lang::kMessages, std::to_string(number)); }

std::vector<std::string> LanguageFile::AboutLines() const {
  std::vector<std::string> lines;
  // Stops at the first missing number, so a gap ends the lines; at most the keys 100 to 1099 are
  // read.
  for (int number = 100; number < 100 + kMaxAboutLines; ++number) {
    const std::string key = std::to_string(number);
    if (!ini_.ValueExists(lang::kApropos, key)) break;
    lines.push_back(Read(lang::kApropos, key, ""));
  }
  return lines;
}

std::string LanguageFile::DisplayName() const { return Read(lang::kName, "Name", sv::ExtractFileName(ini_.FileName())); }

std::string CutCharacters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // Continuation bytes (10xxxxxx) are skipped, so only the first byte of each character is
    // counted, and reaching character count+1 cuts before it. For "été" with count 2, the cut
    // falls at byte 3, giving "ét".
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (seen++ == count) return std::string(text.substr(0, at));
  }
  return std::string(text);
}

std::string Decorate(std::string_view text, Decoration decor) {
  const std::string plain(text);
  switch (decor) {
    case Decoration::Ellipsis:
      return plain + "...";
    case Decoration::ThreeBlanks:
      return plain + "   ";
    case Decoration::Angles:
      return "< " + plain + " >";
    case Decoration::WindowTitle:
      return "Sorivanel - " + plain;
    case Decoration::None:
      break;
  }
  return plain;
}

int NotebookPageOfKey(int keyNumber) {
  // The -1 of an unknown key also maps to -1.
  return keyNumber >= 0 && keyNumber < kOptionPages ? kPageOfKey[static_cast<std::size_t>(keyNumber)] : -1;
}

std::string VersionLabel(std::string_view version) { return CutCharacters("v" + std::string(version), 5); }

std::vector<std::string> AboutHeader(std::string_view version, std::string notice) {
  // The 11-character prefix leaves 4 of the 15 characters for the version; the empty third line
  // separates the header from the APROPOS lines.
  return {CutCharacters("Sorivanel v" + std::string(version), 15), std::move(notice), ""};
}

std::vector<LanguageText> ResolveLanguageTexts(LangWindow window, const LanguageFile& file,
                                               std::string_view version) {
  std::vector<LanguageText> texts;
  // Filled in entry order, so a PageList entry sees only the titles set before it; the other pages
  // stay empty.
  std::array<std::string, kOptionPages> pageTitles;
  for (const LanguageEntry& entry : LanguageEntries(window)) {
    LanguageText text;
    text.Component = entry.Component;
    // Entries without a section (Step rows) read nothing; a value from the file is decorated just
    // as the default would be.
    if (entry.Section) text.Text = Decorate(file.Read(entry.Section, entry.Key, entry.Default), entry.Decor);
    switch (entry.Kind) {
      case EntryKind::Caption:
        break;
      case EntryKind::Hint:
        text.Kind = TextKind::Hint;
        break;
      case EntryKind::Item:
        text.Kind = TextKind::Item;
        text.Index = entry.Index;
        break;
      case EntryKind::PageTitle: {
        const int page = NotebookPageOfKey(PageKeyNumber(entry.Key));
        // A title key that maps to no page yields no text at all.
        if (page < 0) continue;
        text.Kind = TextKind::PageTitle;
        text.Index = page;
        pageTitles[static_cast<std::size_t>(page)] = text.Text;
        break;
      }
      case EntryKind::Version:
        text.Text = VersionLabel(version);
        break;
      case EntryKind::ClearItems:
        text.Kind = TextKind::Items;
        text.Index = -1;
        break;
      case EntryKind::AboutText: {
        text.Kind = TextKind::Lines;
        text.Lines = AboutHeader(version, file.Read(lang::kOption, "AboutNotice"));
        std::vector<std::string> lines = file.AboutLines();
        text.Lines.insert(text.Lines.end(), lines.begin(), lines.end());
        break;
      }
      case EntryKind::PageList:
        text.Kind = TextKind::Items;
        // The titles go out in page order, not in key order.
        text.Lines.assign(pageTitles.begin(), pageTitles.end());
        break;
      case EntryKind::Click:
        text.Kind = TextKind::Click;
        break;
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace player
