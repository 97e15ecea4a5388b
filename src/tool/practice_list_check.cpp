/*
 * Judges a practice list line by line and looks up each test it names in the list's own folder.
 * Faults go to `out` with their line number, and the loop goes on after one, so a single run shows
 * them all. Only a file that cannot be read is told on `err`.
 */
#include "tool/practice_list_check.h"

#include <cerrno>
#include <string_view>

#include "common/ascii_case.h"
#include "quiz/run/practice_list.h"
#include "tool/files.h"
#include "tool/printable.h"

namespace quill::tool {

namespace {

// A list names a few dozen tests; a larger file is no list.
constexpr ReadLimit kPracticeListLimit{64 << 10, "a list of tests to practise"};

}  // namespace

bool IsPracticeListName(std::string_view name) { return SameIgnoringCase(name, kPracticeListName); }

bool CheckPracticeList(const std::string& path, std::ostream& out, std::ostream& err) {
  FileRead file = ReadWholeFile(path, kPracticeListLimit);
  if (!file.ok()) {
    err << Printable(path) << ": cannot read: " << file.FailureText() << "\n";
    // An unreadable list counts as faulty, though no line was judged.
    return true;
  }
  const std::string folder = FolderOf(path);
  int faults = 0;
  int quizzes = 0;
  std::string_view rest = file.bytes;
  for (int number = 1; !rest.empty(); ++number) {
    // Without a last line break `end` is npos: the line is all that is left, and `rest` becomes
    // empty, which ends the loop. "A\nB" and "A\nB\n" both give two lines.
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // A line over the limit is a fault without being parsed; one of exactly kPracticeLineLimit
    // bytes is still read.
    const PracticeLine read =
        line.size() > kPracticeLineLimit ? PracticeLine{PracticeLine::kFault, {}} : ReadPracticeLine(line);
    const std::string where = Printable(path) + ":" + std::to_string(number) + ": ";
    if (read.kind == PracticeLine::kFault) {
      out << where << "not a test's name (1 to 8 letters or digits, .TST or not): " << Printable(line)
          << "\n";
      ++faults;
    } else if (read.kind == PracticeLine::kTest) {
      const std::string quiz = std::string(read.baseName.view()) + ".TST";
      if (NamesIgnoringCase(folder, quiz).empty()) {
        out << where << "no test " << quiz << " in the folder\n";
        ++faults;
      } else {
        ++quizzes;
      }
    }
  }
  // A list with no test lines and no faults is ok, with 0 tests.
  if (faults == 0)
    out << Printable(path) << ": ok (" << quizzes << (quizzes == 1 ? " test" : " tests")
        << " may be practised in a class folder)\n";
  return faults != 0;
}

}  // namespace quill::tool
