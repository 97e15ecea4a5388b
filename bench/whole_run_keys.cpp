/*
 * Spells out one fixed session twice, as key codes for the scripted program and as byte chunks for
 * a terminal. The two lists are kept by hand and must change together: 50 codes make 48 keys,
 * since each Right arrow is a 0 and a scan code, and these match the 48 chunks.
 */
#include "whole_run_keys.h"

namespace quill::bench {

namespace {

constexpr std::uint8_t kRight = 0x4D;

// Gives every character of the text the same kind, so a key to be measured needs a call of its
// own.
void Add(std::vector<ScriptedKey>& keys, std::string_view text, KeyKind kind = KeyKind::kOther) {
  for (char c : text) keys.push_back({static_cast<std::uint8_t>(c), kind, false});
}

}  // namespace

std::vector<ScriptedKey> WholeRunKeys() {
  std::vector<ScriptedKey> keys;
  Add(keys, "\r");  // the Open pull-down
  // The kind sits on the 0 because the reader of this list takes it from a pair's first code and
  // skips the second.
  keys.push_back({0, KeyKind::kMenu, false});
  keys.push_back({kRight, KeyKind::kOther, true});  // the Test pull-down
  keys.push_back({0, KeyKind::kOther, false});
  keys.push_back({kRight, KeyKind::kOther, true});  // the Exit pull-down
  Add(keys, "\x1b\x1b");                            // closed, and off the bar
  Add(keys, "\r\r");                                // Open
  Add(keys, "english\r");                           // the file
  Add(keys, "tt");                                  // Test
  Add(keys, "a");
  Add(keys, "n", KeyKind::kLineEditor);
  Add(keys, "n lee\r");  // the student
  for (int question = 1; question <= 20; ++question)
    Add(keys, "1", question == 5 ? KeyKind::kAnswer : KeyKind::kOther);
  Add(keys, "\x1b");  // the warning
  Add(keys, "ee");    // Exit
  return keys;
}

// The views point at string literals, so they outlive the call. Each Esc is a chunk of its own,
// apart from the bytes that follow it.
std::vector<std::string_view> WholeRunInput() {
  std::vector<std::string_view> input = {"\r", "\x1b[C", "\x1b[C", "\x1b", "\x1b", "\r", "\r"};
  for (std::string_view key : {"e", "n", "g", "l", "i", "s", "h", "\r", "t", "t"}) input.push_back(key);
  for (std::string_view key : {"a", "n", "n", " ", "l", "e", "e", "\r"}) input.push_back(key);
  for (int question = 1; question <= 20; ++question) input.push_back("1");
  for (std::string_view key : {"\x1b", "e", "e"}) input.push_back(key);
  return input;
}

}  // namespace quill::bench
