/*
 * Opens, closes and clears windows over a patterned page and compares the page with a copy taken
 * earlier. Opening saves the cells underneath and draws the frame and interior; closing with the
 * same geometry puts the saved cells back. Sizes at both extremes are tried, from windows that are
 * all frame to ones too large to be saved.
 */
#include "screen/windows.h"

#include <gtest/gtest.h>

#include "platform/scripted_platform.h"

namespace quill {
namespace {

class WindowsTest : public ::testing::Test {
 protected:
  WindowsTest() {
    // A page where every cell differs, so a restore is checked everywhere.
    TextPage& page = platform.Page();
    // Neighbouring bytes within a row differ by 7, and i / 160 shifts the pattern by one more on
    // each row of 160 bytes.
    for (int i = 0; i < kPageBytes; ++i) page[i] = static_cast<std::uint8_t>(i * 7 + i / 160);
  }
  ScriptedPlatform platform;
  Screen screen{platform, platform};
  Windows windows{screen};
};

TEST_F(WindowsTest, OpenDrawsTheFrameAndInteriorInTheSchemeRoles) {
  windows.OpenWindow(1, 5, 78, 15);
  // A failed ASSERT_EQ returns from this lambda only, so the other rows are still checked.
  auto expectRow = [&](int row, std::uint8_t left, std::uint8_t fill, std::uint8_t right,
                       std::uint8_t fillAttr) {
    EXPECT_EQ(platform.CharAt(1, row), left) << row;
    EXPECT_EQ(platform.AttrAt(1, row), 0x0B) << row;
    for (int c = 2; c <= 77; ++c) {
      ASSERT_EQ(platform.CharAt(c, row), fill) << c << "," << row;
      ASSERT_EQ(platform.AttrAt(c, row), fillAttr) << c << "," << row;
    }
    EXPECT_EQ(platform.CharAt(78, row), right) << row;
    EXPECT_EQ(platform.AttrAt(78, row), 0x0B) << row;
  };
  // 15 rows from row 5 end at row 19, and 78 columns from column 1 end at column 78.
  expectRow(5, 201, 205, 187, 0x0B);
  for (int row = 6; row <= 18; ++row) expectRow(row, 186, ' ', 186, 0x0F);
  expectRow(19, 200, 205, 188, 0x0B);
}

TEST_F(WindowsTest, CloseBringsBackEveryCellAndTouchesNothingElse) {
  TextPage before = platform.Page();
  windows.OpenWindow(1, 5, 78, 15);
  // Text drawn inside the window must vanish with it.
  screen.PutAt(3, 9, 0x4F, "drawn inside");
  windows.CloseWindow(1, 5, 78, 15);
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(WindowsTest, SmallestWindowsHaveNoBarsOrInterior) {
  // Two columns hold just the corners and sides; the window of two rows below holds just its top
  // and bottom bars.
  windows.OpenWindow(10, 10, 2, 3);
  EXPECT_EQ(platform.Text(10, 10, 11), "\xC9\xBB");
  EXPECT_EQ(platform.Text(11, 10, 11), "\xBA\xBA");
  EXPECT_EQ(platform.Text(12, 10, 11), "\xC8\xBC");
  windows.CloseWindow(10, 10, 2, 3);

  TextPage before = platform.Page();
  windows.OpenWindow(20, 2, 5, 2);
  EXPECT_EQ(platform.Text(2, 20, 24), "\xC9\xCD\xCD\xCD\xBB");
  EXPECT_EQ(platform.Text(3, 20, 24), "\xC8\xCD\xCD\xCD\xBC");
  windows.CloseWindow(20, 2, 5, 2);
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(WindowsTest, GeometryBeyondThePageOrSaveAreaIsIgnored) {
  TextPage before = platform.Page();
  // Its right edge would be 70 + 20 - 1 = 89, past column 80.
  windows.OpenWindow(70, 5, 20, 5);  // leaves the page on the right
  // This one and the 80-column one would fit the page, but their cells could not be saved for
  // closing, so nothing is drawn.
  windows.OpenWindow(1, 1, 10, 22);  // taller than the save area
  windows.CloseWindow(1, 1, 10, 22);
  windows.OpenWindow(1, 1, 80, 5);  // wider than it
  windows.CloseWindow(1, 1, 80, 5);
  EXPECT_EQ(platform.Page(), before);
}

TEST_F(WindowsTest, ClearRowsBlanksColumns3To76) {
  TextPage before = platform.Page();
  windows.ClearRows(8, 15);
  for (int row = 1; row <= kRows; ++row)
    for (int c = 1; c <= kColumns; ++c) {
      int at = CellOffset(c, row);
      if (row >= 8 && row <= 15 && c >= 3 && c <= 76) {
        ASSERT_EQ(platform.CharAt(c, row), ' ');
        ASSERT_EQ(platform.AttrAt(c, row), 0x0F);
      } else {
        ASSERT_EQ(platform.Page()[at], before[at]);
        ASSERT_EQ(platform.Page()[at + 1], before[at + 1]);
      }
    }

  TextPage cleared = platform.Page();
  // A first row below the last one clears nothing.
  windows.ClearRows(15, 8);
  EXPECT_EQ(platform.Page(), cleared);
}

}  // namespace
}  // namespace quill
