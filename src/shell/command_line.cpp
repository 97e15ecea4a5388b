/*
 * Turns the arguments and the mode value into one action with its practice flag. Separate passes
 * over the arguments set the precedence, and the mode is examined only once every argument has
 * been accepted. The unknown text is a view into the caller's strings, so those must outlive the
 * result.
 */
#include "shell/command_line.h"

namespace quill {

// A const at namespace scope is local to its source file by default; the extern declaration in the
// header makes this one visible elsewhere.
const std::string_view kUsageText =
    "Usage: quillmark [--practice]\n"
    "       quillmark --help | --version\n"
    "\n"
    "A multiple-choice vocabulary tester for the terminal. It takes the test\n"
    "files (*.TST) and the score log (QUILL.SCR) from the current folder.\n"
    "\n"
    "  --practice     practice: a wrong answer shows the right one, missed\n"
    "                 questions come back, and no score is recorded\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Environment:\n"
    "  QUILLMARK_MODE           practice (as --practice) or test (the default)\n"
    "  QUILLMARK_SCREEN_READER  1: the hidden cursor rests on what to read\n"
    "  TERM                     the terminal; it must place the cursor (not dumb)\n"
    "  TERMINFO, TERMINFO_DIRS, HOME\n"
    "                           where the terminal's description is looked up\n"
    "  COLORTERM                truecolor or 24bit for the exact PC colours\n"
    "  NO_COLOR                 set and not empty: the monochrome look\n"
    "  ESCDELAY                 milliseconds the Esc key waits (25, at most 50)\n"
    "  QUILLMARK_SPEAKER_WAV    a WAV file to write the tones to\n"
    "  QUILLMARK_ALSA_DEVICE    the ALSA device for the tones (default)\n";

CommandLine ReadCommandLine(std::span<const char* const> arguments, const char* mode) {
  CommandLine line;
  for (std::string_view argument : arguments) {
    if (argument == "-h" || argument == "--help") return {CommandLine::Action::kHelp, false, {}};
  }
  // A pass of its own lets "--bogus -V" give the version instead of an error.
  for (std::string_view argument : arguments) {
    if (argument == "-V" || argument == "--version") return {CommandLine::Action::kVersion, false, {}};
  }
  for (std::string_view argument : arguments) {
    if (argument != "--practice") return {CommandLine::Action::kUnknownArgument, false, argument};
    line.practice = true;
  }
  // A string_view must not be built from a null pointer, so an unset mode becomes empty and counts
  // as test.
  std::string_view modeValue = mode != nullptr ? mode : "";
  // The mode can only add practice: "test" does not undo --practice.
  if (modeValue == "practice") {
    line.practice = true;
  } else if (!modeValue.empty() && modeValue != "test") {
    return {CommandLine::Action::kUnknownMode, false, modeValue};
  }
  return line;
}

}  // namespace quill
