#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>

#include "platform/pty_process.h"

namespace quill::testing {

// From the first screen to the first question of a test: Open `testName`,
// Test, and the student's name sent as given. Fails, showing the screen, at
// the first step that does not come.
::testing::AssertionResult BeginQuiz(PtyProcess& process, std::string_view testName,
                                     std::string_view studentName,
                                     std::chrono::milliseconds step = std::chrono::seconds(20));

}  // namespace quill::testing
