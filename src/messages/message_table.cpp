#include "messages/message_table.h"

#include <array>

namespace quill {

namespace {
struct Message {
  MessageCode code;
  std::string_view text;
};

constexpr std::array<Message, 22> kMessages = {{
    {2, "File name as typed in not found on disk"},
    {3, "Path not found or drive not ready"},
    {5, "File access denied"},
    {99, "Unexpected EOF"},
    {100, "Write protected disk"},
    {101, "Drive not ready"},
    {102, "Disk error"},
    {103, "DOS critical error"},
    {104, "Cannot assign file name; exiting"},
    {105, "No file opened yet. Use Open/Open first"},
    {108, "Print/Write error -- request cancelled"},
    {153, "Unexpected EOF"},
    {171, "Read error"},
    {174, "Use Open /Open again; type name in correctly"},
    {176, "Maximum entries -- 20 words already;"},
    {177, "Scores reset"},
    {178, "Test file holds more than 50 entries"},
    {179, "This test has no questions"},
    {180, "Poor score indicates you should review Learn section"},
    {240, "Write error"},
    {241, "Directory full"},
    {255, "File disappeared"},
}};
}  // namespace

std::string_view MessageText(MessageCode code) {
  for (const Message& m : kMessages)
    if (m.code == code) return m.text;
  return "Error; no message found";
}

}  // namespace quill
