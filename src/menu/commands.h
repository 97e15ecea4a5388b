#pragma once

namespace quill {

// The three commands the menu dispatches to.
class Commands {
 public:
  virtual ~Commands() = default;
  virtual void OpenCommand() = 0;
  virtual void RunTest() = 0;
  [[noreturn]] virtual void ExitProgram() = 0;
};

}  // namespace quill
