/*
 * Runs the menu as a loop of two kinds of pass: a bar pass moves the highlight or opens a
 * pull-down, and a pull-down pass moves within it, goes back to the bar or runs a command. Both
 * steer by the last key, which they clear or replace to direct the checks further down. A pending
 * open lets bar passes run without reading a key.
 */
#include "menu/menu.h"

namespace quill {

void Menu::MenuLoop() {
  statusLine_.ShowClock();
  bar_.BuildMenuBar();
  // A run that finished from a pull-down may have left kOpenNow here; the first bar pass would
  // then act on the old Enter instead of reading a key.
  pendingOpen_ = PendingOpen::kNone;
  Step step = Step::kBarPass;
  while (step != Step::kFinish) step = step == Step::kBarPass ? BarPass() : PullDownPass();
  // Esc, Left and Right close the pull-down in their own pass; Enter leaves it drawn while its
  // command runs, so it is closed here, before the bar.
  if (Pressed(key::kEnter)) pullDown_.ClosePullDown();
  bar_.CloseBar();
}

Menu::Step Menu::BarPass() {
  const std::uint8_t itemAttr = screen_.scheme().attrMenuItem;
  const BarItem& item = barItem(currentBarItem);
  const int blanks = LeadingBlanks(item.text);
  screen_.PutRun(item.column, kBarRow, itemAttr, ' ', blanks);
  // Taken from the item current before any move, so a pull-down reached by a move opens one pass
  // later, once this column is its own.
  pullDownColumn_ = item.column + blanks;

  // While passes are pending the key stays what it was: a Left or Right that
  // left a pull-down still has to move the highlight.
  if (pendingOpen_ == PendingOpen::kNone)
    key_ = ReadMenuKey();
  else
    pendingOpen_ = StepDown(pendingOpen_);

  bar_.DrawBarItem(item.text, item.column, false, itemAttr);

  if (Pressed(KeyName::kLeft)) {
    --currentBarItem;
  } else if (Pressed(KeyName::kRight)) {
    ++currentBarItem;
  } else if (std::uint8_t capital = PressedCapital(); capital != 0) {
    if (int match = FindBarItem(capital); match != 0) {
      currentBarItem = match;
      pendingOpen_ = PendingOpen::kOpenNextPass;
      key_.reset();
    }
  }
  if (currentBarItem > barItemCount) currentBarItem = 1;
  if (currentBarItem < 1) currentBarItem = barItemCount;

  const BarItem& current = barItem(currentBarItem);
  bar_.DrawBarItem(current.text, current.column, true, itemAttr);
  // Right in item 1's pull-down, with two or more items: this pass moves to item 2 and drops the
  // key, so the next opens item 2 without moving again.
  if (pendingOpen_ == PendingOpen::kOpenNextPass) key_.reset();

  if (current.subMenu && (Pressed(key::kEnter) || pendingOpen_ == PendingOpen::kOpenNow)) {
    width_ = pullDown_.OpenPullDown(pullDownColumn_, currentBarItem);
    return Step::kPullDownPass;
  }
  if (Pressed(key::kEnter) || Pressed(key::kEsc)) return Step::kFinish;
  return Step::kBarPass;
}

Menu::Step Menu::PullDownPass() {
  key_ = ReadMenuKey();
  pullDown_.DrawPullDownItem(pullDown_.pullDownItem(currentPullDownItem).text, currentPullDownItem, width_,
                             pullDownColumn_, false);

  if (Pressed(KeyName::kDown)) {
    ++currentPullDownItem;
  } else if (Pressed(KeyName::kUp)) {
    --currentPullDownItem;
  } else if (Pressed(KeyName::kLeft) || Pressed(KeyName::kRight)) {
    // The neighbour's pull-down opens from the bar without another key.
    pendingOpen_ = PendingOpen::kMoveThenOpen;
    pullDown_.ClosePullDown();
  } else if (Pressed(key::kEsc)) {
    pullDown_.ClosePullDown();
    currentPullDownItem = 0;
    pendingOpen_ = PendingOpen::kNone;
    // The empty key counts as closed below, so no item is drawn where the pull-down was.
    key_.reset();
  } else if (std::uint8_t capital = PressedCapital(); capital != 0) {
    if (int match = FindPullDownItem(capital); match != 0) {
      currentPullDownItem = match;
      // A hot letter goes on as Enter: its item is highlighted, its command run and the loop
      // finished.
      key_ = Key::Character(key::kEnter);
    }
  }

  const bool closed = Pressed(KeyName::kLeft) || Pressed(KeyName::kRight) || !key_;
  if (!closed) {
    if (currentPullDownItem > pullDownItemCount) currentPullDownItem = 1;
    if (currentPullDownItem < 1) currentPullDownItem = pullDownItemCount;
    pullDown_.DrawPullDownItem(pullDown_.pullDownItem(currentPullDownItem).text, currentPullDownItem, width_,
                               pullDownColumn_, true);
  }

  // The command runs with the bar and the pull-down still drawn.
  if (Pressed(key::kEnter)) {
    if (MenuCommand command = barItem(currentBarItem).subMenu.command(currentPullDownItem)) command(target_);
  }
  statusLine_.RedrawStatusLine();

  // Enter finishes even when the item has no command.
  if (Pressed(key::kEnter)) return Step::kFinish;
  if (closed) return Step::kBarPass;
  return Step::kPullDownPass;
}

Key Menu::ReadMenuKey() {
  const Key k = keyboard_.ReadCommandKey();
  const std::uint8_t c = k.character();
  if (c >= 'a' && c <= 'z') return Key::Character(static_cast<std::uint8_t>(c - 'a' + 'A'));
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
  // Items count from 1, which leaves 0 free for no match.
  return 0;
}

}  // namespace quill
