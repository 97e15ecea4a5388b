#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quill::testing {

// The parts one after another, as one text. Built by appending, because
// GCC 12's optimiser takes operator+ of a literal and a temporary string
// for an overlapping copy and warns (-Wrestrict) in an optimised build.
inline std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

}  // namespace quill::testing
