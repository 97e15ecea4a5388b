/*
 * Runs the name picker on a scripted platform with keys typed beforehand, then reads the names,
 * colours and cursor back from the screen's cells. A drive gives 0 once the picker has returned
 * and kStillWaiting when it wants a key that was not typed, which leaves the window up to be
 * looked at. Where the same start must be seen with other keys, a test builds a second, fresh set
 * of parts. The tests of a finished pick compare the whole page with the one from before.
 */
#include "quiz/file/file_picker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/joined.h"
#include "support/program_parts.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::ScriptedParts;

class FilePickerTest : public ::testing::Test {
 protected:
  FilePickerTest() { p.StartUp(); }
  int Pick() {
    return p.Drive([&] { chosen = picker.PickTestFile(); });
  }
  // The listed name at a grid place, 12 cells.
  std::string Listed(int column, int row) const { return p.platform.Text(row, column, column + 11); }

  ScriptedParts p;
  FilePicker& picker = p.parts.picker;
  ScriptedPlatform& platform = p.platform;
  const ColourScheme& scheme = p.parts.screen.scheme();
  // Assigned only when PickTestFile returns; a drive that stops waiting leaves the earlier value.
  std::optional<CountedString<8>> chosen;
};

TEST_F(FilePickerTest, ListsTheTestFilesAsStoredAndAsksForABaseName) {
  // Three of these are listed. The others fall out by extension, by a base longer than eight
  // characters, and by the hyphen, as "odd-one" is short enough.
  for (const char* name : {"b.tst", "A.TST", "Verbs12.Tst", "notes.txt", "TOOLONGNAME.TST", "odd-one.TST"})
    p.folder.Write(name, "");
  std::filesystem::create_directory(p.folder.PathOf("DIR.TST"));
  EXPECT_EQ(Pick(), ScriptedParts::kStillWaiting);

  EXPECT_EQ(platform.CharAt(3, 10), 201);  // window 3,10 to 74,24
  EXPECT_EQ(platform.CharAt(74, 24), 188);
  EXPECT_EQ(platform.Text(11, 5, 29), "Vocabulary files on disk:");
  EXPECT_EQ(platform.AttrAt(5, 11), scheme.attrEmphasis);
  // Places start 14 columns apart, and the order disregards case: by plain byte values
  // "Verbs12.Tst" would come before "b.tst".
  EXPECT_EQ(Listed(5, 13), "A.TST       ");
  EXPECT_EQ(Listed(19, 13), "b.tst       ");
  EXPECT_EQ(Listed(33, 13), "Verbs12.Tst ");
  EXPECT_EQ(Listed(47, 13), std::string(12, ' '));
  EXPECT_EQ(platform.AttrAt(5, 13), scheme.attrText);
  // Column 44 is the last cell of the third place, 33 + 11, and only padding after the 11
  // characters of the name.
  EXPECT_EQ(platform.AttrAt(44, 13), scheme.attrText);
  EXPECT_EQ(platform.Text(14, 4, 73), std::string(70, ' '));
  EXPECT_EQ(platform.Text(16, 8, 17), "          ");  // no "No entries"

  EXPECT_EQ(platform.Text(23, 6, 36), "Name of file to open or create:");
  EXPECT_EQ(platform.AttrAt(6, 23), scheme.attrText);
  // The input field is columns 38 to 45, the eight cells of a base name.
  EXPECT_EQ(platform.AttrAt(38, 23), scheme.attrEmphasis);
  EXPECT_EQ(platform.AttrAt(45, 23), scheme.attrEmphasis);
  EXPECT_EQ(platform.CursorPosition(), (CursorPos{38, 23}));

  // Typed in lower case, kept in capitals, and only given back: the test
  // state's names wait for a load that succeeds (the picker is given no
  // test state to write).
  ScriptedParts q;
  q.StartUp();
  // Taken before the pick, so that equality afterwards means that everything under the window was
  // put back.
  TextPage before = q.platform.Page();
  q.platform.Type("abc\r");
  std::optional<CountedString<8>> name;
  ASSERT_EQ(q.Drive([&] { name = q.parts.picker.PickTestFile(); }), 0);
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, "ABC");
  EXPECT_EQ(q.platform.Page(), before);  // the window is closed
}

TEST_F(FilePickerTest, NoTestFileShowsNoEntries) {
  p.folder.Write("OTHER.DAT", "");
  EXPECT_EQ(Pick(), ScriptedParts::kStillWaiting);
  EXPECT_EQ(platform.Text(16, 8, 17), "No entries");
  EXPECT_EQ(platform.AttrAt(8, 16), scheme.attrEmphasis);
  EXPECT_EQ(platform.Text(13, 4, 73), std::string(70, ' '));
  EXPECT_EQ(platform.Text(23, 6, 36), "Name of file to open or create:");
}

TEST_F(FilePickerTest, NoNameGivenLeavesNothingChosen) {
  for (std::string_view keys : {"\r", "ab\x1b"}) {
    // A name set beforehand shows that the pick itself clears it, by Enter on an empty field or by
    // Esc after some letters.
    chosen = CountedString<8>("EARLIER");
    TextPage before = platform.Page();
    platform.Type(keys);
    EXPECT_EQ(Pick(), 0);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(platform.Page(), before);
  }
}

TEST_F(FilePickerTest, FiftyNamesToAPageWithAPauseBetweenPages) {
  // The number is padded to two digits so that the order by name is also the order by number.
  auto name = [](int i) { return testing::Joined({"N", i < 10 ? "0" : "", std::to_string(i), ".TST"}); };
  for (int i = 1; i <= 51; ++i) p.folder.Write(name(i), "");
  EXPECT_EQ(Pick(), ScriptedParts::kStillWaiting);  // at the page pause
  const int columns[] = {5, 19, 33, 47, 61};
  for (int i = 1; i <= 50; ++i) {
    // Five names to a row: the 6th starts row 14 at column 5, and the 50th is at row 22, column
    // 61.
    int row = 13 + (i - 1) / 5;
    ASSERT_EQ(Listed(columns[(i - 1) % 5], row), name(i) + "     ") << i;
  }
  EXPECT_EQ(platform.Text(23, 5, 29), "Press any key to continue");
  EXPECT_EQ(platform.AttrAt(5, 23), scheme.attrEmphasis);

  // After one key, even an extended one, the second page.
  ScriptedParts q;
  q.StartUp();
  for (int i = 1; i <= 51; ++i) q.folder.Write(name(i), "");
  q.platform.Extended(0x3B);
  EXPECT_EQ(q.Drive([&] { q.parts.picker.PickTestFile(); }), ScriptedParts::kStillWaiting);
  EXPECT_EQ(q.platform.Text(13, 5, 16), name(51) + "     ");
  EXPECT_EQ(q.platform.Text(13, 17, 72), std::string(56, ' '));
  // The first page filled rows 13 to 22, so blank rows here show that its names were cleared away.
  for (int row = 12; row <= 22; ++row) {
    if (row != 13) {
      ASSERT_EQ(q.platform.Text(row, 5, 72), std::string(68, ' ')) << row;
    }
    ASSERT_EQ(q.platform.AttrAt(72, row), scheme.attrText);
  }
  EXPECT_EQ(q.platform.Text(23, 6, 36), "Name of file to open or create:");
  // The cursor at the field's first cell shows that no part of the extended key was taken as a
  // letter of the name.
  EXPECT_EQ(q.platform.CursorPosition(), (CursorPos{38, 23}));
}

}  // namespace
}  // namespace quill
