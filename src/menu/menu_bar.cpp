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
  const ColourScheme& s = screen_.scheme();
  screen_.SetWritePos(firstColumn, kBarRow);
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
    // The first item's leading blanks stay in the frame's attribute, like
    // the cell after the last item; the others' are in the item attribute.
    DrawBarItem(text, n == 1, n == 1 ? s.attrMenuFrame : s.attrMenuItem);
    column += text.length();
    text = text.Next();
  } while (!text.IsEnd() && n < kMaxMenuItems);
  state_.barRightEnd = column + 1;
  screen_.PutCell(' ', s.attrMenuFrame);
  return n;
}

void MenuBar::DrawBarFrame() {
  const int c = state_.menuOrigin.column;
  const int r = state_.menuOrigin.row;
  const int inner = state_.barRightEnd - 1 - c;  // columns c + 1 to barRightEnd - 1
  const std::uint8_t attr = screen_.scheme().attrMenuFrame;

  screen_.SetWritePos(c, r + 1);
  screen_.PutCell(frame::kTopLeft, attr);
  screen_.PutRun(frame::kHorizontal, inner, attr);
  screen_.PutCell(frame::kTopRight, attr);

  screen_.SetWritePos(c, r + 2);
  screen_.PutCell(frame::kVertical, attr);
  screen_.SetWritePos(state_.barRightEnd, r + 2);
  screen_.PutCell(frame::kVertical, attr);

  screen_.SetWritePos(c, r + 3);
  screen_.PutCell(frame::kBottomLeft, attr);
  screen_.PutRun(frame::kHorizontal, inner, attr);
  screen_.PutCell(frame::kBottomRight, attr);
}

void MenuBar::AttachSubmenus() {
  // By item number, not by text.
  for (int n = 1; n <= state_.barItemCount; ++n)
    state_.barItem(n).subMenu = n <= MenuLists::kAttachedPullDowns ? lists_.pullDowns[n - 1] : PullDownMenu();
}

void MenuBar::DrawBarItem(MenuText text, bool highlighted, std::uint8_t attr) {
  bool switched = false;
  for (int i = 1; i <= text.length(); ++i) {
    if (highlighted && !switched && text.at(i) != ' ') {
      attr = screen_.scheme().attrMenuHot;
      switched = true;
      screen_.SetFocusHere();
    }
    screen_.PutCell(text.at(i), attr);
  }
}

void MenuBar::CloseBar() {
  const std::uint8_t attr = screen_.scheme().attrMenuFrame;
  screen_.SetWritePos(kFirstBarColumn, kBarRow);
  screen_.PutRun(' ', state_.barRightEnd - kFirstBarColumn, attr);
  for (int n = 1; n <= state_.barItemCount; ++n) {
    const BarItem& item = state_.barItem(n);
    screen_.PutAt(item.column, kBarRow, attr, item.text.view());
  }
  screen_.SetCursorShape(state_.savedMenuCursor);
}

}  // namespace quill
