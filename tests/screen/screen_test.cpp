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

TEST_F(ScreenTest, WritePositionIsTheCellsByteOffset) {
  struct Case {
    int column, row, offset;
  };
  for (Case c :
       {Case{1, 1, 0}, Case{12, 4, 502}, Case{14, 25, 3866}, Case{37, 25, 3912}, Case{80, 25, 3998}}) {
    screen.SetWritePos(c.column, c.row);
    EXPECT_EQ(screen.writePos(), c.offset) << c.column << "," << c.row;
  }
}

TEST_F(ScreenTest, PutTextWritesCharacterThenAttributeAndAdvances) {
  screen.SetWritePos(1, 1);
  screen.PutText("AB", 0x1F);
  const TextPage& page = platform.Page();
  EXPECT_EQ(page[0], 0x41);
  EXPECT_EQ(page[1], 0x1F);
  EXPECT_EQ(page[2], 0x42);
  EXPECT_EQ(page[3], 0x1F);
  EXPECT_EQ(screen.writePos(), 4);

  screen.PutText("", 0x1F);
  EXPECT_EQ(screen.writePos(), 4);

  screen.PutAt(79, 2, 0x4E, "CDE");
  EXPECT_EQ(platform.Text(2, 79, 80), "CD");
  EXPECT_EQ(platform.CharAt(1, 3), 'E');
  EXPECT_EQ(platform.AttrAt(1, 3), 0x4E);
  EXPECT_EQ(screen.writePos(), CellOffset(2, 3));
}

TEST_F(ScreenTest, CellsRunOnIntoTheNextRowAndControlCodesAreGlyphs) {
  screen.SetWritePos(80, 3);
  screen.PutCell(7, 0x07);
  screen.PutCell(13, 0x07);
  EXPECT_EQ(platform.CharAt(80, 3), 7);
  EXPECT_EQ(platform.CharAt(1, 4), 13);
}

TEST_F(ScreenTest, WritesPastThePageAreDropped) {
  TextPage before = platform.Page();
  screen.SetWritePos(80, 25);
  screen.PutText("xyz", 0x07);  // the last cell, then two outside the page
  screen.SetWritePos(1, 0);
  screen.PutCell('q', 0x07);
  EXPECT_EQ(platform.CharAt(80, 25), 'x');
  before[3998] = 'x';
  before[3999] = 0x07;
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(ScreenTest, SavedCellsComeBackExactlyAndTheWritePositionStays) {
  screen.SetWritePos(5, 10);
  for (int i = 0; i < 10; ++i)
    screen.PutCell(static_cast<std::uint8_t>('a' + i), static_cast<std::uint8_t>(0x10 + i));
  std::array<std::uint8_t, 20> saved{};
  screen.SetWritePos(5, 10);
  screen.SaveCells(saved, 10);
  EXPECT_EQ(screen.writePos(), CellOffset(5, 10));
  TextPage before = platform.Page();
  screen.PutText("##########", 0x70);
  screen.SetWritePos(5, 10);
  screen.RestoreCells(saved, 10);
  EXPECT_EQ(screen.writePos(), CellOffset(5, 10));
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(ScreenTest, ClearScreenBlanksInTheClearAttributeAndHomesTheCursor) {
  platform.SetStartAttribute(0x9E);  // blink and a yellow on blue: the clear attribute drops both
  screen.StartConsole();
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
  std::uint16_t shape = screen.GetCursorShape();
  screen.SetCursorShape(kHiddenCursor);
  EXPECT_TRUE(CursorHidden(platform.CursorShape()));
  screen.SetCursorShape(shape);
  EXPECT_EQ(platform.CursorShape(), shape);
}

}  // namespace
}  // namespace quill
