/*
 * Opens a framed box over the page and puts the covered cells back when it closes. Both calls
 * share one save area and the same geometry check, so a refused window neither draws nor restores.
 */
#include "screen/windows.h"

namespace quill {

namespace {
constexpr int kBlankColumn = 3;
constexpr int kBlankWidth = 74;
}  // namespace

// Two cells each way are the least that hold both borders, and they keep the inner width, width -
// 2, from going negative.
bool Windows::Fits(int column, int row, int width, int height) {
  return width >= 2 && height >= 2 && width <= kSaveRowCells && height <= kMaxHeight && column >= 1 &&
         row >= 1 && column + width - 1 <= kColumns && row + height - 1 <= kRows;
}

void Windows::OpenWindow(int column, int row, int width, int height) {
  if (!Fits(column, row, width, height)) return;
  // The cells are saved before the frame is drawn, or closing would bring back the frame itself.
  screen_.Save(column, row, width, height, saveArea_);
  const ColourScheme& s = screen_.scheme();
  const int right = column + width - 1;
  auto horizontalRow = [&](int r, std::uint8_t leftCorner, std::uint8_t rightCorner) {
    screen_.PutCell(column, r, s.attrFrame, leftCorner);
    screen_.PutRun(column + 1, r, s.attrFrame, frame::kHorizontal, width - 2);
    screen_.PutCell(right, r, s.attrFrame, rightCorner);
  };

  horizontalRow(row, frame::kTopLeft, frame::kTopRight);
  // For the title window, row 3 and height 8, the interior is rows 4 to 9.
  for (int r = row + 1; r <= row + height - 2; ++r) {
    screen_.PutCell(column, r, s.attrFrame, frame::kVertical);
    screen_.PutRun(column + 1, r, s.attrText, ' ', width - 2);
    screen_.PutCell(right, r, s.attrFrame, frame::kVertical);
  }
  horizontalRow(row + height - 1, frame::kBottomLeft, frame::kBottomRight);
}

void Windows::CloseWindow(int column, int row, int width, int height) {
  if (!Fits(column, row, width, height)) return;
  screen_.Restore(saveArea_);
}

void Windows::ClearRows(int firstRow, int lastRow) {
  for (int r = firstRow; r <= lastRow; ++r)
    screen_.PutRun(kBlankColumn, r, screen_.scheme().attrText, ' ', kBlankWidth);
}

}  // namespace quill
