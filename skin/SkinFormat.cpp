/*
 * Builds a Skin from a skin.ini by taking each field's default and letting the stored key, when
 * usable, override it. Colours are taken as raw 32-bit values. Integers go through UsableNumber
 * and fall back to their default clamped into range. Control positions start from the design-size
 * table, are shifted by the legacy BouttonsLeft/Width/Top keys, and are then overridden by each
 * control's own keys. Fonts are read through FontReader, which adds the USERFONT layer only for
 * the player.
 */
#include "skin/SkinFormat.h"

#include <algorithm>

#include "base/IniFile.h"
#include "base/Numbers.h"
#include "skin/SkinColours.h"

namespace sv::skin {

namespace {

// One row per control. kControls is indexed by the ControlId value, so its rows must stay in the
// enum's order.
struct ControlDefaults {
  const char* prefix;
  int left;       // added to dl
  bool rightShift;  // also shifted by dw (the right-hand trio)
  int top;        // added to dt
  int width;      // added to dw; bars only
  // Default for the control's -AnchorLeft key. It is false for Prev, Play and Next, which are tied
  // to the right edge.
  bool anchorLeft;
  // Only bars read the -Width and -AnchorRight keys.
  bool bar;
};

// Positions at the design size 300 x 380, moved by the legacy block keys.
constexpr ControlDefaults kControls[kControlCount] = {
    {"BtnEgaliseur", 8, false, 349, 0, true, false},  {"BtnOptions", 8, false, 361, 0, true, false},
    {"BtnRep", 18, false, 349, 0, true, false},       {"BtnListe", 56, false, 349, 0, true, false},
    {"LabelTemps", 91, false, 360, 0, true, false},   {"BarPos", 94, false, 350, 119, true, true},
    {"BarVol", 147, false, 362, 66, true, true},      {"BtnPrev", 216, true, 349, 0, false, false},
    {"BtnPlay", 241, true, 349, 0, false, false},     {"BtnNext", 266, true, 349, 0, false, false},
};

// Indexed by the ButtonPicture value, so the order must match that enum. kButtonFiles below runs
// parallel to it.
constexpr const char* kButtonKeys[kButtonPictureCount] = {"PlayBmpFile",  "PauseBmpFile", "NextBmpFile",
                                                          "PrevBmpFile",  "RepBmpFile",   "ListeBmpFile",
                                                          "EqualizerBmpFile", "OptionsBmpFile"};
constexpr const char* kButtonFiles[kButtonPictureCount] = {
    "..\\default\\img_play.bmp", "..\\default\\img_pause.bmp", "..\\default\\img_next.bmp",
    "..\\default\\img_prec.bmp", "..\\default\\img_rep.bmp",   "..\\default\\img_liste.bmp",
    "..\\default\\img_E.bmp",    "..\\default\\img_O.bmp"};

// The default goes through int32 and the result back to uint32, keeping all 32 bits, so a system
// colour with the high bit set survives the round trip.
ColourValue Colour(const IniFile& ini, const char* section, const char* key, ColourValue def) {
  return static_cast<ColourValue>(ini.ReadInteger(section, key, static_cast<std::int32_t>(def)));
}

// For example, BouttonsTop 20000 gives dt 19655, clamped to 16384, plus 349 = 16733 as the
// default. With no usable key, that default is clamped again to 16384.
int Integer(const IniFile& ini, const char* section, const std::string& key, int def, int low, int high) {
  // A default shifted by the legacy block keys may itself lie outside.
  return UsableNumber(ini.ReadString(section, key, ""), low, high).value_or(std::clamp(def, low, high));
}

// Accepts -1 through kMaxSize. An absent or unusable key leaves the optional empty.
std::optional<int> Split(const IniFile& ini, const char* section, const char* key) {
  return UsableNumber(ini.ReadString(section, key, ""), -1, kMaxSize);
}

// Shared by the FOND and INFOBULLE sections. The defaults come from Background's member
// initialisers.
Background ReadBackground(const IniFile& ini, const char* section) {
  Background back;
  back.BitmapFile = ini.ReadString(section, "Backgroundbmpfile", back.BitmapFile);
  back.TransparentActivate = ini.ReadBool(section, "TransparentActivate", false);
  back.TransparentColor = Colour(ini, section, "TransparentColor", back.TransparentColor);
  back.DuplicateW = Split(ini, section, "DuplicateW");
  back.DuplicateH = Split(ini, section, "DuplicateH");
  return back;
}

// One font value: USERFONT (player only) over FONT over the given default.
struct FontReader {
  const IniFile& ini;
  bool user;
  // FONT's value, or def, becomes the default for the USERFONT read, so USERFONT wins only for the
  // player and only when present.
  std::string Name(const char* key, const std::string& def) const {
    const std::string font = ini.ReadString("FONT", key, def);
    return user ? ini.ReadString("USERFONT", key, font) : font;
  }
  // For example, FONT PoliceSize 200 with no USERFONT key: sane(200, 8) gives 8, and USERFONT is
  // then read with default 8.
  int Size(const char* key, int def) const {
    // Each layer's unreadable or absurd value falls back to the layer below.
    auto sane = [](std::int32_t v, int d) { return v >= kMinFontSize && v <= kMaxFontSize ? v : d; };
    const int font = sane(ini.ReadInteger("FONT", key, def), def);
    return user ? sane(ini.ReadInteger("USERFONT", key, font), font) : font;
  }
  bool Flag(const char* key, bool def) const {
    const bool font = ini.ReadBool("FONT", key, def);
    return user ? ini.ReadBool("USERFONT", key, font) : font;
  }
};

}  // namespace

// Bounds are inclusive. Text that ParseInt32 rejects reads as nothing, just like an out-of-range
// value.
std::optional<int> UsableNumber(std::string_view text, int low, int high) {
  const auto value = ParseInt32(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return *value;
}

// The id indexes the table without a range check, so it must be one of the enum's values.
const char* ControlPrefix(ControlId id) { return kControls[static_cast<int>(id)].prefix; }
bool IsBar(ControlId id) { return kControls[static_cast<int>(id)].bar; }
const char* ButtonPictureKey(ButtonPicture picture) { return kButtonKeys[static_cast<int>(picture)]; }

Skin DefaultSkin(Program program) { return ReadSkin(IniFile("skin.ini", ""), program); }

Skin ReadSkin(const IniFile& ini, Program program) {
  Skin skin;
  // The editor gets a placeholder name to fill in. The player keeps it empty and shows the
  // folder's name.
  skin.SkinName = ini.ReadString("FOND", "SkinName", program == Program::Editor ? "Enter a skin name" : "");
  skin.Back = ReadBackground(ini, "FOND");

  skin.ColorBackGround = Colour(ini, "COLOR", "ColorBackGround", skin.ColorBackGround);
  skin.ClFondRep = Colour(ini, "COLOR", "ClFondRep", skin.ClFondRep);
  skin.ClTexteRep = Colour(ini, "COLOR", "ClTexteRep", skin.ClTexteRep);
  skin.ClSurvolRep = Colour(ini, "COLOR", "ClSurvolRep", skin.ClSurvolRep);
  skin.ClFondListe = Colour(ini, "COLOR", "ClFondListe", skin.ClFondListe);
  skin.ClTexteListe = Colour(ini, "COLOR", "ClTexteListe", skin.ClTexteListe);
  skin.ClPlayingListe = Colour(ini, "COLOR", "ClPlayingListe", skin.ClPlayingListe);
  skin.ClSelectedListe = Colour(ini, "COLOR", "ClSelectedListe", skin.ClSelectedListe);
  skin.ColorTimeText = Colour(ini, "COLOR", "ColorTimeText", skin.ColorTimeText);
  skin.ColorFondProgress = Colour(ini, "COLOR", "ColorFondProgress", skin.ColorFondProgress);
  skin.ColorFondVolume = Colour(ini, "COLOR", "ColorFondVolume", skin.ColorFondVolume);
  skin.ColorProgress = Colour(ini, "COLOR", "ColorProgress", skin.ColorProgress);
  skin.ColorVolume = Colour(ini, "COLOR", "ColorVolume", skin.ColorVolume);

  // The window must be at least 1 pixel, while the lists may be 0.
  skin.FormWidth = Integer(ini, "POSITION", "FormWidth", 300, 1, kMaxSize);
  skin.FormHeight = Integer(ini, "POSITION", "FormHeight", 380, 1, kMaxSize);
  skin.ListsLeft = Integer(ini, "POSITION", "ListsLeft", 5, -kMaxPosition, kMaxPosition);
  skin.ListsTop = Integer(ini, "POSITION", "ListsTop", 5, -kMaxPosition, kMaxPosition);
  skin.ListsWidth = Integer(ini, "POSITION", "ListsWidth", 290, 0, kMaxSize);
  skin.ListsHeight = Integer(ini, "POSITION", "ListsHeight", 340, 0, kMaxSize);

  // Offsets from the legacy block's design values. For example, BouttonsLeft 15 and BouttonsWidth
  // 310 give dl 10 and dw 20, so BtnPlay defaults to 10 + 241 + 20 = 271 and BarPos's width to 119
  // + 20 = 139.
  const int dl = ini.ReadInteger("POSITION", "BouttonsLeft", 5) - 5;
  const int dw = ini.ReadInteger("POSITION", "BouttonsWidth", 290) - 290;
  const int dt = ini.ReadInteger("POSITION", "BouttonsTop", 345) - 345;
  // Becomes, inverted, every control's AnchorTop default.
  const bool anchorBottom = ini.ReadBool("POSITION", "BouttonsAnchorBottom", true);
  for (int i = 0; i < kControlCount; ++i) {
    const ControlDefaults& d = kControls[i];
    const std::string prefix = d.prefix;
    ControlPlace& place = skin.Controls[static_cast<std::size_t>(i)];
    // The shifts come from unchecked legacy keys: clamp before adding.
    const int left = std::clamp(dl, -kMaxPosition, kMaxPosition) + d.left +
                     (d.rightShift ? std::clamp(dw, -kMaxPosition, kMaxPosition) : 0);
    place.Left = Integer(ini, "POSITION", prefix + "-Left", left, -kMaxPosition, kMaxPosition);
    place.Top = Integer(ini, "POSITION", prefix + "-Top", std::clamp(dt, -kMaxPosition, kMaxPosition) + d.top,
                        -kMaxPosition, kMaxPosition);
    // Non-bars keep Width 0 and AnchorRight true from ControlPlace's initialisers.
    if (d.bar) {
      // A dw that shrinks a bar below zero clamps its default to 0. For example, BarVol with dw
      // -100 gives 66 - 100 = -34, which becomes 0.
      place.Width = Integer(ini, "POSITION", prefix + "-Width", std::clamp(dw + d.width, 0, kMaxSize), 0, kMaxSize);
      place.AnchorRight = ini.ReadBool("POSITION", prefix + "-AnchorRight", true);
    }
    place.AnchorTop = ini.ReadBool("POSITION", prefix + "-AnchorTop", !anchorBottom);
    place.AnchorLeft = ini.ReadBool("POSITION", prefix + "-AnchorLeft", d.anchorLeft);
  }

  // The USERFONT layer applies only when reading for the player.
  const FontReader fonts{ini, program == Program::Player};
  skin.Font.Name = fonts.Name("PoliceName", "Tahoma");
  skin.Font.Size = fonts.Size("PoliceSize", 8);
  skin.Font.Bold = fonts.Flag("PoliceBold", true);
  skin.Font.Italic = fonts.Flag("PoliceItalic", false);
  // Each balloon key defaults to the resolved main font, so an unset balloon value follows
  // USERFONT too.
  skin.BalloonFont.Name = fonts.Name("BalloonPoliceName", skin.Font.Name);
  skin.BalloonFont.Size = fonts.Size("BalloonPoliceSize", skin.Font.Size);
  skin.BalloonFont.Bold = fonts.Flag("BalloonPoliceBold", skin.Font.Bold);
  skin.BalloonFont.Italic = fonts.Flag("BalloonPoliceItalic", skin.Font.Italic);

  for (int i = 0; i < kButtonPictureCount; ++i)
    skin.Buttons[static_cast<std::size_t>(i)] = ini.ReadString("BUTTON", kButtonKeys[i], kButtonFiles[i]);

  BubbleSkin& bubble = skin.Bubble;
  bubble.Back = ReadBackground(ini, "INFOBULLE");
  bubble.ColorBackGround = Colour(ini, "INFOBULLE", "ColorBackGround", bubble.ColorBackGround);
  bubble.ColorText = Colour(ini, "INFOBULLE", "ColorText", bubble.ColorText);
  // Margins lie in 0..kMaxMargin, and a bad value reads as 5.
  bubble.TextLeftDistance = Integer(ini, "INFOBULLE", "TextLeftDistance", 5, 0, kMaxMargin);
  bubble.TextTopDistance = Integer(ini, "INFOBULLE", "TextTopDistance", 5, 0, kMaxMargin);
  bubble.TextRightDistance = Integer(ini, "INFOBULLE", "TextRightDistance", 5, 0, kMaxMargin);
  bubble.TextBottomDistance = Integer(ini, "INFOBULLE", "TextBottomDistance", 5, 0, kMaxMargin);
  return skin;
}

}  // namespace sv::skin
