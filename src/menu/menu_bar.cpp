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
    DrawBarItem(text, column, n == 1, n == 1 ? s.attrMenuFrame : s.attrMenuItem);
    column += text.length();
    text = text.Next();
  } while (!text.IsEnd() && n < kMaxMenuItems);
  state_.barRightEnd = column + 1;
  screen_.PutCell(column, kBarRow, s.attrMenuFrame, ' ');
  return n;
}

void MenuBar::DrawBarFrame() {
  const int c = state_.menuOrigin.column;
  const int r = state_.menuOrigin.row;
  const int inner = state_.barRightEnd - 1 - c;  // columns c + 1 to barRightEnd - 1
  const std::uint8_t attr = screen_.scheme().attrMenuFrame;

  const int right = c + inner + 1;  // the column after the inner ones

  screen_.PutCell(c, r + 1, attr, frame::kTopLeft);
  screen_.PutRun(c + 1, r + 1, attr, frame::kHorizontal, inner);
  screen_.PutCell(right, r + 1, attr, frame::kTopRight);

  screen_.PutCell(c, r + 2, attr, frame::kVertical);
  screen_.PutCell(state_.barRightEnd, r + 2, attr, frame::kVertical);

  screen_.PutCell(c, r + 3, attr, frame::kBottomLeft);
  screen_.PutRun(c + 1, r + 3, attr, frame::kHorizontal, inner);
  screen_.PutCell(right, r + 3, attr, frame::kBottomRight);
}

void MenuBar::AttachSubmenus() {
  // By item number, not by text.
  for (int n = 1; n <= state_.barItemCount; ++n)
    state_.barItem(n).subMenu = n <= MenuLists::kAttachedPullDowns ? lists_.pullDowns[n - 1] : PullDownMenu();
}

void MenuBar::DrawBarItem(MenuText text, int column, bool highlighted, std::uint8_t attr) {
  bool switched = false;
  for (int i = 1; i <= text.length(); ++i) {
    const int at = column + i - 1;
    if (highlighted && !switched && text.at(i) != ' ') {
      attr = screen_.scheme().attrMenuHot;
      switched = true;
      screen_.SetFocus(at, kBarRow);
    }
    screen_.PutCell(at, kBarRow, attr, text.at(i));
  }
}

void MenuBar::CloseBar() {
  const std::uint8_t attr = screen_.scheme().attrMenuFrame;
  screen_.PutRun(kFirstBarColumn, kBarRow, attr, ' ', state_.barRightEnd - kFirstBarColumn);
  for (int n = 1; n <= state_.barItemCount; ++n) {
    const BarItem& item = state_.barItem(n);
    screen_.PutAt(item.column, kBarRow, attr, item.text.view());
  }
  screen_.SetCursorShape(state_.savedMenuCursor);
}

}  // namespace quill
