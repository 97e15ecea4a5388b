/*
 * Checks how the arguments and the mode variable turn into an action, then checks that the help
 * text and the manual page keep up with the program's sources. The second check scans the source
 * tree for names of environment variables and looks each one up in both texts. It reads files
 * under QUILL_SOURCE_DIR, so the source tree must be there when the test runs.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace quill {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ArgumentsAndModeVariable) {
  struct Case {
    std::vector<const char*> arguments;
    // Null stands for an unset variable; an empty one gives the same result.
    const char* mode;
    Action action;
    bool practice;
    std::string_view unknown;
  };
  // Help wins over an unknown argument before it and over a bad mode. A bad mode is reported even
  // when --practice is given, and practice stays false unless the action is to run. Case counts:
  // -V asks for the version, -v is unknown.
  const std::vector<Case> cases = {
      {{}, nullptr, Action::kRun, false, ""},
      {{"--practice"}, nullptr, Action::kRun, true, ""},
      {{}, "practice", Action::kRun, true, ""},
      {{}, "test", Action::kRun, false, ""},
      {{}, "", Action::kRun, false, ""},
      {{"--practice"}, "test", Action::kRun, true, ""},  // the command line is the nearer word
      {{"-h"}, nullptr, Action::kHelp, false, ""},
      {{"--help"}, nullptr, Action::kHelp, false, ""},
      {{"--bogus", "-h"}, "nonsense", Action::kHelp, false, ""},
      {{"-V"}, nullptr, Action::kVersion, false, ""},
      {{"--practice", "--version"}, nullptr, Action::kVersion, false, ""},
      {{"-v"}, nullptr, Action::kUnknownArgument, false, "-v"},
      {{"--practice", "WEEK1.TST"}, nullptr, Action::kUnknownArgument, false, "WEEK1.TST"},
      {{"--Practice"}, nullptr, Action::kUnknownArgument, false, "--Practice"},
      {{}, "practise", Action::kUnknownMode, false, "practise"},
      {{"--practice"}, "PRACTICE", Action::kUnknownMode, false, "PRACTICE"},
  };
  for (const Case& c : cases) {
    std::string what = c.arguments.empty() ? "(none)" : c.arguments[0];
    what += std::string(" mode=") + (c.mode ? c.mode : "(unset)");
    CommandLine line = ReadCommandLine(c.arguments, c.mode);
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.practice, c.practice) << what;
    EXPECT_EQ(line.unknown, c.unknown) << what;
  }
}

// A file that cannot be opened gives an empty text, not an error.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each name in `text` that starts `skip` characters into an occurrence of
// `opener` and runs, in upper-case letters and underscores, to a quote.
void QuotedNames(std::string_view text, std::string_view opener, std::size_t skip,
                 std::set<std::string>& names) {
  for (std::size_t at = text.find(opener); at != std::string_view::npos; at = text.find(opener, at + 1)) {
    // For getenv("TERM") a skip of 8 passes the whole opener and leaves TERM. For "QUILLMARK_MODE"
    // a skip of 1 passes just the quote, so the prefix stays in the name.
    std::size_t start = at + skip;
    std::size_t end = start;
    while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_')) ++end;
    // Without the closing quote the run is no whole name: a digit or a small letter in it drops
    // the match.
    if (end > start && end < text.size() && text[end] == '"')
      names.insert(std::string(text.substr(start, end - start)));
  }
}

// The environment variables the program's sources read: every getenv of a
// literal name and every QUILLMARK_ name.
std::set<std::string> VariablesRead() {
  namespace fs = std::filesystem;
  std::set<std::string> names;
  for (const fs::directory_entry& file :
       fs::recursive_directory_iterator(fs::path(QUILL_SOURCE_DIR) / "src")) {
    // Sources under src/tool are left out, so variables read only there need no mention in the
    // help.
    if (!file.is_regular_file() || file.path().string().find("/src/tool/") != std::string::npos) continue;
    std::string text = ReadWhole(file.path());
    // A QUILLMARK_ name inside a getenv call matches both searches, and the set keeps it once.
    QuotedNames(text, "getenv(\"", 8, names);
    QuotedNames(text, "\"QUILLMARK_", 1, names);
  }
  return names;
}

TEST(CommandLine, HelpAndManualPageNameEveryVariableTheProgramReads) {
  std::set<std::string> names = VariablesRead();
  // Guards the scan itself: if it found nothing, the loop over the names below would pass without
  // checking anything.
  for (const char* known :
       {"TERM", "NO_COLOR", "QUILLMARK_MODE", "QUILLMARK_SCREEN_READER", "QUILLMARK_SPEAKER_WAV"})
    EXPECT_TRUE(names.contains(known)) << known << " is read";
  std::string manual = ReadWhole(std::filesystem::path(QUILL_SOURCE_DIR) / "man" / "quillmark.1");
  std::size_t from = manual.find(".SH ENVIRONMENT");
  ASSERT_NE(from, std::string::npos);
  // The search for the next heading starts one past this one, or it would find this one again. If
  // no heading follows, the length is larger than what is left and substr stops at the end of the
  // page.
  std::string environment = manual.substr(from, manual.find(".SH", from + 1) - from);
  for (const std::string& name : names) {
    EXPECT_NE(kUsageText.find(name), std::string_view::npos) << name << " in --help";
    EXPECT_NE(environment.find(name), std::string::npos) << name << " in the manual page";
  }
}

}  // namespace
}  // namespace quill
