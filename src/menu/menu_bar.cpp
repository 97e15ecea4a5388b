#include "menu/menu_bar.h"

#include <cassert>

#include "screen/colour_scheme.h"

namespace quill {

void MenuBar::BuildMenuBar() {
  state_.currentBarItem = 1;
  state_.currentPullDownItem = 0;
  state_.pullDownItemCount = 0;
  state_.savedMenuCursor = screen_.GetCursorShape();
  screen_.SetCursorShape(kHiddenCursor);
  state_.barItemCount = LayOutBar(kFirstBarColumn);
  // The frame's right end is known only once the items are laid out.
  DrawBarFrame();
  AttachSubmenus();
}

int MenuBar::LayOutBar(int firstColumn) {
  assert(BarListWithinLimits(lists_.bar));
  screen_.SetWritePos(firstColumn, kBarRow);
  screen_.currentAttr = screen_.scheme.attrMenuFrame;
  int column = firstColumn;
  int n = 0;
  MenuText text = lists_.bar.first();
  // The first text is taken as it stands: a list holds at least one. Texts
  // beyond the table's last entry are left off.
  do {
    ++n;
    BarItem& item = state_.barItem(n);
    item.column = column;
    item.text = text;
    item.hotLetter = HotLetter(text);
    DrawBarItem(text, n == 1);
    column += text.length();
    text = text.Next();
  } while (!text.IsEnd() && n < kMaxMenuItems);
  state_.barRightEnd = column + 1;
  screen_.currentAttr = screen_.scheme.attrMenuFrame;
  screen_.PutCell(' ');
  return n;
}

void MenuBar::DrawBarFrame() {
  const int c = state_.menuOrigin.column;
  const int r = state_.menuOrigin.row;
  const int inner = state_.barRightEnd - 1 - c;  // columns c + 1 to barRightEnd - 1
  screen_.currentAttr = screen_.scheme.attrMenuFrame;

  screen_.SetWritePos(c, r + 1);
  screen_.PutCell(frame::kTopLeft);
  for (int i = 0; i < inner; ++i) screen_.PutCell(frame::kHorizontal);
  screen_.PutCell(frame::kTopRight);

  screen_.SetWritePos(c, r + 2);
  screen_.PutCell(frame::kVertical);
  screen_.SetWritePos(state_.barRightEnd, r + 2);
  screen_.PutCell(frame::kVertical);

  screen_.SetWritePos(c, r + 3);
  screen_.PutCell(frame::kBottomLeft);
  for (int i = 0; i < inner; ++i) screen_.PutCell(frame::kHorizontal);
  screen_.PutCell(frame::kBottomRight);
}

void MenuBar::AttachSubmenus() {
  // By item number, not by text.
  for (int n = 1; n <= state_.barItemCount; ++n)
    state_.barItem(n).subMenu = n <= MenuLists::kAttachedPullDowns ? lists_.pullDowns[n - 1] : MenuList();
}

void MenuBar::DrawBarItem(MenuText text, bool highlighted) {
  bool switched = false;
  for (int i = 1; i <= text.length(); ++i) {
    if (highlighted && !switched && text.at(i) != ' ') {
      screen_.currentAttr = screen_.scheme.attrMenuHot;
      switched = true;
    }
    screen_.PutCell(text.at(i));
  }
  if (switched) screen_.currentAttr = screen_.scheme.attrMenuItem;
}

void MenuBar::CloseBar() {
  screen_.currentAttr = screen_.scheme.attrMenuFrame;
  screen_.SetWritePos(kFirstBarColumn, kBarRow);
  for (int column = kFirstBarColumn; column < state_.barRightEnd; ++column) screen_.PutCell(' ');
  for (int n = 1; n <= state_.barItemCount; ++n) {
    const BarItem& item = state_.barItem(n);
    screen_.SetWritePos(item.column, kBarRow);
    screen_.PutText(item.text.view());
  }
  screen_.SetCursorShape(state_.savedMenuCursor);
}

}  // namespace quill
