// Nothing a file holds reaches the teacher's terminal as a control code.

#include "tool/printable.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "support/temp_folder.h"
#include "tool/class_setup.h"
#include "tool/cp437_text.h"
#include "tool/log_commands.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

// Whether the text, read as UTF-8, holds a byte that is not UTF-8 or a
// control character other than the line break.
bool HoldsControls(std::string_view text) {
  // The loop has no step of its own: DecodeUtf8 takes the position by reference and moves it past
  // what it decoded. A failed decode returns at once, so the loop never depends on where the
  // position stands after one.
  for (std::size_t pos = 0; pos < text.size();) {
    std::optional<char32_t> c = DecodeUtf8(text, pos);
    // Three ranges count: below 0x20, 0x7F itself, and 0x80 to 0x9F. The last needs the decoded
    // value, not the bytes: C2 9B is well-formed UTF-8, yet it decodes to U+009B, a terminal's
    // one-character form of ESC [. From 0xA0 on, characters pass.
    if (!c || (*c != '\n' && (*c < 0x20 || (*c >= 0x7F && *c < 0xA0)))) return true;
  }
  return false;
}

// Two notations are expected: a decoded control becomes U+ and four hex digits, while a byte that
// is no UTF-8 becomes \x and two. So C2 9B gives U+009B, but a lone 9B gives \x9B, and the cut-off
// sequence E2 82 gives one code for each byte.
TEST(Printable, ControlsAndStrayBytesAreShownByTheirCodes) {
  struct Case {
    std::string_view in, out;
  };
  // The NUL case passes its length, 3, because a view made from the bare literal would end at the
  // NUL. The line break is escaped here too, though HoldsControls lets it pass: inside a printed
  // value it is data, between report lines it is layout.
  for (Case c : {Case{"plain é ☺ text", "plain é ☺ text"}, Case{"\x1b]0;owned\x07", "U+001B]0;ownedU+0007"},
                 Case{std::string_view("a\0b", 3), "aU+0000b"},
                 Case{"tab\there\r\n", "tabU+0009hereU+000DU+000A"}, Case{"\x7f", "U+007F"},
                 Case{"\xc2\x9b"
                      "2J",
                      "U+009B2J"},
                 Case{"\x9b"
                      "2J",
                      "\\x9B2J"},
                 Case{"\xe2\x82", "\\xE2\\x82"}}) {
    // PrintToString escapes the input, so a failing case doesn't send its own controls to the
    // terminal.
    EXPECT_EQ(Printable(c.in), c.out) << ::testing::PrintToString(std::string(c.in));
  }
}

// An import whose answer holds an escape sequence, and a score log with
// controls in a name: the reports show the codes, not the controls.
TEST(Printable, ToolReportsShowNoControlsFromTheFiles) {
  TempFolder folder;
  folder.Write("in.csv",
               "question,choice1,choice2,choice3,choice4,answer\nq,a,b,c,d,\"\x1b]0;owned\x07\x1b[2J\"\n");
  std::ostringstream out, err;
  EXPECT_EQ(Import({folder.PathOf("in.csv"), folder.PathOf("OUT.TST"), std::nullopt, false}, out, err),
            kExitBadData);
  EXPECT_FALSE(HoldsControls(out.str() + err.str())) << err.str();
  // Without this, an import that reported nothing about the answer would pass the check above.
  EXPECT_NE(err.str().find("U+001B]0;ownedU+0007U+001B[2J"), std::string::npos) << err.str();

  // The explicit length carries the name past its NUL. The literal is split after \x9b because a
  // hex escape takes every hex digit that follows, and the 2 would join it.
  folder.Write("QUILL.SCR", testing::ScoreBytes(std::string("ann\0\x9b"
                                                            "2J",
                                                            6),
                                                "QUIZ", "100.00"));
  for (bool csv : {false, true}) {
    std::ostringstream listed, problems;
    EXPECT_EQ(Scores(folder.PathOf("QUILL.SCR"), csv, listed, problems), kExitOk);
    EXPECT_FALSE(HoldsControls(listed.str() + problems.str())) << listed.str();
    EXPECT_NE(listed.str().find("annU+0000"), std::string::npos) << listed.str();
  }
}

// Names of files and folders that hold escape sequences, through every
// command that prints a name: shown by their codes.
TEST(Printable, NamesReachTheTerminalByTheirCodesFromEveryCommand) {
  // Neither a slash nor a NUL is in it, so the whole string can stand as one file name.
  const std::string hostile = "\x1b]0;owned\x07\x1b[2J";
  const std::string shown = "U+001B]0;ownedU+0007U+001B[2J";
  TempFolder folder;
  const std::string cls = folder.PathOf("class" + hostile);
  ASSERT_EQ(mkdir(cls.c_str(), 0755), 0);
  folder.Write("class" + hostile + "/A" + hostile + ".TST", testing::GoodEntry());
  folder.Write("class" + hostile + "/notes" + hostile + ".csv", "");
  // chmod sets the exact mode, whatever umask the test runs under.
  ASSERT_EQ(chmod((cls + "/notes" + hostile + ".csv").c_str(), 0644), 0);
  ASSERT_EQ(chmod(cls.c_str(), 0711), 0);
  // The result lies in the C library's own storage and is null when the group has no entry, hence
  // the assertion before gr_name is used.
  group* own = getgrgid(getegid());
  ASSERT_NE(own, nullptr);

  const std::string missing = cls + "/none" + hostile;
  struct Run {
    std::string_view command;
    std::function<int(std::ostream&, std::ostream&)> run;
  };
  // The lambdas below capture these by reference, so they must outlive the loop that runs them.
  const std::vector<std::string> folderOnly = {cls}, testOnly = {cls + "/A" + hostile + ".TST"},
                                 missingOnly = {missing};
  // The commands run in this order on one shared folder, so each sees what earlier ones left
  // there.
  const Run runs[] = {
      {"check FOLDER", [&](std::ostream& o, std::ostream& e) { return Check(folderOnly, o, e); }},
      {"check FILE", [&](std::ostream& o, std::ostream& e) { return Check(testOnly, o, e); }},
      {"check MISSING", [&](std::ostream& o, std::ostream& e) { return Check(missingOnly, o, e); }},
      {"class-setup",
       [&](std::ostream& o, std::ostream& e) {
         return ClassSetup({cls, own->gr_name, std::nullopt}, o, e);
       }},
      {"new-log", [&](std::ostream& o, std::ostream& e) { return NewLog(missing, false, o, e); }},
      {"import",
       [&](std::ostream& o, std::ostream& e) {
         return Import({missing + ".csv", cls + "/OUT.TST", std::nullopt, false}, o, e);
       }},
      {"import -o",
       [&](std::ostream& o, std::ostream& e) {
         return Import({missing + ".csv", cls + "/" + hostile + ".TST", std::nullopt, false}, o, e);
       }},
      {"scores", [&](std::ostream& o, std::ostream& e) { return Scores(missingOnly, {}, o, e); }},
      {"history", [&](std::ostream& o, std::ostream& e) { return History(missingOnly, {}, {}, o, e); }},
      {"stats", [&](std::ostream& o, std::ostream& e) { return Stats(missing, missingOnly, {}, o, e); }},
  };
  for (const Run& r : runs) {
    std::ostringstream out, err;
    // The exit code is ignored: several commands are given a missing path on purpose, and only
    // their text matters here.
    r.run(out, err);
    const std::string all = out.str() + err.str();
    EXPECT_FALSE(HoldsControls(all)) << r.command << "\n" << ::testing::PrintToString(all);
    // This proves the name was printed at all; silence would satisfy the check above.
    EXPECT_NE(all.find(shown), std::string::npos) << r.command << "\n" << ::testing::PrintToString(all);
  }
}

}  // namespace
}  // namespace quill::tool
