// A test made by the tool, read by the program the way it reads tests: on
// the program's own files, found by its directory search, read entry by
// entry with QuizEntry::Read.

#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "support/program_fixture.h"
#include "tool/teacher_commands.h"
#include "tool_support.h"

namespace quill {
namespace {

using testing::ScriptedProgram;

// The import writes into the scripted program's own folder, so the directory search and the file
// calls that follow meet the tool's real output.
TEST(ToolMadeQuiz, LoadsIntoTheProgram) {
  ScriptedProgram p;
  std::ostringstream out, err;
  tool::ImportRequest request{testing::SamplePath("SPANISH.txt"), p.folder.PathOf("SPANISH.TST"),
                              std::nullopt, false};
  ASSERT_EQ(tool::Import(request, out, err), tool::kExitOk) << err.str();

  Platform platform = p.platform.platform();
  SearchRecord found;
  ASSERT_TRUE(platform.directory.FindFirst("*.TST", found));
  EXPECT_EQ(found.Name(), "SPANISH.TST");

  FileHandle handle;
  // The name is in lower case although the file was created as SPANISH.TST, so the open also
  // relies on the platform ignoring case.
  ASSERT_EQ(platform.files.Open("spanish.tst", FileAccess::kRead, handle), io::kOk);
  std::int64_t size = 0;
  ASSERT_EQ(platform.files.Size(handle, size), io::kOk);
  // Exactly ten entries, with no header or trailer. It is an assertion because the loop below
  // reads ten blocks without looking for the end.
  ASSERT_EQ(size, 10 * static_cast<std::int64_t>(QuizEntry::kSize));
  std::array<QuizEntry, 10> entries;
  std::array<std::uint8_t, QuizEntry::kSize> raw;
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(platform.files.Read(handle, raw), io::kOk);
    // The next pass overwrites the buffer, and the entries are compared only after the loop, so
    // each must hold its own copy of the text.
    entries[static_cast<std::size_t>(i)].Read(raw);
  }
  EXPECT_EQ(platform.files.Close(handle), io::kOk);

  const QuizEntry& first = entries[0];
  // The expected text is in code page 437, one byte a letter: A2 is ó.
  EXPECT_EQ(first.question, std::string_view("What does 'el coraz\xA2n' mean?"));
  EXPECT_EQ(first.choices[0], std::string_view("The heart"));
  EXPECT_EQ(first.answer, std::string_view("1"));
  const QuizEntry& last = entries[9];
  // A8 is the opening question mark and A4 is ñ. The literal is split because C is a hex digit and
  // would join the escape.
  EXPECT_EQ(last.question, std::string_view("\xA8"
                                            "C\xA2mo se dice 'thank you' en espa\xA4ol?"));
  EXPECT_EQ(last.choices[3], std::string_view("Perd\xA2n"));
  EXPECT_EQ(last.answer, std::string_view("3"));
  for (int i = 0; i < 10; ++i) {
    const QuizEntry& entry = entries[static_cast<std::size_t>(i)];
    EXPECT_EQ(entry.answer.length(), 1u);
    EXPECT_GE(entry.answer[0], '1');
    EXPECT_LE(entry.answer[0], '4');
  }
}

}  // namespace
}  // namespace quill
