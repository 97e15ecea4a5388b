#include "menu/menu.h"

namespace quill {

void Menu::MenuLoop() {
  statusLine_.ShowClock();
  bar_.BuildMenuBar();
  pendingOpen = 0;
  Step step = Step::kBarPass;
  while (step != Step::kFinish) step = step == Step::kBarPass ? BarPass() : PullDownPass();
  if (key_ == key::kEnter) pullDown_.ClosePullDown(pullDownColumn, width_);
  bar_.CloseBar();
}

Menu::Step Menu::BarPass() {
  const BarItem& item = barItem(currentBarItem);
  const int blanks = LeadingBlanks(item.text);
  screen_.SetWritePos(item.column, kBarRow);
  screen_.currentAttr = screen_.scheme.attrMenuItem;
  for (int i = 0; i < blanks; ++i) screen_.PutCell(' ');
  pullDownColumn = item.column + blanks;

  // While passes are pending the key stays what it was: a Left or Right that
  // left a pull-down still has to move the highlight.
  if (pendingOpen == 0)
    key_ = ReadMenuKey();
  else
    --pendingOpen;

  screen_.SetWritePos(item.column, kBarRow);
  screen_.currentAttr = screen_.scheme.attrMenuItem;
  bar_.DrawBarItem(item.text, false);

  switch (key_) {
    case key::kLeft: --currentBarItem; break;
    case key::kRight: ++currentBarItem; break;
    default:
      if (IsCapital(key_)) {
        if (int match = FindBarItem(key_); match != 0) {
          currentBarItem = match;
          pendingOpen = 2;
          key_ = kNoKey;
        }
      }
      break;
  }
  if (currentBarItem > barItemCount) currentBarItem = 1;
  if (currentBarItem < 1) currentBarItem = barItemCount;

  const BarItem& current = barItem(currentBarItem);
  screen_.SetWritePos(current.column, kBarRow);
  screen_.currentAttr = screen_.scheme.attrMenuItem;
  bar_.DrawBarItem(current.text, true);
  if (pendingOpen == 2) key_ = kNoKey;

  if (current.subMenu && (key_ == key::kEnter || pendingOpen == 1)) {
    width_ = pullDown_.OpenPullDown(pullDownColumn, currentBarItem);
    return Step::kPullDownPass;
  }
  if (key_ == key::kEnter || key_ == key::kEsc) return Step::kFinish;
  return Step::kBarPass;
}

Menu::Step Menu::PullDownPass() {
  key_ = ReadMenuKey();
  pullDown_.DrawPullDownItem(pullDown_.pullDownItem(currentPullDownItem).text, currentPullDownItem, width_,
                             pullDownColumn, false);

  switch (key_) {
    case key::kDown: ++currentPullDownItem; break;
    case key::kUp: --currentPullDownItem; break;
    case key::kLeft:
    case key::kRight:
      // The neighbour's pull-down opens from the bar without another key.
      pendingOpen = 3;
      pullDown_.ClosePullDown(pullDownColumn, width_);
      break;
    case key::kEsc:
      pullDown_.ClosePullDown(pullDownColumn, width_);
      currentPullDownItem = 0;
      pendingOpen = 0;
      key_ = kNoKey;
      break;
    default:
      if (IsCapital(key_)) {
        if (int match = FindPullDownItem(key_); match != 0) {
          currentPullDownItem = match;
          key_ = key::kEnter;
        }
      }
      break;
  }

  const bool closed = key_ == key::kLeft || key_ == key::kRight || key_ == kNoKey;
  if (!closed) {
    if (currentPullDownItem > pullDownItemCount) currentPullDownItem = 1;
    if (currentPullDownItem < 1) currentPullDownItem = pullDownItemCount;
    pullDown_.DrawPullDownItem(pullDown_.pullDownItem(currentPullDownItem).text, currentPullDownItem, width_,
                               pullDownColumn, true);
  }

  // The command runs with the bar and the pull-down still drawn.
  if (key_ == key::kEnter) RunCommand(currentBarItem, currentPullDownItem);
  statusLine_.RedrawStatusLine();

  if (key_ == key::kEnter) return Step::kFinish;
  if (closed) return Step::kBarPass;
  return Step::kPullDownPass;
}

int Menu::ReadMenuKey() {
  int k = keyboard_.ReadCommandKey();
  if (k >= 'a' && k <= 'z') k = k - 'a' + 'A';
  return k;
}

// The lower-numbered item wins when two share a hot letter.
int Menu::FindBarItem(int hotLetter) const {
  for (int n = 1; n <= barItemCount; ++n)
    if (barItem(n).hotLetter == hotLetter) return n;
  return 0;
}

int Menu::FindPullDownItem(int hotLetter) {
  for (int n = 1; n <= pullDownItemCount; ++n)
    if (pullDown_.pullDownItem(n).hotLetter == hotLetter) return n;
  return 0;
}

void Menu::RunCommand(int barItemNumber, int pullDownItemNumber) {
  // Each pull-down of the program has one item; any other pair runs nothing.
  if (pullDownItemNumber != 1) return;
  switch (barItemNumber) {
    case 1: commands_.OpenCommand(); break;
    case 2: commands_.RunTest(); break;
    case 3: commands_.ExitProgram();
    default: break;
  }
}

}  // namespace quill
