/*
 * Types scripted keys into the sign-in window and checks the page and the stored name, then checks
 * how a first word is cut from a padded name. The fixture starts the parts up before a test body
 * runs, and its helper drives one sign-in to its end or until it waits for more keys. The name is
 * read from the quiz state, not from the screen.
 */
#include "quiz/run/sign_in.h"

#include <gtest/gtest.h>

#include "support/program_parts.h"

namespace quill {
namespace {

using testing::ScriptedParts;

class SignInTest : public ::testing::Test {
 protected:
  SignInTest() { p.StartUp(); }
  int SignIn() {
    return p.Drive([&] { signIn.SignIn(); });
  }
  ScriptedParts p;
  // This reference and the two below reach into p, which must stay declared above them because
  // members are initialised in declaration order.
  StudentSignIn& signIn = p.parts.signIn;
  ScriptedPlatform& platform = p.platform;
  const CountedString<40>& name = p.parts.quizState.studentName;
};

TEST_F(SignInTest, EmptyAndEscAreRefusedUntilANameIsTyped) {
  // Enter on the empty field and Esc after "Jo" both leave the window waiting.
  platform.Type("\r");
  platform.Type("Jo\x1b");
  EXPECT_EQ(SignIn(), ScriptedParts::kStillWaiting);
  EXPECT_EQ(platform.CharAt(10, 8), 201);  // window 10,8 to 69,14
  EXPECT_EQ(platform.CharAt(69, 14), 188);
  EXPECT_EQ(platform.Text(9, 12, 47), "Press ENTER or RETURN when finished.");
  EXPECT_EQ(platform.Text(11, 12, 34), "Type in your full name:");
  EXPECT_EQ(platform.AttrAt(12, 9), kColourScheme.attrText);
  EXPECT_EQ(platform.Text(12, 12, 51), std::string(40, ' '));  // the field is empty again
  EXPECT_EQ(platform.AttrAt(51, 12), kColourScheme.attrEmphasis);
  EXPECT_EQ(platform.CursorPosition(), (CursorPos{12, 12}));

  ScriptedParts q;
  q.StartUp();
  q.platform.SetTime({13, 30, 0, 0});
  q.platform.Type(
      "\r\x1b"
      "ann b lee\r");
  ASSERT_EQ(q.Drive([&] { q.parts.signIn.SignIn(); }), 0);
  EXPECT_EQ(q.parts.quizState.studentName, "ann b lee" + std::string(31, ' '));
  EXPECT_EQ(q.platform.Text(25, 14, 19), " 1:30P");
}

TEST_F(SignInTest, TheNameIsKeptAsTypedAndPaddedTo40) {
  const std::string forty(40, 'n');
  // One space counts as a name, and the 41st character of the last is dropped.
  for (std::string typed : {std::string("Abcd Efgh Ijkl"), std::string(" "), forty, forty + "x"}) {
    TextPage before = platform.Page();
    platform.Type(typed + "\r");
    ASSERT_EQ(SignIn(), 0);
    EXPECT_EQ(name.length(), 40u);
    EXPECT_EQ(name.view(), (typed + std::string(40, ' ')).substr(0, 40));
    EXPECT_EQ(platform.Page(), before);
  }
}

TEST(FirstWord, EverythingBeforeTheFirstSpaceFromPosition2AtMost25) {
  struct Case {
    std::string name;
    std::string first;
  };
  // The search starts at position 2, so a leading space is kept: " abcd efg" gives " abcd", while
  // "  ab" gives " ".
  const Case cases[] = {{"Abcd Efgh Ijkl", "Abcd"},
                        {" ", " "},
                        {" abcd efg", " abcd"},
                        {"  ab", " "},
                        {std::string(30, 'w'), std::string(25, 'w')},
                        {std::string(40, 'z'), std::string(25, 'z')}};
  for (const Case& c : cases) {
    CountedString<40> padded(PadRight(c.name, 40));
    EXPECT_EQ(FirstWord(padded), c.first) << c.name;
  }
}

}  // namespace
}  // namespace quill
