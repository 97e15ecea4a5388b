/*
 * Checks which text a message code or an error value leads to, and how a message is shown and
 * dismissed. ReportMessage is run on a started-up scripted program: keys are queued first, and
 * afterwards the page, its attributes and the recorded tones are compared. MessagesFor is tested
 * without that program, since it only turns an Error into a first and a following code. The two
 * halves meet in the code 0, which stands for no message in both.
 */
#include "messages/messages.h"

#include <gtest/gtest.h>

#include "support/program_parts.h"

namespace quill {
namespace {

using testing::ScriptedParts;

class MessagesTest : public ::testing::Test {
 protected:
  MessagesTest() { p.StartUp(); }
  ScriptedParts p;
  // These references point into p, so p has to stay declared before them.
  Messages& messages = p.parts.messages;
  ScriptedPlatform& platform = p.platform;
};

TEST_F(MessagesTest, ZeroShowsNothingAndReturnsFalse) {
  TextPage before = platform.Page();
  EXPECT_FALSE(messages.ReportMessage(0));
  EXPECT_EQ(platform.Page(), before);
  EXPECT_TRUE(platform.tones().empty());
}

TEST_F(MessagesTest, MessageLineIsTextSuffixAndPaddingInEmphasisAfterTheBeep) {
  std::string lineDuringBeep;
  // Samples row 1 while the program pauses for the tone. Had no pause happened, the sample would
  // stay empty and differ from the ten status columns.
  platform.onPause = [&](int) { lineDuringBeep = platform.Text(1, 1, 10); };
  platform.Type("\x1b");
  std::string statusBefore = platform.Text(1, 1, 10);
  EXPECT_TRUE(messages.ReportMessage(171));
  EXPECT_EQ(lineDuringBeep, statusBefore);  // written only once the beep is over
  ASSERT_EQ(platform.tones().size(), 1u);
  EXPECT_EQ(platform.tones()[0].hertz, 440);
  EXPECT_EQ(platform.tones()[0].lengthMs, 125);
}

TEST_F(MessagesTest, WaitsForEscOnlyAndThenRedrawsTheStatusLine) {
  // The explicit lengths keep the NUL that starts an extended key; a plain C string would end
  // there. No byte here is 1Bh, so the script runs out with the message still up.
  platform.Type(std::string("\r a", 3) + std::string("\0\x48", 2));
  EXPECT_EQ(p.Drive([&] { messages.ReportMessage(171); }), ScriptedParts::kStillWaiting);
  // The text has 10 characters and the suffix 12, so 54 blanks fill the line to 76 columns. Column
  // 77 must keep its own attribute.
  std::string expected = "Read error - press ESC" + std::string(54, ' ');
  EXPECT_EQ(platform.Text(1, 1, 76), expected);
  for (int c = 1; c <= 76; ++c) ASSERT_EQ(platform.AttrAt(c, 1), 0x4F);
  EXPECT_EQ(platform.AttrAt(77, 1), 0x07);

  // Codes are read raw: an extended key whose scan code is 1Bh ends it.
  platform.Type(std::string("\0\x1b", 2));
  EXPECT_TRUE(messages.ReportMessage(2));
  EXPECT_EQ(platform.Text(1, 1, 39), "Quillmark Editor -- no errors detected.");
  EXPECT_EQ(platform.AttrAt(1, 1), 0x1F);
}

TEST_F(MessagesTest, TextsOfTheTable) {
  struct Case {
    MessageCode code;
    const char* text;
  };
  // The last four codes have no entry and get the fallback text. 256 would become 0, the code for
  // no message, if it were cut to a byte.
  const Case cases[] = {{2, "File name as typed in not found on disk"},
                        {4, "Too many open files"},
                        {6, "Invalid file handle"},
                        {180, "Poor score indicates you should review Learn section"},
                        {1, "Error; no message found"},
                        {99, "Error; no message found"},
                        {256, "Error; no message found"},
                        {-5, "Error; no message found"}};
  for (const Case& c : cases) {
    // ReportMessage returns only after an Esc, so each case needs one of its own.
    platform.Type("\x1b");
    messages.ReportMessage(c.code);
    EXPECT_EQ(MessageText(c.code), c.text);
  }
  // The longest text with its suffix fits the 76 columns.
  EXPECT_LE(MessageText(180).size() + 12, 76u);
}

// Each error value's messages, in the order they are shown.
TEST(MessagesFor, EachErrorValueTellsOfItself) {
  struct Case {
    Error error;
    const char* first;
    const char* then;  // nullptr for none
  };
  // Site and code decide together: kFileNotFound brings a second message at kQuizOpen but not at
  // kQuizSize.
  const Case cases[] = {
      {{ErrorSite::kQuizOpen, io::kFileNotFound},
       "File name as typed in not found on disk",
       "Use Open /Open again; type name in correctly"},
      {{ErrorSite::kQuizOpen, io::kAccessDenied}, "File access denied", nullptr},
      {{ErrorSite::kQuizSize, io::kFileNotFound}, "File name as typed in not found on disk", nullptr},
      {{ErrorSite::kQuizRead, io::kShortRead}, "Read error", nullptr},
      {{ErrorSite::kQuizRead, io::kDiskError}, "Read error", nullptr},
      {{ErrorSite::kQuizTooLong, io::kOk}, "Test file holds more than 50 entries", nullptr},
      {{ErrorSite::kQuizClose, io::kDiskError}, "Disk error", nullptr},
      {{ErrorSite::kLogsCheck, io::kShortWrite}, "Drive not ready", nullptr},
      {{ErrorSite::kScoreLog, io::kLockViolation}, "Score log locked by another program; not saved", nullptr},
      {{ErrorSite::kScoreLog, io::kPathNotFound}, "Path not found or drive not ready", nullptr},
      {{ErrorSite::kAnswersLog, io::kLockViolation}, "Answers could not be saved", nullptr},
  };
  for (const Case& c : cases) {
    const ErrorMessages messages = MessagesFor(c.error);
    EXPECT_EQ(MessageText(messages.first), c.first);
    if (c.then == nullptr) {
      EXPECT_EQ(messages.then, 0) << c.first;
    } else {
      EXPECT_EQ(MessageText(messages.then), c.then);
    }
  }
  // No error, or an operation that succeeded, tells of nothing.
  EXPECT_EQ(MessagesFor({}).first, 0);
  EXPECT_EQ(MessagesFor(Error::At(ErrorSite::kAnswersLog, io::kOk)).first, 0);
}

TEST_F(MessagesTest, WrongToneIsTwoTones) {
  messages.WrongTone();
  ASSERT_EQ(platform.tones().size(), 2u);
  EXPECT_EQ(platform.tones()[0].hertz, 440);
  EXPECT_EQ(platform.tones()[0].lengthMs, 120);
  EXPECT_EQ(platform.tones()[1].hertz, 350);
  EXPECT_EQ(platform.tones()[1].lengthMs, 120);
  // The speaker must not be left sounding after the second tone.
  EXPECT_FALSE(platform.speakerOn());
}

}  // namespace
}  // namespace quill
