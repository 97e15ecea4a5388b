/*
 * Writes cells, texts and runs through the screen and compares them with the bytes of the scripted
 * platform's page. Positions count from column 1 and row 1, and a cell takes two bytes. The tests
 * go from single cells to the page's edges, then to saving and restoring a block, clearing the
 * page and the cursor's shape.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include "platform/scripted_platform.h"

namespace quill {
namespace {

class ScreenTest : public ::testing::Test {
 protected:
  ScriptedPlatform platform;
  Screen screen{platform, platform};
};

TEST_F(ScreenTest, ACellIsItsCharacterThenItsAttributeAtItsByteOffset) {
  struct Case {
    // The offset is ((row - 1) * 80 + column - 1) * 2, so column 12 of row 4 is (240 + 11) * 2 =
    // 502.
    int column, row, offset;
  };
  // Changes with each case, so a cell cannot pass on the code written for an earlier one.
  std::uint8_t code = 'a';
  for (Case c :
       {Case{1, 1, 0}, Case{12, 4, 502}, Case{14, 25, 3866}, Case{37, 25, 3912}, Case{80, 25, 3998}}) {
    screen.PutCell(c.column, c.row, 0x1F, code);
    EXPECT_EQ(platform.Page()[c.offset], code) << c.column << "," << c.row;
    EXPECT_EQ(platform.Page()[c.offset + 1], 0x1F) << c.column << "," << c.row;
    ++code;
  }
}

TEST_F(ScreenTest, TextsAndRunsGoOnIntoTheNextRowAndControlCodesAreGlyphs) {
  screen.PutAt(79, 2, 0x4E, "CDE");
  EXPECT_EQ(platform.Text(2, 79, 80), "CD");
  EXPECT_EQ(platform.CharAt(1, 3), 'E');
  EXPECT_EQ(platform.AttrAt(1, 3), 0x4E);

  // The second cell of the run falls on column 1 of row 4.
  screen.PutRun(80, 3, 0x07, 7, 2);
  screen.PutCell(2, 4, 0x07, 13);
  EXPECT_EQ(platform.CharAt(80, 3), 7);
  EXPECT_EQ(platform.CharAt(1, 4), 7);
  EXPECT_EQ(platform.CharAt(2, 4), 13);

  TextPage before = platform.Page();
  screen.PutAt(5, 5, 0x07, "");
  screen.PutRun(5, 5, 0x07, 'x', 0);
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(ScreenTest, WritesPastThePageAreDropped) {
  TextPage before = platform.Page();
  screen.PutAt(80, 25, 0x07, "xyz");  // the last cell, then two outside the page
  // Row 0 would give offset -160, in front of the page.
  screen.PutCell(1, 0, 0x07, 'q');
  screen.PutRun(79, 25, 0x07, 'r', 0);
  EXPECT_EQ(platform.CharAt(80, 25), 'x');
  before[3998] = 'x';
  before[3999] = 0x07;
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(ScreenTest, SavedCellsComeBackWhereTheyWereAndStayKept) {
  for (int i = 0; i < 10; ++i)
    screen.PutCell(5 + i, 10, static_cast<std::uint8_t>(0x10 + i), static_cast<std::uint8_t>('a' + i));
  // Room for 12 columns by 3 rows; the block of 10 by 3 saved below is narrower, so its rows do
  // not fill the width.
  SavedCells<12, 3> saved;
  EXPECT_TRUE(saved.empty());
  screen.Save(5, 9, 10, 3, saved);
  EXPECT_FALSE(saved.empty());
  TextPage before = platform.Page();
  // Whole rows are overwritten, so a restore that strayed outside columns 5 to 14 would show as
  // missing # signs.
  for (int row = 9; row <= 11; ++row) screen.PutRun(1, row, 0x70, '#', 80);
  screen.Restore(saved);
  for (int row = 9; row <= 11; ++row) {
    EXPECT_EQ(platform.Text(row, 1, 4), "####");
    EXPECT_EQ(platform.Text(row, 15, 80), std::string(66, '#'));
    for (int column = 5; column <= 14; ++column) {
      ASSERT_EQ(platform.CharAt(column, row), before[CellOffset(column, row)]) << column << "," << row;
      ASSERT_EQ(platform.AttrAt(column, row), before[CellOffset(column, row) + 1]) << column << "," << row;
    }
  }
  // A second restore puts the same cells back again.
  screen.PutRun(5, 10, 0x70, '#', 10);
  screen.Restore(saved);
  EXPECT_EQ(platform.Text(10, 5, 14), "abcdefghij");

  // More than the value holds keeps nothing, and restores nothing.
  screen.Save(1, 1, 13, 3, saved);
  // The failed save also dropped the block kept before; otherwise the next restore would draw old
  // cells.
  EXPECT_TRUE(saved.empty());
  before = platform.Page();
  screen.Restore(saved);
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(ScreenTest, ClearScreenBlanksInTheClearAttributeAndHomesTheCursor) {
  platform.SetStartAttribute(0x9E);  // blink and a yellow on blue: the clear attribute drops both
  screen.StartConsole();
  // 0x9E without the blink bit 0x80 is 0x1E; the clear attribute keeps only the low four bits,
  // 0x0E.
  EXPECT_EQ(screen.normalAttr(), 0x1E);
  platform.PlaceCursor({40, 12});
  screen.ClearScreen();
  for (int row = 1; row <= kRows; ++row)
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(platform.CharAt(column, row), ' ');
      ASSERT_EQ(platform.AttrAt(column, row), 0x0E);
    }
  EXPECT_EQ(platform.CursorPosition(), (CursorPos{1, 1}));
}

TEST_F(ScreenTest, CursorShapeRoundTrips) {
  // Read before hiding, since the shape to put back is whatever the platform started with.
  std::uint16_t shape = screen.GetCursorShape();
  screen.SetCursorShape(kHiddenCursor);
  EXPECT_TRUE(CursorHidden(platform.CursorShape()));
  screen.SetCursorShape(shape);
  EXPECT_EQ(platform.CursorShape(), shape);
}

}  // namespace
}  // namespace quill
