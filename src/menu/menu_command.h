#pragma once

namespace quill {

// Whom the menu's commands run on: the program, or a test's stand-in. The
// menu only hands it back to the command of the item chosen.
class CommandTarget {
 protected:
  CommandTarget() = default;
  ~CommandTarget() = default;
};

// What a pull-down item runs, on the menu's target; none runs nothing. A
// menu's definition binds each item to its command, so a new command is its
// handler and its item, nothing else.
using MenuCommand = void (*)(CommandTarget& target);

}  // namespace quill
