#pragma once

#include <cstdint>

namespace quill {

// What a pull-down item runs when it is chosen.
enum class MenuCommand : std::uint8_t { kNone, kOpen, kTest, kExit };

// The three commands the menu dispatches to.
class Commands {
 public:
  virtual ~Commands() = default;
  virtual void OpenCommand() = 0;
  virtual void RunTest() = 0;
  [[noreturn]] virtual void ExitProgram() = 0;
};

}  // namespace quill
