// The bash completion of quilltool, run in bash against the built tool: it
// reads the commands and options from the tool's help, so a change there
// must still complete.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "support/temp_folder.h"

namespace quill {
namespace {

using testing::TempFolder;

// Sources the completion script in bash, calls its function for ten command lines and compares
// what each one offers. The expected values stand in the order of the calls.
TEST(QuilltoolCompletion, CompletesCommandsOptionsValuesAndFilesOfTheirKind) {
  TempFolder folder;
  // One or two files of each kind, and notes.doc, which no command may offer. The capitals in
  // week2.GIFT check that the case of an ending does not matter.
  for (std::string_view name : {"week1.csv", "week2.GIFT", "WEEK1.TST", "QUILL.SCR", "notes.doc"})
    folder.Write(name, "");
  std::string tool(QUILL_TOOL);
  std::string toolFolder = tool.substr(0, tool.rfind('/'));
  // The function t fills the variables that bash gives a completion: "t quilltool im" has two
  // words, so COMP_CWORD is 1, the word being completed. The unquoted echo joins the sorted
  // candidates into one line, so each call prints exactly one. The tool's folder comes first in
  // PATH so that the built tool is the one found.
  folder.Write("run.sh",
               "PATH='" + toolFolder +
                   "':$PATH\n. '" QUILL_SOURCE_DIR
                   "/completion/quilltool.bash'\n"
                   "t() { COMP_WORDS=(\"$@\"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); COMPREPLY=(); "
                   "_quilltool; echo $(printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort); }\n"
                   "t quilltool ''\nt quilltool im\nt quilltool import ''\nt quilltool import w -o ''\n"
                   "t quilltool export WEEK1.TST --format ''\nt quilltool shuffle WEEK1.TST --\n"
                   "t quilltool check ''\nt quilltool --ver\n"
                   "t quilltool export WEEK1.TST --separator ''\nt quilltool import w --o\n");
  std::string command = "cd '" + folder.path() + "' && bash run.sh >out 2>&1";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << folder.Read("out");
  std::string out = folder.Read("out");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < out.size();) {
    std::size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
    at = end + 1;
  }
  // Error messages go into the same file, so a complaint from bash would show up here as an extra
  // line.
  ASSERT_EQ(lines.size(), 10u) << out;
  std::istringstream listed(lines[0]);
  std::vector<std::string> commands{std::istream_iterator<std::string>(listed), {}};
  // Only looks for these names among the words and does not compare the whole line, so a further
  // command does not break the test.
  for (std::string_view command : {"import", "export", "shuffle", "check", "new-log", "scores"})
    EXPECT_NE(std::find(commands.begin(), commands.end(), command), commands.end()) << lines[0];
  EXPECT_EQ(lines[1], "import");
  EXPECT_EQ(lines[2], "week1.csv week2.GIFT");
  EXPECT_EQ(lines[3], "WEEK1.TST");
  EXPECT_EQ(lines[4], "aiken csv gift tsv");
  EXPECT_NE(lines[5].find("--seed"), std::string::npos) << lines[5];
  EXPECT_NE(lines[5].find("--output"), std::string::npos) << lines[5];
  // LC_ALL=C sorts by byte value and makes the order the same everywhere.
  EXPECT_EQ(lines[6], "QUILL.SCR WEEK1.TST");
  EXPECT_EQ(lines[7], "--version");
  EXPECT_EQ(lines[8], "comma semicolon tab");
  EXPECT_EQ(lines[9], "--only-multiple-choice --output");
}

}  // namespace
}  // namespace quill
