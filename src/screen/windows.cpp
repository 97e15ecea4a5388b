#include "screen/windows.h"

namespace quill {

bool Windows::Fits(int column, int row, int width, int height) {
  return width >= 2 && height >= 2 && height <= kMaxHeight && column >= 1 && row >= 1 &&
         column + width - 1 <= kColumns && row + height - 1 <= kRows;
}

void Windows::OpenWindow(int column, int row, int width, int height) {
  if (!Fits(column, row, width, height)) return;
  const ColourScheme& s = screen_.scheme;
  auto horizontalRow = [&](int r, std::uint8_t left, std::uint8_t right) {
    screen_.SetWritePos(column, r);
    screen_.SaveCells(saveArea_[r - row], width);
    screen_.currentAttr = s.attrFrame;
    screen_.PutCell(left);
    for (int i = 0; i < width - 2; ++i) screen_.PutCell(frame::kHorizontal);
    screen_.PutCell(right);
  };

  horizontalRow(row, frame::kTopLeft, frame::kTopRight);
  for (int r = row + 1; r <= row + height - 2; ++r) {
    screen_.SetWritePos(column, r);
    screen_.SaveCells(saveArea_[r - row], width);
    screen_.PutCell(frame::kVertical);
    screen_.currentAttr = s.attrText;
    for (int i = 0; i < width - 2; ++i) screen_.PutCell(' ');
    screen_.currentAttr = s.attrFrame;
    screen_.PutCell(frame::kVertical);
  }
  horizontalRow(row + height - 1, frame::kBottomLeft, frame::kBottomRight);
}

void Windows::CloseWindow(int column, int row, int width, int height) {
  if (!Fits(column, row, width, height)) return;
  for (int r = row + height - 1; r >= row; --r) {
    screen_.SetWritePos(column, r);
    screen_.RestoreCells(saveArea_[r - row], width);
  }
}

void Windows::ClearRows(int firstRow, int lastRow) {
  screen_.currentAttr = screen_.scheme.attrText;
  for (int r = firstRow; r <= lastRow; ++r) {
    screen_.SetWritePos(3, r);
    screen_.PutText(blankLine);
  }
}

}  // namespace quill
