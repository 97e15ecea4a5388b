// Nothing a file holds reaches the teacher's terminal as a control code.

#include "tool/printable.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/temp_folder.h"
#include "tool/commands.h"
#include "tool/cp437.h"
#include "tool_support.h"

namespace quill::tool {
namespace {

using quill::testing::TempFolder;

// Whether the text, read as UTF-8, holds a byte that is not UTF-8 or a
// control character other than the line break.
bool HoldsControls(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    std::optional<char32_t> c = DecodeUtf8(text, pos);
    if (!c || (*c != '\n' && (*c < 0x20 || (*c >= 0x7F && *c < 0xA0)))) return true;
  }
  return false;
}

TEST(Printable, ControlsAndStrayBytesAreShownByTheirCodes) {
  struct Case {
    std::string_view in, out;
  };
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
  EXPECT_NE(err.str().find("U+001B]0;ownedU+0007U+001B[2J"), std::string::npos) << err.str();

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

}  // namespace
}  // namespace quill::tool
