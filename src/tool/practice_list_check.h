#pragma once

#include <ostream>
#include <string>

namespace quill::tool {

// `check` of QUILL.PRA, the tests that may be practised in a class folder:
// each line must be blank, a comment or the base name of a test that is in
// the folder, by the program's own rules. Prints one line per fault, or
// "ok" with the count; true when it is faulty.
bool CheckPracticeList(const std::string& path, std::ostream& out, std::ostream& err);

// Whether the name is the practice list's, in any case.
bool IsPracticeListName(std::string_view name);

}  // namespace quill::tool
