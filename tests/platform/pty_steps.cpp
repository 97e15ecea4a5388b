/*
 * Drives the program by keystrokes from its first screen to a quiz question, and reports the
 * screen at the first wait that times out.
 */
#include "platform/pty_steps.h"

#include <string>

namespace quill::testing {

::testing::AssertionResult BeginQuiz(PtyProcess& process, std::string_view testName,
                                     std::string_view studentName, std::chrono::milliseconds step) {
  auto awaited = [&](std::string_view text) {
    return ::testing::AssertionFailure() << "never showed \"" << text << "\":\n" << process.screen().Dump();
  };
  if (!process.WaitForText("Quillmark Editor -- no errors detected.", step))
    return awaited("the status line");
  // These keys go out without a wait in between and queue in the terminal; the wait for the name
  // prompt covers them all.
  process.Send("\r\r");  // Open, and Open in its pull-down
  process.Send(std::string(testName) + "\r");
  process.Send("tt");  // Test
  if (!process.WaitForText("Type in your full name:", step)) return awaited("Type in your full name:");
  process.Send(std::string(studentName) + "\r");
  if (!process.WaitForText("Correct answer is?", step)) return awaited("Correct answer is?");
  return ::testing::AssertionSuccess();
}

}  // namespace quill::testing
