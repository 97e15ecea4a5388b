/*
 * Declares five subcommands on the tool's parser and, once the command line is parsed, hands the
 * one given to the function that does its work. The constructor binds options to the object's
 * fields, so the object must stay alive while the parser runs, and Run reads those fields only
 * afterwards. Values that need more than storing, such as format names and the separator, are
 * normalized by validators during the parse and turned into enums or characters in the Run
 * methods. Combinations that contradict each other are refused there with a message and the bad
 * usage code, before any work starts.
 */
#include "tool/file_cli.h"

#include <CLI/CLI.hpp>

namespace quill::tool {
namespace {

// Compares lower-case names exactly, which works because TextFormats has already rewritten what
// was typed. The last return covers "csv", the one name left.
TextFormat FormatNamed(const std::string& name) {
  if (name == "aiken") return TextFormat::kAiken;
  if (name == "gift") return TextFormat::kGift;
  if (name == "tsv") return TextFormat::kTsv;
  return TextFormat::kCsv;
}

// Used with transform, so the field receives the spelling in this list: "GIFT" is stored as
// "gift".
CLI::IsMember TextFormats() { return CLI::IsMember({"csv", "tsv", "aiken", "gift"}, CLI::ignore_case); }

// The separator as typed, or its name, which completion offers.
CLI::Validator SeparatorNamed() {
  // The validator edits the value in place and returns an empty string to accept it, or the error
  // text to refuse it. "tab" stays a word here and becomes the character in RunExport.
  return CLI::Validator(
      [](std::string& value) {
        if (value == "comma") value = ",";
        if (value == "semicolon") value = ";";
        return value == "," || value == ";" || value == "tab" ? std::string()
                                                              : "give ',', ';' or tab, not " + value;
      },
      "{comma,semicolon,tab}");
}

}  // namespace

FileCommandLine::FileCommandLine(CLI::App& app) {
  // In the order the tool's help lists them.
  AddImport(app);
  AddExport(app);
  AddShuffle(app);
  AddCheck(app);
  AddNewLog(app);
}

void FileCommandLine::AddImport(CLI::App& app) {
  import_ = app.add_subcommand("import", "Make a test file (.TST) from CSV, TSV, Aiken or GIFT text");
  import_
      ->add_option("INPUT", importRequest_.input,
                   "CSV (.csv), TSV (.tsv), Aiken (.txt, .aiken) or GIFT (.gift) file, UTF-8")
      ->required();
  import_
      ->add_option("-o,--output", importRequest_.output,
                   "The test file to write: 1 to 8 letters or digits and .TST")
      ->required();
  // The field stays empty when the option is not given, which RunImport takes as no format asked
  // for.
  import_
      ->add_option("--format", importFormat_, "csv, tsv, aiken or gift; by default told by INPUT's extension")
      ->transform(TextFormats());
  import_->add_flag("-f,--force", importRequest_.replace, "Replace the test file if it exists");
  import_->add_flag("--only-multiple-choice", importRequest_.onlyMultipleChoice,
                    "Skip, with a note, the questions of other kinds in a question bank (true-false, "
                    "essay, other numbers of answers) instead of refusing the file");
  CLI::Option* shuffle = import_->add_flag("--shuffle", importRequest_.shuffle,
                                           "Give each question its choices in a new order, as shuffle does");
  // The parser refuses --seed without --shuffle, since a seed alone would have nothing to order.
  import_->add_option("--seed", importRequest_.seed, "With --shuffle: the same seed gives the same order")
      ->needs(shuffle);
}

void FileCommandLine::AddExport(CLI::App& app) {
  export_ =
      app.add_subcommand("export", "Write a test file as CSV, TSV, Aiken or GIFT text to standard output");
  export_->add_option("FILE", exportPath_, "The test file (.TST)")->required();
  export_->add_option("--format", exportFormat_, "csv (the default), tsv, aiken or gift")
      ->transform(TextFormats());
  export_->add_flag("--bom", exportBom_, "Start with the UTF-8 byte order mark, for spreadsheets that guess");
  // No default is stored, so that RunExport can tell an explicit ',' from no option at all.
  export_
      ->add_option("--separator", exportSeparator_,
                   "CSV cut by ',' (the default), ';' or tab (also named comma, semicolon), as "
                   "spreadsheets of languages with a decimal comma want")
      ->transform(SeparatorNamed());
}

void FileCommandLine::AddShuffle(CLI::App& app) {
  shuffle_ = app.add_subcommand(
      "shuffle", "Write a copy of a test with each question's choices in a new order (another form)");
  shuffle_->add_option("FILE", shuffleRequest_.input, "The test file (.TST)")->required();
  shuffle_
      ->add_option("-o,--output", shuffleRequest_.output,
                   "The copy to write: 1 to 8 letters or digits and .TST")
      ->required();
  shuffle_->add_option("--seed", shuffleRequest_.seed,
                       "The same seed gives the same form (default: a fresh one)");
  shuffle_->add_flag("-f,--force", shuffleRequest_.replace, "Replace the copy if it exists");
}

void FileCommandLine::AddCheck(CLI::App& app) {
  check_ = app.add_subcommand("check", "Check test files (.TST), score logs (.SCR) and answers logs (.ANS)");
  // Bound to a vector, the option takes several files, and being required it needs at least one.
  check_->add_option("FILE", checkPaths_, "The files to check")->required();
}

void FileCommandLine::AddNewLog(CLI::App& app) {
  newLog_ = app.add_subcommand(
      "new-log",
      "Create the empty score log QUILL.SCR and answers log QUILL.ANS (a score log there is kept)");
  newLog_->add_option("FOLDER", logFolder_, "The folder of the tests (default: the current folder)");
  newLog_->add_flag("--scores-only", scoresOnly_, "Create the score log alone, no answers log");
  // Once the way to ask for the answers log, which is now made anyway.
  newLog_->add_flag("--answers", answersLog_, "Create the answers log too (the default)");
}

std::optional<int> FileCommandLine::Run(std::ostream& out, std::ostream& err) {
  // parsed() is true only after the parser has met that subcommand, so a call before the parse
  // would find none.
  if (import_->parsed()) return RunImport(out, err);
  if (export_->parsed()) return RunExport(out, err);
  if (shuffle_->parsed()) return Shuffle(shuffleRequest_, out, err);
  if (check_->parsed()) return Check(checkPaths_, out, err);
  if (newLog_->parsed()) return RunNewLog(out, err);
  return std::nullopt;
}

int FileCommandLine::RunImport(std::ostream& out, std::ostream& err) {
  // Without --format the request keeps the format it was made with.
  if (!importFormat_.empty()) importRequest_.format = FormatNamed(importFormat_);
  return Import(importRequest_, out, err);
}

int FileCommandLine::RunExport(std::ostream& out, std::ostream& err) const {
  TextFormat format = FormatNamed(exportFormat_);
  // The separator starts as the one natural to the format, a tab for TSV; only an accepted
  // --separator replaces it.
  ExportOptions options{exportBom_, format == TextFormat::kTsv ? '\t' : ','};
  if (!exportSeparator_.empty()) {
    // The validator let through only ",", ";" or "tab", so apart from "tab" the first character is
    // the whole value.
    char separator = exportSeparator_ == "tab" ? '\t' : exportSeparator_[0];
    // TSV with tab asks for the same thing twice and passes; TSV with ',' or ';' is refused, as is
    // Aiken or GIFT with any separator.
    if (format != TextFormat::kCsv && !(format == TextFormat::kTsv && separator == '\t')) {
      err << "quilltool export: --separator is for CSV; give --format csv or leave --format out\n";
      return kExitBadUsage;
    }
    options.separator = separator;
    // CSV cut by tabs is TSV, so "--separator tab" alone ends with the same format and separator
    // as "--format tsv".
    if (separator == '\t') format = TextFormat::kTsv;
  }
  return Export(exportPath_, format, out, err, options);
}

int FileCommandLine::RunNewLog(std::ostream& out, std::ostream& err) const {
  // This check is the only use of answersLog_; whether the answers log is made depends on
  // scoresOnly_ alone.
  if (scoresOnly_ && answersLog_) {
    err << "quilltool new-log: --scores-only and --answers ask for opposites; give one\n";
    return kExitBadUsage;
  }
  return NewLog(logFolder_, !scoresOnly_, out, err);
}

}  // namespace quill::tool
