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

  const std::uint8_t frameAttr = screen_.scheme().attrMenuFrame;
  screen_.SetWritePos(column - 1, kBarBottomRow);
  screen_.SaveCells(pullDownSaveArea[0], width + 2);
  screen_.PutCell(column - 1 == 1 ? frame::kTeeRight : frame::kTeeDown, frameAttr);
  screen_.SetWritePos(column + width, kBarBottomRow);
  screen_.PutCell(column + width == state_.barRightEnd ? frame::kCross : frame::kTeeDown, frameAttr);

  const int n = LayOutPullDown(list, column, width);
  state_.pullDownItemCount = n;

  screen_.SetWritePos(column - 1, n + kBarBottomRow + 1);
  screen_.SaveCells(pullDownSaveArea[n + 1], width + 2);
  screen_.PutCell(frame::kBottomLeft, frameAttr);
  screen_.PutRun(frame::kHorizontal, width, frameAttr);
  screen_.PutCell(frame::kBottomRight, frameAttr);

  state_.currentPullDownItem = 1;
  return width;
}

int PullDown::LayOutPullDown(MenuList list, int column, int width) {
  const std::uint8_t frameAttr = screen_.scheme().attrMenuFrame;
  int k = 0;
  MenuText text = list.first();
  // Each row is saved just before anything is drawn on it, so the save area
  // holds the screen as it was before the pull-down opened.
  do {
    ++k;
    screen_.SetWritePos(column - 1, k + kBarBottomRow);
    screen_.SaveCells(pullDownSaveArea[k], width + 2);
    screen_.PutCell(frame::kVertical, frameAttr);
    PullDownItem& item = pullDownItem(k);
    item.text = text;
    item.hotLetter = HotLetter(text);
    DrawPullDownItem(text, k, width, column, k == 1);
    screen_.PutCell(frame::kVertical, frameAttr);
    text = text.Next();
  } while (!text.IsEnd() && k < kMaxMenuItems);
  return k;
}

void PullDown::DrawPullDownItem(MenuText text, int itemNumber, int width, int column, bool highlighted) {
  const std::uint8_t attr = highlighted ? screen_.scheme().attrMenuHot : screen_.scheme().attrMenuItem;
  screen_.PutAt(column, itemNumber + kBarBottomRow, attr, text.view());
  if (text.length() < width) screen_.PutRun(' ', width - text.length(), attr);
  if (highlighted) screen_.SetFocus(column + LeadingBlanks(text), itemNumber + kBarBottomRow);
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
