#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/file/quiz_entry.h"

namespace quill::tool {

// The bytes of a test file: the entries back to back, 181 bytes each.
std::string EncodeQuizFile(std::span<const QuizEntry> entries);

// The whole entries of a test file's bytes, as the program reads them; a
// partial last entry is left out.
std::vector<QuizEntry> DecodeQuizFile(std::string_view bytes);

// True for a path whose name the program can open: 1 to 8 letters or
// digits and ".TST" in any case; folders before it do not matter.
bool IsQuizFileName(std::string_view path);

// Writes the test whole, or not at all; returns an errno value. An existing
// file is kept unless `replace`.
int WriteQuizFile(const std::string& path, std::span<const QuizEntry> entries, bool replace);

}  // namespace quill::tool
