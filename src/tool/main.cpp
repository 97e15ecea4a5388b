// quilltool: the teacher's side of Quillmark. Makes test files from CSV,
// TSV, Aiken or GIFT text and back, shuffles their choices into other
// forms, checks test files and logs, creates the score and answers logs,
// and reads them back: scores, history, reviews, retries, item analysis
// and the class report.

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include "common/version.h"
#include "tool/class_cli.h"
#include "tool/file_cli.h"
#include "tool/log_cli.h"
#include "tool/printable.h"
#include "tool/teacher_commands.h"

namespace {

void PrintLines(const std::string& text, std::ostream& out) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out << quill::tool::Printable(line) << "\n";
}

// The exit code when the command line is refused (or asks for help or the
// version), or none.
std::optional<int> Refused(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The parser's messages quote what was given, which a shell's * may
    // have taken from a file's name: each line is printed safe.
    std::ostringstream out, err;
    int code = app.exit(e, out, err);
    PrintLines(out.str(), std::cout);
    PrintLines(err.str(), std::cerr);
    return code == 0 ? quill::tool::kExitOk : quill::tool::kExitBadUsage;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  namespace tool = quill::tool;

  CLI::App app{"Makes, checks and reads back the files of the Quillmark vocabulary tester.", "quilltool"};
  app.set_version_flag("-V,--version", "quilltool " QUILL_VERSION);
  app.require_subcommand(1);
  app.footer(
      "Exit status: 0 success, 1 a file is faulty or could not be read or written, 2 bad usage.\n"
      "See quilltool(1).");
  // In the order the help lists them.
  tool::FileCommandLine fileCommands(app);
  tool::LogCommandLine logCommands(app);
  tool::ClassCommandLine classCommands(app);

  if (std::optional<int> refused = Refused(app, argc, argv)) return *refused;
  if (std::optional<int> code = fileCommands.Run(std::cout, std::cerr)) return *code;
  if (std::optional<int> code = classCommands.Run(std::cout, std::cerr)) return *code;
  return logCommands.Run(std::cout, std::cerr).value_or(tool::kExitBadUsage);
}
