#include "messages/message_table.h"

#include <array>

namespace quill {

namespace {
// The text is held in the entry, not pointed to: a table of pointers would
// be patched by the dynamic linker at every start, in a page of its own.
struct Message {
  MessageCode code;
  char text[54];  // the longest message and its terminator
};

// The I/O results a file operation can leave, then the program's own
// messages.
constexpr std::array<Message, 17> kMessages = {{
    {2, "File name as typed in not found on disk"},
    {3, "Path not found or drive not ready"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Invalid file handle"},
    {33, "Score log locked by another program; not saved"},
    {100, "Write protected disk"},
    {101, "Drive not ready"},
    {102, "Disk error"},
    {105, "No file opened yet. Use Open/Open first"},
    {171, "Read error"},
    {174, "Use Open /Open again; type name in correctly"},
    {178, "Test file holds more than 50 entries"},
    {179, "This test has no questions"},
    {180, "Poor score indicates you should review Learn section"},
    {181, "Answers could not be saved"},
    {182, "This test may not be practised here; ask your teacher"},
}};
}  // namespace

ErrorMessages MessagesFor(Error error) {
  switch (error.site) {
    case ErrorSite::kNone: return {};
    // A read fault, or a test too long: the I/O code alone would not say
    // that it is the test file that cannot be used.
    case ErrorSite::kQuizRead: return {msg::kReadError};
    case ErrorSite::kQuizTooLong: return {msg::kTooManyEntries};
    // The I/O code alone would not say which file failed.
    case ErrorSite::kAnswersLog: return {msg::kAnswersNotSaved};
    case ErrorSite::kQuizOpen:
      // A name that matches no file was typed wrong: say so, after the code.
      if (error.io == io::kFileNotFound) return {static_cast<MessageCode>(error.io), msg::kOpenAgain};
      break;
    case ErrorSite::kQuizSize:
    case ErrorSite::kQuizClose:
    case ErrorSite::kLogsCheck:
    case ErrorSite::kScoreLog: break;
  }
  // Every I/O result is a code of the table, with its own text.
  return {static_cast<MessageCode>(error.io)};
}

std::string_view MessageText(MessageCode code) {
  for (const Message& m : kMessages)
    if (m.code == code) return std::string_view(m.text);
  return "Error; no message found";
}

}  // namespace quill
