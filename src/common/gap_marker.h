#pragma once

#include <string_view>

namespace quill {

// The marker that stands for the gap in a fill-in question: typed by the
// field editor's backquote key and written by the tool where a GIFT
// question's answer braces were.
inline constexpr std::string_view kGapMarker = "___?___";

}  // namespace quill
