#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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
    const char* mode;
    Action action;
    bool practice;
    std::string_view unknown;
  };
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

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environment variables the program's sources read: every getenv of a
// literal name and every QUILLMARK_ name.
std::set<std::string> VariablesRead() {
  namespace fs = std::filesystem;
  const std::regex getenvCall(R"re(getenv\("([A-Z_]+)"\))re");
  const std::regex ownName(R"re("(QUILLMARK_[A-Z_]+)")re");
  std::set<std::string> names;
  for (const fs::directory_entry& file :
       fs::recursive_directory_iterator(fs::path(QUILL_SOURCE_DIR) / "src")) {
    if (!file.is_regular_file() || file.path().string().find("/src/tool/") != std::string::npos) continue;
    std::string text = ReadWhole(file.path());
    for (const std::regex& pattern : {getenvCall, ownName}) {
      for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
        names.insert((*m)[1].str());
    }
  }
  return names;
}

TEST(CommandLine, HelpAndManualPageNameEveryVariableTheProgramReads) {
  std::set<std::string> names = VariablesRead();
  for (const char* known :
       {"TERM", "NO_COLOR", "QUILLMARK_MODE", "QUILLMARK_SCREEN_READER", "QUILLMARK_SPEAKER_WAV"})
    EXPECT_TRUE(names.contains(known)) << known << " is read";
  std::string manual = ReadWhole(std::filesystem::path(QUILL_SOURCE_DIR) / "man" / "quillmark.1");
  std::size_t from = manual.find(".SH ENVIRONMENT");
  ASSERT_NE(from, std::string::npos);
  std::string environment = manual.substr(from, manual.find(".SH", from + 1) - from);
  for (const std::string& name : names) {
    EXPECT_NE(kUsageText.find(name), std::string_view::npos) << name << " in --help";
    EXPECT_NE(environment.find(name), std::string::npos) << name << " in the manual page";
  }
}

}  // namespace
}  // namespace quill
