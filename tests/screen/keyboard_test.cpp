/*
 * Feeds raw key codes to the keyboard through a scripted platform and checks the commands, edited
 * texts, page cells and cursor that come out. Key codes are tried one at a time first, then whole
 * edits run from a table of cases, each on a fresh fixture. The last tests need no platform: they
 * check the padding of texts and the two character sets that decide which typed characters a field
 * accepts.
 */
#include "screen/keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/scripted_platform.h"
#include "support/pc_codes.h"

namespace quill {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
  Screen screen{platform, platform};
  // Built last, because it takes references to the two members above it.
  Keyboard keyboard{platform, screen};
};

TEST_F(KeyboardTest, CommandKeysOfExtendedAndOrdinaryKeys) {
  struct Case {
    std::string codes;
    Key command;
  };
  // An extended key is a zero byte and a scan code, so those strings give their length; without it
  // the leading zero would end them at once.
  const Case cases[] = {
      {std::string("\0\x48", 2), Key::Named(KeyName::kUp)},
      {std::string("\0\x4B", 2), Key::Named(KeyName::kLeft)},
      {std::string("\0\x4D", 2), Key::Named(KeyName::kRight)},
      {std::string("\0\x50", 2), Key::Named(KeyName::kDown)},
      {std::string("\0\x53", 2), Key::Named(KeyName::kDelete)},
      {std::string("\0\x3B", 2), Key::Named(KeyName::kF1)},
      {"\r", Key::Character(13)},
      {"\x1b", Key::Character(27)},
      {"`", Key::Character(96)},
      {"a", Key::Character('a')},
      // The control keys that stand in for the arrows, and a typed 127 for Del.
      {"\x05", Key::Named(KeyName::kUp)},
      {"\x13", Key::Named(KeyName::kLeft)},
      {"\x04", Key::Named(KeyName::kRight)},
      {"\x18", Key::Named(KeyName::kDown)},
      {"\x7f", Key::Named(KeyName::kDelete)},
      {std::string("\0", 1), Key::FromScanCode(0)},
  };
  for (const Case& c : cases) {
    platform.Type(c.codes);
    EXPECT_EQ(keyboard.ReadCommandKey(), c.command) << testing::PrintToString(c.codes);
    // Shows that both bytes of an extended key were taken, so no scan code is left to be read as a
    // character by the next case.
    EXPECT_EQ(platform.KeysLeft(), 0u);
  }
  EXPECT_EQ(Key::FromScanCode(0).name(), KeyName::kOther);
}

// One edit: the field's settings, the keys typed and the text expected back. A result of "\x1b"
// means that the edit was cancelled.
struct EditCase {
  const char* name;
  std::string preset;
  int maxLength;
  bool upperCase;
  bool fileName;  // the file-name set, else the name set
  // For example "abc", two Lefts, backspace, X, two Rights and Y: the backspace removes a, X goes
  // in before bc and Y after it, giving "XbcY".
  std::string keys;
  std::string result;
};

// Shown by its name in the test list and in failures.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

std::string Ext(char scan) { return std::string("\0", 1) + scan; }
const std::string kLeft = Ext(0x4B), kRight = Ext(0x4D), kUp = Ext(0x48), kDel = Ext(0x53), kF1 = Ext(0x3B);

class EditFieldTest : public KeyboardTest, public ::testing::WithParamInterface<EditCase> {};

// The cursor starts behind the preset, and an accepted character as the first key replaces the
// preset. Left as the first key keeps it, so Left and x turn "abc" into "abxc". A refused first
// key keeps it too: after "{" the x is added, giving "abcx". A preset that already fills the field
// refuses the x before it can replace anything.
TEST_P(EditFieldTest, GivesTheEditedText) {
  const EditCase& c = GetParam();
  platform.Type(c.keys);
  std::optional<EditText> result = keyboard.EditField(
      12, 12, c.maxLength, 0x4F, c.fileName ? kFileNameChars : kNameChars, EditText(c.preset), c.upperCase);
  // Esc gives no value, which is kept apart from the empty text that Enter gives on an empty
  // field.
  EXPECT_EQ(result ? std::string(result->view()) : "\x1b", c.result);
}

// The backquote inserts seven characters, even into a full field of 8, which becomes 15 long. With
// 66 a's and ten more characters, ten Lefts put the cursor at position 67; the marker fills 67 to
// 73, and only "bcd" of the tail fits within 76. At position 68 the key does nothing, although 67
// + 7 would be just 74: the cursor's position decides, not the room left.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditFieldTest,
    ::testing::Values(
        EditCase{"TypedThenEnter", "", 40, false, false, "Ann Lee\r", "Ann Lee"},
        EditCase{"EnterOnEmpty", "", 40, false, false, "\r", ""},
        EditCase{"EscAfterTyping", "", 40, false, false, "abc\x1b", "\x1b"},
        EditCase{"ExtendedKeysDoNothing", "", 40, false, false, "ab" + kUp + Ext(0x50) + kF1 + "c\r", "abc"},
        EditCase{"NinthCharacterRefused", "", 8, true, true, "abcdefghi\r", "ABCDEFGH"},
        EditCase{"UpperCaseFileName", "", 8, true, true, "abc\r", "ABC"},
        EditCase{"SpaceAndDotRefused", "", 8, true, true, "a .b\r", "AB"},
        EditCase{"FirstKeyReplacesPreset", "abc", 40, false, false, "x\r", "x"},
        EditCase{"LeftFirstKeepsPreset", "abc", 40, false, false, kLeft + "x\r", "abxc"},
        EditCase{"EnterKeepsPreset", "abc", 40, false, false, "\r", "abc"},
        EditCase{"FullPresetCannotBeReplaced", "abcdefgh", 8, false, true, "x\r", "abcdefgh"},
        EditCase{"CtrlKeysMoveAndDelete", "", 40, false, false, "abc\x13\x13\x08X\x04\x04Y\r", "XbcY"},
        EditCase{"DelAndTyped127Delete", "", 40, false, false, "abc" + kLeft + kLeft + kDel + "\x7f\r", "a"},
        EditCase{"EdgesDoNothing", "", 40, false, false, "ab" + kRight + kDel + kLeft + kLeft + "\x08\x13Z\r",
                 "Zab"},
        EditCase{"RefusedFirstKeyKeepsPreset", "abc", 40, false, false, "{x\r", "abcx"},
        EditCase{"GapMarkerIgnoresSetAndLength", "ABCDEFGH", 8, true, true, "`\r", "ABCDEFGH___?___"},
        EditCase{"GapMarkerAt67", std::string(66, 'a') + "bcdefghijk", 76, false, false,
                 kLeft + kLeft + kLeft + kLeft + kLeft + kLeft + kLeft + kLeft + kLeft + kLeft + "`\r",
                 std::string(66, 'a') + "___?___bcd"},
        EditCase{"GapMarkerAt68DoesNothing", std::string(67, 'a'), 76, false, false, "`\r",
                 std::string(67, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, FieldIsRedrawnToItsWidthWithTheCursorAtTheInsertionPoint) {
  platform.SetCursorShape(0x0607);
  // Has to come while the shape is still 0x0607, since the field shows the kept shape and not the
  // hidden one set next.
  keyboard.KeepStartupCursor();
  platform.SetCursorShape(kHiddenCursor);
  platform.PlaceCursor({70, 3});
  platform.Type("abcd\x08\x08");
  // No Enter is typed, so the keys run out inside the edit and the exception leaves the field on
  // the page as it was last drawn.
  EXPECT_THROW(keyboard.EditField(12, 12, 5, 0x4F, kNameChars, {}, false), ScriptExhausted);
  // Two backspaces leave "ab", and blanks up to the width of 5 wipe the erased c and d. The cursor
  // then stands at 12 + 2 = 14.
  EXPECT_EQ(platform.Text(12, 12, 16), "ab   ");
  EXPECT_EQ(platform.AttrAt(16, 12), 0x4F);
  EXPECT_EQ(platform.CursorPosition(), (CursorPos{14, 12}));
  EXPECT_EQ(platform.CursorShape(), 0x0607);
}

TEST_F(KeyboardTest, CursorIsRestoredOnReturn) {
  platform.SetCursorShape(kHiddenCursor);
  platform.PlaceCursor({70, 3});
  platform.Type("hi\r");
  keyboard.EditField(12, 12, 40, 0x4F, kNameChars, {}, false);
  EXPECT_EQ(platform.CursorShape(), kHiddenCursor);
  EXPECT_EQ(platform.CursorPosition(), (CursorPos{70, 3}));
}

TEST(PadRight, ExtendsToTheLengthAndNoFurther) {
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  // A text longer than the asked length is not cut to it.
  EXPECT_EQ(PadRight("abcdefghij", 5), "abcdefghij");
  EXPECT_EQ(PadRight("", 74), std::string(74, ' '));
  EXPECT_EQ(PadRight(std::string(80, 'x'), 76).length(), 76u);
}

TEST(CharSets, NameAndFileNameMembers) {
  // The counter is an int because an 8-bit one would wrap to 0 after 255 and never end the loop.
  for (int c = 0; c < 256; ++c) {
    auto code = static_cast<std::uint8_t>(c);
    bool accented = (c >= 128 && c <= 154) || (c >= 160 && c <= 165);
    // The plain range ends at 122, the letter z, so "{" at 123 is refused.
    EXPECT_EQ(kNameChars.Contains(code), (c >= 32 && c <= 122) || accented) << c;
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    EXPECT_EQ(kFileNameChars.Contains(code), alnum) << c;
  }
}

}  // namespace
}  // namespace quill
