// Language files: the reader's rules, the about lines, the decorations and
// the page order as tables; the texts each window gets; and the shipped
// files checked complete against the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "base/IniFile.h"
#include "player/Language.h"
#include "player/ProgramVersion.h"

namespace player {
namespace {

// Reads the bytes as if they were the file lang-test.ini; that name is what DisplayName gives back
// when the file has no name of its own.
LanguageFile FileOf(std::string_view bytes) { return LanguageFile("lang-test.ini", bytes); }

// Returns the first text with the component and kind; the index is compared only for Item and
// PageTitle texts, so for any other kind the first match wins whatever its index, and nullptr
// comes back when none matches.
const LanguageText* Find(const std::vector<LanguageText>& texts, std::string_view component,
                         TextKind kind = TextKind::Caption, int index = 0) {
  for (const LanguageText& text : texts)
    if (text.Component == component && text.Kind == kind &&
        ((kind != TextKind::Item && kind != TextKind::PageTitle) || text.Index == index))
      return &text;
  return nullptr;
}

std::string CaptionOf(const std::vector<LanguageText>& texts, std::string_view component,
                      TextKind kind = TextKind::Caption, int index = 0) {
  const LanguageText* text = Find(texts, component, kind, index);
  return text ? text->Text : "<none>";
}

TEST(LanguageFile, ValuesFollowTheProfileFileRules) {
  // The section [menu] and the later [MENU] differ only in case, so they name the same section,
  // which Read below reaches as "Menu".
  const LanguageFile file = FileOf(
      "; comment\r\n"
      "[menu]\r\n"
      "  menuoptions  =   Settings   \r\n"
      "MenuQuitter=\"  Quit  \"\r\n"
      "MenuAfficher='Show'\r\n"
      "MenuChansons=\"Songs'\r\n"
      "MenuShuffle=\"\"\"Shuffle\"\"\"\r\n"
      "MenuPlayPause=\r\n"
      "MenuOptions=Second\r\n"
      "MenuRefresh=a=b\r\n"
      "[MENU]\r\n"
      "MenuSelectAll=in a second header\r\n");
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"MenuOptions", "Settings"},          // names ignore case; blanks around value and name go
      {"MENUOPTIONS", "Settings"},          // the first occurrence wins
      {"MenuQuitter", "  Quit  "},          // quotes go, the blanks inside stay
      {"MenuAfficher", "Show"},             // single quotes too
      {"MenuChansons", "\"Songs'"},         // quotes that do not pair stay
      {"MenuShuffle", "\"\"Shuffle\"\""},   // only one pair goes
      {"MenuPlayPause", ""},                // present and empty: the empty text, not the default
      {"MenuRefresh", "a=b"},               // the value starts after the first "="
      {"MenuSelectAll", "<default>"},       // a second header of the same section is not read
      {"MenuSauverListe", "<default>"},     // missing key
  };
  for (const Case& c : cases) EXPECT_EQ(file.Read("Menu", c.key, "<default>"), c.expected) << c.key;
  EXPECT_EQ(file.Read("NOSECTION", "MenuOptions", "<default>"), "<default>");
  // A path that does not open reads as an empty file: every key gives its default.
  EXPECT_EQ(LanguageFile("does-not-exist/lang-xx.ini").Read("MENU", "MenuOptions", "Options"), "Options");
}

TEST(LanguageFile, EncodingsAndLengthCap) {
  // Not UTF-8: the ANSI code page of older files.
  EXPECT_EQ(FileOf("[MENU]\nMenuGererRep=G\xE9rer \x80\n").Read("MENU", "MenuGererRep", ""), "Gérer €");
  // UTF-8 with a BOM and text outside any single-byte code page.
  EXPECT_EQ(FileOf("\xEF\xBB\xBF[MENU]\nMenuQuitter=終了 Выход\n").Read("MENU", "MenuQuitter", ""), "終了 Выход");
  // At most 2047 characters, counted as characters, not bytes.
  std::string longValue;
  for (int i = 0; i < 3000; ++i) longValue += "é";
  const std::string read = FileOf("[MENU]\nMenuQuitter=" + longValue + "\n").Read("MENU", "MenuQuitter", "");
  // Each é is two UTF-8 bytes, so a cap counted in characters leaves twice kMaxLanguageValue
  // bytes.
  EXPECT_EQ(read.size(), 2 * kMaxLanguageValue);
  // Cuts after whole characters: two characters of "aéb" are three bytes, and a string shorter
  // than the count comes back whole.
  EXPECT_EQ(CutCharacters("aéb", 2), "aé");
  EXPECT_EQ(CutCharacters("ab", 5), "ab");
}

TEST(LanguageFile, AboutLinesStopAtTheFirstMissingNumberAndAtTheCap) {
  // Lines are read from key 100 upward: 101 is present but empty and kept as "", 102 is missing,
  // so 103 is never reached.
  EXPECT_EQ(FileOf("[APROPOS]\n100=one\n101=\n103=three\n").AboutLines(), (std::vector<std::string>{"one", ""}));
  // With no key 100 the first number is already missing, so no line is read.
  EXPECT_TRUE(FileOf("[APROPOS]\n101=one\n").AboutLines().empty());
  EXPECT_TRUE(FileOf("").AboutLines().empty());
  std::string many = "[APROPOS]\n";
  // 1200 numbered lines with no gap, so only the cap kMaxAboutLines stops the reading.
  for (int n = 100; n < 1300; ++n) many += std::to_string(n) + "=line\n";
  EXPECT_EQ(FileOf(many).AboutLines().size(), static_cast<std::size_t>(kMaxAboutLines));
}

TEST(LanguageFile, MessagesNamesAndOtherKeysFallBackToTheirBuiltInTexts) {
  // An empty file still answers every message and known key with its built-in text, and its
  // display name is the file name.
  const LanguageFile empty = FileOf("");
  EXPECT_EQ(empty.Message(20), "Lecture terminée");
  EXPECT_EQ(empty.Message(12), "Lire avec Sorivanel");
  EXPECT_FALSE(empty.Message(11).empty());
  EXPECT_FALSE(empty.Message(21).empty());
  EXPECT_EQ(empty.Read("OPTION", "LicenseFile"), "licence-fr.txt");
  EXPECT_EQ(empty.Read("OPTION", "AideFormatNom10"), "%year       = Année de la chanson");
  EXPECT_EQ(empty.DisplayName(), "lang-test.ini");

  // A [name] section gives the display name, and message 21, present but empty, stays empty
  // instead of falling back.
  const LanguageFile file = FileOf("[name]\nname=Deutsch\n[messages]\n20=Ende\n21=\n");
  EXPECT_EQ(file.Message(20), "Ende");
  EXPECT_EQ(file.Message(21), "");
  EXPECT_EQ(file.DisplayName(), "Deutsch");
}

TEST(LanguageRules, DecorationsPagesAndVersionTexts) {
  EXPECT_EQ(Decorate("Options", Decoration::Ellipsis), "Options...");
  EXPECT_EQ(Decorate("Lire", Decoration::ThreeBlanks), "Lire   ");
  EXPECT_EQ(Decorate("Aide", Decoration::Angles), "< Aide >");
  EXPECT_EQ(Decorate("", Decoration::Angles), "<  >");
  EXPECT_EQ(Decorate("Options", Decoration::WindowTitle), "Sorivanel - Options");
  EXPECT_EQ(Decorate("x", Decoration::None), "x");

  // expected[k] is the notebook page of option key k; every page appears once, which the set size
  // checks, and keys outside the range give -1.
  const int expected[] = {0, 1, 2, 4, 3, 8, 5, 6, 7};
  std::set<int> pages;
  for (int key = 0; key < kOptionPages; ++key) {
    EXPECT_EQ(NotebookPageOfKey(key), expected[key]) << key;
    pages.insert(NotebookPageOfKey(key));
  }
  EXPECT_EQ(pages.size(), static_cast<std::size_t>(kOptionPages));
  EXPECT_EQ(NotebookPageOfKey(9), -1);
  EXPECT_EQ(NotebookPageOfKey(-1), -1);

  // Only the first two parts of the version are kept, and "3.30b" also yields v3.30 in the header,
  // whose three lines are the label, the notice and a blank.
  EXPECT_EQ(VersionLabel("3.30"), "v3.30");
  EXPECT_EQ(VersionLabel("3.30.1"), "v3.30");
  EXPECT_EQ(AboutHeader("3.30", "notice")[0], "Sorivanel v3.30");
  EXPECT_EQ(AboutHeader("3.30b", "notice")[0], "Sorivanel v3.30");
  EXPECT_EQ(AboutHeader("3.30", "notice")[1], "notice");
  EXPECT_EQ(AboutHeader("3.30", "notice")[2], "");
}

TEST(LanguageTexts, MainWindowFromDefaultsAndFromAFile) {
  const auto defaults = ResolveLanguageTexts(LangWindow::Main, LanguageFile("missing/lang-en.ini"), kProgramVersion);
  EXPECT_EQ(defaults.size(), 41u);  // 38 entries, three of which also feed a twin
  EXPECT_EQ(defaults.front().Component, "MenuAfficher");
  // One key feeds two components: MenuOptions gets the ellipsis, MenuOptions1 the bare text.
  EXPECT_EQ(CaptionOf(defaults, "MenuOptions"), "Options...");
  EXPECT_EQ(CaptionOf(defaults, "MenuOptions1"), "Options");
  // MenuMettreSuite and its twin MenuMettreSuite2 both carry the three trailing blanks.
  EXPECT_EQ(CaptionOf(defaults, "MenuMettreSuite"), "Mettre à la suite   ");
  EXPECT_EQ(CaptionOf(defaults, "MenuMettreSuite2"), "Mettre à la suite   ");
  EXPECT_EQ(CaptionOf(defaults, "MenuLireRep2"), "Lire le contenu   ");
  EXPECT_EQ(CaptionOf(defaults, "MenuLireRepRecurse"), "Inclure sous-répertoires");
  EXPECT_EQ(CaptionOf(defaults, "MenuPrev"), "Précédente");
  EXPECT_EQ(CaptionOf(defaults, "MenuRefreshListe"), "Rafraîchir");
  // The speed buttons' hints take the menu keys' texts; SpdBtnPrev has a hint and no caption.
  EXPECT_EQ(CaptionOf(defaults, "SpdBtnPrev", TextKind::Hint), "Précédente");
  EXPECT_EQ(CaptionOf(defaults, "SpdBtnOptions", TextKind::Hint), "Options");
  EXPECT_EQ(CaptionOf(defaults, "SpdBtnPrev"), "<none>");  // a hint only

  // Keys may come from another window's section: [MAIN] SpdBtnNext feeds MenuNext and the button's
  // hint, and [OPTION] CheckSousRep feeds both recurse items.
  const auto texts = ResolveLanguageTexts(
      LangWindow::Main,
      FileOf("[MENU]\nMenuOptions=Setup\nMenuMettreSuite=Queue\nMenuQuitter=\n[MAIN]\nSpdBtnNext=Next\n"
             "[OPTION]\nCheckSousRep=With sub-folders\n"),
      kProgramVersion);
  // A key from the file is decorated the same way as its default.
  EXPECT_EQ(CaptionOf(texts, "MenuOptions"), "Setup...");
  EXPECT_EQ(CaptionOf(texts, "MenuOptions1"), "Setup");
  EXPECT_EQ(CaptionOf(texts, "MenuMettreSuite2"), "Queue   ");
  // Present and empty stays empty, unlike MenuAfficher, which is missing and keeps the built-in
  // text.
  EXPECT_EQ(CaptionOf(texts, "MenuQuitter"), "");
  EXPECT_EQ(CaptionOf(texts, "MenuNext"), "Next");
  EXPECT_EQ(CaptionOf(texts, "SpdBtnNext", TextKind::Hint), "Next");
  EXPECT_EQ(CaptionOf(texts, "MenuMettreSuiteRecurse"), "With sub-folders");
  EXPECT_EQ(CaptionOf(texts, "MenuLireRepRecurse"), "With sub-folders");
  EXPECT_EQ(CaptionOf(texts, "MenuAfficher"), "Afficher");
}

TEST(LanguageTexts, OptionsWindowPagesAboutTextAndSharedKeys) {
  const auto texts = ResolveLanguageTexts(
      LangWindow::Options,
      FileOf("[OPTION]\nPage0=Settings\nPage3=Look\nPage5=About\nRadioGroup1Item0=Yes\nBtnIconeDefaut=Default\n"
             "GroupBox14=Help\nLabelProxyUser=Login\nBtnAppliquer=Apply\nAboutNotice=Free to share\n"
             "[MENU]\nMenuRefresh=Reload\n"
             "[APROPOS]\n100=first\n101=second\n103=gap\n"),
      kProgramVersion);
  // The window caption comes first, under the empty component: Page0 with the window-title
  // decoration; the version label follows.
  EXPECT_EQ(texts.front(), (LanguageText{"", TextKind::Caption, 0, "Sorivanel - Settings", {}}));
  EXPECT_EQ(texts[1], (LanguageText{"LabelVersion", TextKind::Caption, 0, "v3.30", {}}));
  EXPECT_EQ(CaptionOf(texts, "GroupBoxPages"), "Settings");
  // Page titles are indexed by notebook page, not by key, through the table checked above: Page3
  // is page 4, Page5 page 8, and Page4, not in the file, keeps its default on page 3.
  EXPECT_EQ(CaptionOf(texts, "Notebook", TextKind::PageTitle, 0), "Settings");
  EXPECT_EQ(CaptionOf(texts, "Notebook", TextKind::PageTitle, 4), "Look");  // key Page3
  EXPECT_EQ(CaptionOf(texts, "Notebook", TextKind::PageTitle, 8), "About");  // key Page5
  EXPECT_EQ(CaptionOf(texts, "Notebook", TextKind::PageTitle, 3), "Associations");  // key Page4

  // One key feeds several controls.
  for (const char* group : {"RadioGroup1", "RadioGroupCDAudio", "RadioGroupRepertoires"}) {
    EXPECT_EQ(CaptionOf(texts, group, TextKind::Item, 0), "Yes") << group;
    // RadioGroup1Item1 is not in the file, so item 1 keeps its default in each group.
    EXPECT_EQ(CaptionOf(texts, group, TextKind::Item, 1), "Non") << group;
  }
  for (const char* button : {"BtnIconeDefaut", "BtnPoliceDefaut", "BtnBalloonPoliceDefaut", "BtnIconeFichiersDefaut"})
    EXPECT_EQ(CaptionOf(texts, button), "Default") << button;
  // The same Default key also feeds these labels, wrapped in angles; GroupBox14 does likewise for
  // the help labels below.
  for (const char* label : {"LabelDefautFormatNomTag", "LabelDefautFormatNomSansTag", "LabelDefautFormatNomCDA"})
    EXPECT_EQ(CaptionOf(texts, label), "< Default >") << label;
  for (const char* label : {"LabelAideFormatNomTag", "LabelAideFormatNomSansTag", "LabelAideFormatNomCDA"})
    EXPECT_EQ(CaptionOf(texts, label), "< Help >") << label;
  // The four apply buttons read in the file's language.
  for (const char* button : {"BtnSetHotKey", "BtnValiderNomChansons", "BtnValiderProxy", "BtnValiderAudioScrobbler"})
    EXPECT_EQ(CaptionOf(texts, button), "Apply") << button;
  // LabelProxyUser also names the scrobbler login; the password label gets nothing from this file
  // and keeps its default.
  EXPECT_EQ(CaptionOf(texts, "LabelAudioScrobblerUser"), "Login");
  EXPECT_EQ(CaptionOf(texts, "LabelAudioScrobblerPass"), "Mot de passe");
  EXPECT_EQ(CaptionOf(texts, "LabelGetMoreSkins"), "< Get more skin >");
  // The log link takes the menu's MenuRefresh text, wrapped in angles.
  EXPECT_EQ(CaptionOf(texts, "LabelOpenAudioScrobblerLog"), "< Reload >");

  const LanguageText* about = Find(texts, "RichEdit1", TextKind::Lines);
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->Lines.size(), 5u);
  EXPECT_EQ(about->Lines[0], "Sorivanel v3.30");
  EXPECT_EQ(about->Lines[1], "Free to share") << "the program's own notice comes from the file too";
  EXPECT_EQ(about->Lines[3], "first");
  EXPECT_EQ(about->Lines[4], "second");

  // The help list is emptied; the log link's handler runs after its caption;
  // the page list comes last, in page order, item 0 chosen.
  const LanguageText* help = Find(texts, "ListBoxAideFormatNom", TextKind::Items);
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->Lines.empty());
  // The emptied list gets -1 as its index, where the page list below uses 0.
  EXPECT_EQ(help->Index, -1);
  ASSERT_GE(texts.size(), 3u);
  // The log link's Click entry sits just before the page list, so it follows the caption set
  // earlier.
  EXPECT_EQ(texts[texts.size() - 2], (LanguageText{"LabelOpenAudioScrobblerLog", TextKind::Click, 0, "", {}}));
  EXPECT_EQ(texts.back().Component, "ListBoxPages");
  EXPECT_EQ(texts.back().Index, 0);
  // Titles in notebook order, so Look from Page3 is fifth and About from Page5 last; the others
  // are defaults.
  EXPECT_EQ(texts.back().Lines,
            (std::vector<std::string>{"Settings", "Raccourcis clavier", "Répertoires", "Associations", "Look",
                                      "Nom des chansons", "Connexion", "AudioScrobbler / MSN", "About"}));
}

TEST(LanguageTexts, SecondaryWindows) {
  const LanguageFile none("missing/lang-en.ini");
  const auto tag = ResolveLanguageTexts(LangWindow::TagEditor, none, kProgramVersion);
  // The window's caption has a default of its own for the main menu's key.
  EXPECT_EQ(CaptionOf(tag, ""), "Editeur de méta tags");
  // One key, CheckCom, feeds both tag versions' check boxes; BtnClose, absent from the file, keeps
  // its default.
  const auto tagFile = ResolveLanguageTexts(LangWindow::TagEditor, FileOf("[ID3TAG]\nCheckCom=Notes\n"), "3.30");
  EXPECT_EQ(CaptionOf(tagFile, "CheckComv1"), "Notes");
  EXPECT_EQ(CaptionOf(tagFile, "CheckComv2"), "Notes");
  EXPECT_EQ(CaptionOf(tagFile, "BtnClose"), "Fermer");

  // The equalizer gets a single text, its label, from the main window's SpdBtnEgaliseur key.
  EXPECT_EQ(ResolveLanguageTexts(LangWindow::Equalizer, FileOf("[MAIN]\nSpdBtnEgaliseur=EQ\n"), "3.30"),
            (std::vector<LanguageText>{{"Label1", TextKind::Caption, 0, "EQ", {}}}));
  const auto search = ResolveLanguageTexts(LangWindow::Search, none, kProgramVersion);
  EXPECT_EQ(CaptionOf(search, ""), "Recherche...");
  EXPECT_EQ(CaptionOf(search, "Label1"), "* Activer ces options peut fortement ralentir la recherche !");
  EXPECT_TRUE(ResolveLanguageTexts(LangWindow::All, none, kProgramVersion).empty());
}

// The shipped files: every key the tables name is in both, no file holds a
// key the tables do not know, the French file gives the built-in texts.
class ShippedLanguageFile : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguageFile, HoldsEveryKeyAndNoOther) {
  // The shipped files are found under SV_LANG_FOLDER; each is read raw through IniFile for
  // presence and through LanguageFile for values.
  const std::string path = std::string(SV_LANG_FOLDER) + "/" + GetParam();
  const sv::IniFile ini(path);
  const LanguageFile file(path);
  const bool french = std::string(GetParam()) == "lang-fr.ini";
  // Every key must exist; other languages must give a non-empty value, and French must equal the
  // built-in default, except in the NAME section.
  auto check = [&](const char* section, const char* key, const char* def) {
    EXPECT_TRUE(ini.ValueExists(section, key)) << section << " " << key;
    if (!french) {
      EXPECT_NE(file.Read(section, key, ""), "") << section << " " << key;
    } else if (std::string(section) != "NAME") {
      EXPECT_EQ(file.Read(section, key, "<missing>"), def) << key;
    }
  };
  for (LangWindow window :
       {LangWindow::Main, LangWindow::Options, LangWindow::TagEditor, LangWindow::Equalizer, LangWindow::Search})
    for (const LanguageEntry& entry : LanguageEntries(window))
      if (entry.Section && !(french && std::string(entry.Key) == "MenuEditeurTag" && window == LangWindow::TagEditor))
        check(entry.Section, entry.Key, entry.Default);
  // Keys outside the window tables face the same check.
  for (const LanguageKey& key : OtherLanguageKeys()) check(key.Section, key.Key, key.Default);

  // The reverse direction: each key in each section must be one the tables know, and none may
  // appear twice in a section.
  for (const std::string& section : ini.ReadSections()) {
    std::set<std::string> seen;
    for (const std::string& key : ini.ReadSection(section)) {
      EXPECT_TRUE(IsKnownLanguageKey(section, key)) << section << " " << key;
      EXPECT_TRUE(seen.insert(key).second) << "twice: " << section << " " << key;
    }
  }
  EXPECT_GE(file.AboutLines().size(), 1u);
  // AboutLines stops at the first missing number, so matching the raw count of APROPOS keys shows
  // the numbering has no gap.
  EXPECT_EQ(file.AboutLines().size(), ini.ReadSection("APROPOS").size()) << "a gap in the about lines";
  // A display name other than the file name shows the [name] section is read.
  EXPECT_NE(file.DisplayName(), GetParam());
}

// Runs the checks once for each shipped file.
INSTANTIATE_TEST_SUITE_P(Both, ShippedLanguageFile, ::testing::Values("lang-en.ini", "lang-fr.ini"));

}  // namespace
}  // namespace player
