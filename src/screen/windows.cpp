#include "screen/windows.h"

namespace quill {

namespace {
constexpr int kBlankColumn = 3;
constexpr int kBlankWidth = 74;
}  // namespace

bool Windows::Fits(int column, int row, int width, int height) {
  return width >= 2 && height >= 2 && height <= kMaxHeight && column >= 1 && row >= 1 &&
         column + width - 1 <= kColumns && row + height - 1 <= kRows;
}

void Windows::OpenWindow(int column, int row, int width, int height) {
  if (!Fits(column, row, width, height)) return;
  const ColourScheme& s = screen_.scheme();
  auto horizontalRow = [&](int r, std::uint8_t left, std::uint8_t right) {
    screen_.SetWritePos(column, r);
    screen_.SaveCells(saveArea_[r - row], width);
    screen_.PutCell(left, s.attrFrame);
    screen_.PutRun(frame::kHorizontal, width - 2, s.attrFrame);
    screen_.PutCell(right, s.attrFrame);
  };

  horizontalRow(row, frame::kTopLeft, frame::kTopRight);
  for (int r = row + 1; r <= row + height - 2; ++r) {
    screen_.SetWritePos(column, r);
    screen_.SaveCells(saveArea_[r - row], width);
    screen_.PutCell(frame::kVertical, s.attrFrame);
    screen_.PutRun(' ', width - 2, s.attrText);
    screen_.PutCell(frame::kVertical, s.attrFrame);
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
  for (int r = firstRow; r <= lastRow; ++r) {
    screen_.SetWritePos(kBlankColumn, r);
    screen_.PutRun(' ', kBlankWidth, screen_.scheme().attrText);
  }
}

}  // namespace quill
