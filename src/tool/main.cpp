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
#include <vector>

#include "common/version.h"
#include "tool/class_setup.h"
#include "tool/collect.h"
#include "tool/log_cli.h"
#include "tool/printable.h"
#include "tool/teacher_commands.h"

namespace {

using quill::tool::TextFormat;

TextFormat FormatNamed(const std::string& name) {
  if (name == "aiken") return TextFormat::kAiken;
  if (name == "gift") return TextFormat::kGift;
  if (name == "tsv") return TextFormat::kTsv;
  return TextFormat::kCsv;
}

void PrintLines(const std::string& text, std::ostream& out) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) out << quill::tool::Printable(line) << "\n";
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

  tool::ImportRequest import;
  std::string importFormat;
  CLI::App* importCommand =
      app.add_subcommand("import", "Make a test file (.TST) from CSV, TSV, Aiken or GIFT text");
  importCommand
      ->add_option("INPUT", import.input,
                   "CSV (.csv), TSV (.tsv), Aiken (.txt, .aiken) or GIFT (.gift) file, UTF-8")
      ->required();
  importCommand
      ->add_option("-o,--output", import.output, "The test file to write: 1 to 8 letters or digits and .TST")
      ->required();
  importCommand
      ->add_option("--format", importFormat, "csv, tsv, aiken or gift; by default told by INPUT's extension")
      ->transform(CLI::IsMember({"csv", "tsv", "aiken", "gift"}, CLI::ignore_case));
  importCommand->add_flag("-f,--force", import.replace, "Replace the test file if it exists");
  importCommand->add_flag("--only-multiple-choice", import.onlyMultipleChoice,
                          "Skip, with a note, the questions of other kinds in a question bank (true-false, "
                          "essay, other numbers of answers) instead of refusing the file");
  CLI::Option* importShuffle = importCommand->add_flag(
      "--shuffle", import.shuffle, "Give each question its choices in a new order, as shuffle does");
  importCommand->add_option("--seed", import.seed, "With --shuffle: the same seed gives the same order")
      ->needs(importShuffle);

  std::string exportPath;
  std::string exportFormat = "csv";
  bool exportBom = false;
  CLI::App* exportCommand =
      app.add_subcommand("export", "Write a test file as CSV, TSV, Aiken or GIFT text to standard output");
  exportCommand->add_option("FILE", exportPath, "The test file (.TST)")->required();
  exportCommand->add_option("--format", exportFormat, "csv (the default), tsv, aiken or gift")
      ->transform(CLI::IsMember({"csv", "tsv", "aiken", "gift"}, CLI::ignore_case));
  exportCommand->add_flag("--bom", exportBom,
                          "Start with the UTF-8 byte order mark, for spreadsheets that guess");
  std::string exportSeparator;
  exportCommand
      ->add_option("--separator", exportSeparator,
                   "CSV cut by ',' (the default), ';' or tab (also named comma, semicolon), as "
                   "spreadsheets of languages with a decimal comma want")
      ->transform(CLI::Validator(
          [](std::string& value) {
            // The characters as typed, or their names, which completion offers.
            if (value == "comma") value = ",";
            if (value == "semicolon") value = ";";
            return value == "," || value == ";" || value == "tab" ? std::string()
                                                                  : "give ',', ';' or tab, not " + value;
          },
          "{comma,semicolon,tab}"));

  tool::ShuffleRequest shuffle;
  CLI::App* shuffleCommand = app.add_subcommand(
      "shuffle", "Write a copy of a test with each question's choices in a new order (another form)");
  shuffleCommand->add_option("FILE", shuffle.input, "The test file (.TST)")->required();
  shuffleCommand
      ->add_option("-o,--output", shuffle.output, "The copy to write: 1 to 8 letters or digits and .TST")
      ->required();
  shuffleCommand->add_option("--seed", shuffle.seed,
                             "The same seed gives the same form (default: a fresh one)");
  shuffleCommand->add_flag("-f,--force", shuffle.replace, "Replace the copy if it exists");

  std::vector<std::string> checkPaths;
  CLI::App* checkCommand =
      app.add_subcommand("check", "Check test files (.TST), score logs (.SCR) and answers logs (.ANS)");
  checkCommand->add_option("FILE", checkPaths, "The files to check")->required();

  std::string logFolder = ".";
  bool scoresOnly = false;
  bool answersLog = false;
  CLI::App* newLogCommand = app.add_subcommand(
      "new-log",
      "Create the empty score log QUILL.SCR and answers log QUILL.ANS (a score log there is kept)");
  newLogCommand->add_option("FOLDER", logFolder, "The folder of the tests (default: the current folder)");
  newLogCommand->add_flag("--scores-only", scoresOnly, "Create the score log alone, no answers log");
  // Once the way to ask for the answers log, which is now made anyway.
  newLogCommand->add_flag("--answers", answersLog, "Create the answers log too (the default)");

  tool::LogCommandLine logCommands(app);

  std::vector<std::string> collectFolders;
  std::string collectTarget;
  CLI::App* collectCommand = app.add_subcommand(
      "collect", "Copy what is new in class folders' logs, and their tests, into one database");
  collectCommand->add_option("FOLDER", collectFolders, "Class folders, each with QUILL.ANS and/or QUILL.SCR")
      ->required();
  collectCommand
      ->add_option("--db", collectTarget,
                   "A SQLite file (made when missing) or a postgresql:// connection string")
      ->required();

  tool::ClassSetupRequest classSetup;
  CLI::App* classSetupCommand = app.add_subcommand(
      "class-setup", "Lay a class folder out for quillmark installed set-group-ID (run as root)");
  classSetupCommand->add_option("FOLDER", classSetup.folder, "The class folder (made when missing)")
      ->required();
  classSetupCommand->add_option("--group", classSetup.group, "The program's group (default: quill)");
  classSetupCommand->add_option("--teacher", classSetup.teacher, "The owner (default: the folder's owner)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The parser's messages quote what was given, which a shell's * may
    // have taken from a file's name: each line is printed safe.
    std::ostringstream out, err;
    int code = app.exit(e, out, err);
    PrintLines(out.str(), std::cout);
    PrintLines(err.str(), std::cerr);
    return code == 0 ? tool::kExitOk : tool::kExitBadUsage;
  }

  if (importCommand->parsed()) {
    if (!importFormat.empty()) import.format = FormatNamed(importFormat);
    return tool::Import(import, std::cout, std::cerr);
  }
  if (exportCommand->parsed()) {
    TextFormat format = FormatNamed(exportFormat);
    tool::ExportOptions options{exportBom, format == TextFormat::kTsv ? '\t' : ','};
    if (!exportSeparator.empty()) {
      char separator = exportSeparator == "tab" ? '\t' : exportSeparator[0];
      if (format != TextFormat::kCsv && !(format == TextFormat::kTsv && separator == '\t')) {
        std::cerr << "quilltool export: --separator is for CSV; give --format csv or leave --format out\n";
        return tool::kExitBadUsage;
      }
      options.separator = separator;
      if (separator == '\t') format = TextFormat::kTsv;
    }
    return tool::Export(exportPath, format, std::cout, std::cerr, options);
  }
  if (shuffleCommand->parsed()) return tool::Shuffle(shuffle, std::cout, std::cerr);
  if (checkCommand->parsed()) return tool::Check(checkPaths, std::cout, std::cerr);
  if (newLogCommand->parsed()) {
    if (scoresOnly && answersLog) {
      std::cerr << "quilltool new-log: --scores-only and --answers ask for opposites; give one\n";
      return tool::kExitBadUsage;
    }
    return tool::NewLog(logFolder, !scoresOnly, std::cout, std::cerr);
  }
  if (collectCommand->parsed()) return tool::Collect(collectFolders, collectTarget, std::cout, std::cerr);
  if (classSetupCommand->parsed()) return tool::ClassSetup(classSetup, std::cout, std::cerr);
  return logCommands.Run(std::cout, std::cerr).value_or(tool::kExitBadUsage);
}
