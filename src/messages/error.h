#pragma once

#include <cstdint>

#include "platform/io_result.h"

namespace quill {

// Where an operation below the commands failed. The place and the I/O
// result together say which message tells of it, so the I/O code can
// return the failure as a value and leave the telling to its command.
enum class ErrorSite : std::uint8_t {
  kNone,
  // Loading a test file, step by step.
  kQuizOpen,
  kQuizSize,
  kQuizRead,     // an entry could not be read whole
  kQuizTooLong,  // more entries than the table holds
  kQuizClose,
  kLogsCheck,   // before a test: a log cannot take its records now
  kScoreLog,    // the score log's append or its close
  kAnswersLog,  // the answers log's append
};

// A failure as a value: none, or where it happened with the file
// operation's result (kOk for a failure that is not an I/O result's).
struct Error {
  ErrorSite site = ErrorSite::kNone;
  IoResult io = io::kOk;

  // The failure of an operation at `site` that gave `result`: none when it
  // succeeded.
  static constexpr Error At(ErrorSite site, IoResult result) {
    return result == io::kOk ? Error{} : Error{site, result};
  }
  explicit constexpr operator bool() const { return site != ErrorSite::kNone; }
};

}  // namespace quill
