#include "menu/pull_down.h"

#include <cassert>

#include "screen/colour_scheme.h"

namespace quill {

int PullDown::OpenPullDown(int& column, int barItemNumber) {
  const MenuList list = state_.barItem(barItemNumber).subMenu;
  assert(list && PullDownListWithinLimits(list, state_.barRightEnd));
  const int width = list.first().length();
  // A box that would pass the bar's right border ends on it instead.
  if (column + width > state_.barRightEnd) column = state_.barRightEnd - width;

  screen_.SetWritePos(column - 1, kBarBottomRow);
  screen_.SaveCells(pullDownSaveArea[0], width + 2);
  screen_.currentAttr = screen_.scheme.attrMenuFrame;
  screen_.PutCell(column - 1 == 1 ? frame::kTeeRight : frame::kTeeDown);
  screen_.SetWritePos(column + width, kBarBottomRow);
  screen_.PutCell(column + width == state_.barRightEnd ? frame::kCross : frame::kTeeDown);

  const int n = LayOutPullDown(list, column, width);
  state_.pullDownItemCount = n;

  screen_.SetWritePos(column - 1, n + kBarBottomRow + 1);
  screen_.SaveCells(pullDownSaveArea[n + 1], width + 2);
  screen_.currentAttr = screen_.scheme.attrMenuFrame;
  screen_.PutCell(frame::kBottomLeft);
  for (int i = 0; i < width; ++i) screen_.PutCell(frame::kHorizontal);
  screen_.PutCell(frame::kBottomRight);

  state_.currentPullDownItem = 1;
  return width;
}

int PullDown::LayOutPullDown(MenuList list, int column, int width) {
  int k = 0;
  MenuText text = list.first();
  // Each row is saved just before anything is drawn on it, so the save area
  // holds the screen as it was before the pull-down opened.
  do {
    ++k;
    screen_.SetWritePos(column - 1, k + kBarBottomRow);
    screen_.SaveCells(pullDownSaveArea[k], width + 2);
    screen_.PutCell(frame::kVertical);
    PullDownItem& item = pullDownItem(k);
    item.text = text;
    item.hotLetter = HotLetter(text);
    DrawPullDownItem(text, k, width, column, k == 1);
    screen_.currentAttr = screen_.scheme.attrMenuFrame;
    screen_.PutCell(frame::kVertical);
    text = text.Next();
  } while (!text.IsEnd() && k < kMaxMenuItems);
  return k;
}

void PullDown::DrawPullDownItem(MenuText text, int itemNumber, int width, int column, bool highlighted) {
  screen_.SetWritePos(column, itemNumber + kBarBottomRow);
  screen_.currentAttr = highlighted ? screen_.scheme.attrMenuHot : screen_.scheme.attrMenuItem;
  screen_.PutText(text.view());
  for (int i = text.length(); i < width; ++i) screen_.PutCell(' ');
  if (highlighted) screen_.currentAttr = screen_.scheme.attrMenuItem;
}

void PullDown::ClosePullDown(int column, int width) {
  if (state_.pullDownItemCount != 0) {
    for (int i = 0; i <= state_.pullDownItemCount + 1; ++i) {
      screen_.SetWritePos(column - 1, kBarBottomRow + i);
      screen_.RestoreCells(pullDownSaveArea[i], width + 2);
    }
  }
  state_.pullDownItemCount = 0;
}

}  // namespace quill
