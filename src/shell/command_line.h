#pragma once

#include <span>
#include <string_view>

namespace quill {

// What the command line and QUILLMARK_MODE ask the program to do.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUnknownArgument, kUnknownMode };
  Action action = Action::kRun;
  // Practice: the test run teaches instead of grading.
  bool practice = false;
  // The argument or the mode that was not understood.
  std::string_view unknown;
};

// Reads the arguments after the program's name and the value of
// QUILLMARK_MODE (null where unset). Help and version win over everything
// else, then an unknown argument, then an unknown mode.
CommandLine ReadCommandLine(std::span<const char* const> arguments, const char* mode);

// The --help text, every environment variable the program reads included.
extern const std::string_view kUsageText;

}  // namespace quill
