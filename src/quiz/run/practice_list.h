#pragma once

#include <cstddef>
#include <string_view>

#include "common/counted_string.h"
#include "platform/class_file_names.h"
#include "platform/platform.h"

namespace quill {

// QUILL.PRA, the teacher's list of the tests that may be practised in a
// class folder, where the program runs set-group-ID and a practice would
// otherwise show a graded test's key: plain ASCII text, one test base name
// per line (1 to 8 letters or digits, any case, ".TST" after it or not);
// blank lines and lines starting with '#' are passed over. Spaces and tabs
// around a name, and a carriage return at the end of a line, are allowed.

// Lines longer than this are faults; nothing longer is kept while reading.
inline constexpr std::size_t kPracticeLineLimit = 80;

struct PracticeLine {
  enum Kind { kNothing, kTest, kFault };
  Kind kind = kNothing;
  CountedString<8> baseName;  // upper case, for kTest
};

// What one line (without its line feed) says.
PracticeLine ReadPracticeLine(std::string_view line);

// Whether the folder's QUILL.PRA lists the test of base name `baseName`;
// false when there is no list or it cannot be read. Reads the file a
// little at a time, allocating nothing.
bool PracticeListed(Files& files, std::string_view baseName);

}  // namespace quill
