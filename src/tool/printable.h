#pragma once

#include <string>
#include <string_view>

namespace quill::tool {

// Text from a file made safe to print on a terminal: every control
// character (U+0000 to U+001F, U+007F, U+0080 to U+009F) is written as its
// code, "U+001B" and the like, and a byte that is not part of UTF-8 as
// "\x9B", so that nothing a file holds can move the cursor, retitle or
// clear the teacher's terminal. Other text passes as it is.
std::string Printable(std::string_view utf8);

}  // namespace quill::tool
