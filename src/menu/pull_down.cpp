/*
 * Draws a box of items over the screen and later puts the covered cells back. Opening saves those
 * cells before drawing and records the item count in the shared menu state, which closing reads to
 * tell whether a box is open. There is one save area, so an open box must be closed before another
 * is opened.
 */
#include "menu/pull_down.h"

#include <algorithm>
#include <cassert>

#include "screen/colour_scheme.h"

namespace quill {

int PullDown::OpenPullDown(int& column, int barItemNumber) {
  const MenuList list = state_.barItem(barItemNumber).subMenu;
  assert(list && PullDownListWithinLimits(list, state_.barRightEnd));
  const int width = list.first().length();
  // A box that would pass the bar's right border ends on it instead.
  if (column + width > state_.barRightEnd) column = state_.barRightEnd - width;

  // The cells the box covers, its top on the bar's bottom border, are kept
  // before anything of it is drawn.
  const int left = column - 1;
  // A text at column 14 of width 6 fills columns 14 to 19, so the borders stand on 13 and 20.
  const int right = column + width;
  const int n = std::clamp(CountTexts(list), 1, kMaxMenuItems);  // as LayOutPullDown draws them
  screen_.Save(left, kBarBottomRow, width + 2, n + 2, saveArea_);

  const std::uint8_t frameAttr = screen_.scheme().attrMenuFrame;
  screen_.PutCell(left, kBarBottomRow, frameAttr, left == 1 ? frame::kTeeRight : frame::kTeeDown);
  screen_.PutCell(right, kBarBottomRow, frameAttr,
                  right == state_.barRightEnd ? frame::kCross : frame::kTeeDown);

  LayOutPullDown(list, column, width);
  state_.pullDownItemCount = n;

  const int bottom = n + kBarBottomRow + 1;
  screen_.PutCell(left, bottom, frameAttr, frame::kBottomLeft);
  screen_.PutRun(column, bottom, frameAttr, frame::kHorizontal, width);
  screen_.PutCell(right, bottom, frameAttr, frame::kBottomRight);

  state_.currentPullDownItem = 1;
  return width;
}

// The list must not be empty: its first text is drawn before the end is tested. Entries past the
// returned count keep an earlier box's items.
int PullDown::LayOutPullDown(MenuList list, int column, int width) {
  const std::uint8_t frameAttr = screen_.scheme().attrMenuFrame;
  int k = 0;
  MenuText text = list.first();
  do {
    ++k;
    const int row = k + kBarBottomRow;
    screen_.PutCell(column - 1, row, frameAttr, frame::kVertical);
    PullDownItem& item = pullDownItem(k);
    item.text = text;
    item.hotLetter = HotLetter(text);
    DrawPullDownItem(text, k, width, column, k == 1);
    screen_.PutCell(column + width, row, frameAttr, frame::kVertical);
    text = text.Next();
  } while (!text.IsEnd() && k < kMaxMenuItems);
  return k;
}

void PullDown::DrawPullDownItem(MenuText text, int itemNumber, int width, int column, bool highlighted) {
  const std::uint8_t attr = highlighted ? screen_.scheme().attrMenuHot : screen_.scheme().attrMenuItem;
  const int row = itemNumber + kBarBottomRow;
  screen_.PutAt(column, row, attr, text.view());
  if (text.length() < width) screen_.PutRun(column + text.length(), row, attr, ' ', width - text.length());
  // For "  Open" as item 1 at column 2, the focus lands on the O, at column 4 of row 5.
  if (highlighted) screen_.SetFocus(column + LeadingBlanks(text), itemNumber + kBarBottomRow);
}

void PullDown::ClosePullDown() {
  // Zeroing the count afterwards makes a repeated close do nothing, rather than put back stale
  // cells.
  if (state_.pullDownItemCount != 0) screen_.Restore(saveArea_);
  state_.pullDownItemCount = 0;
}

}  // namespace quill
