#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scripted_platform.h"
#include "quiz/file/quiz_entry.h"
#include "quiz/run/score_record.h"
#include "shell/program.h"

namespace quill::testing {

// The 181 bytes of one test entry.
std::string EntryBytes(std::string_view question, const std::array<std::string_view, 4>& choices,
                       std::string_view answer);

// The 62 bytes of one score record, the fields as given.
std::string ScoreRecordBytes(std::string_view name, std::string_view test, std::string_view score);

// A test of `count` entries "Q1", "Q2", ... whose right choice is always 1.
std::string QuizOfAnswersOne(int count);

// The text of the message on row 1 while the reporter waits for Esc, or
// an empty text when row 1 holds no message.
std::string MessageShown(const ScriptedPlatform& platform);

// A whole program, started up, on the files of a folder it does not own:
// for a forked child, which must leave no folder of its own behind.
struct ProgramInFolder {
  explicit ProgramInFolder(const std::string& folder);
  // As ScriptedProgram::Drive: 0 when `step` returns, -1 when the keys run out.
  int Drive(const std::function<void()>& step);

  ScriptedPlatform platform;
  Program program;
};

// Runs `body` in a forked child that cannot write what it does not own,
// as a student's account could not: as root the child first takes the
// identity of nobody. Returns the child's exit code, or -1 when it did not
// end normally. The body's result must fit an exit code.
int RunUnprivileged(const std::function<int()>& body);

// Runs `body` in `copies` forked children at once, each given its number;
// returns how many did not end normally with the result 0. A body that
// throws ends its child with a result other than 0.
int FailedCopies(int copies, const std::function<int(int copy)>& body);

// The exit code of a child whose body could not take the unprivileged identity.
inline constexpr int kCouldNotDropPrivileges = 201;

}  // namespace quill::testing
