/*
 * Binds the options of two subcommands to this object's fields, which the parser fills while it
 * reads the command line, so the object must outlive parsing and Run has to come after it.
 */
#include "tool/class_cli.h"

#include <CLI/CLI.hpp>

#include "tool/collect.h"

namespace quill::tool {

ClassCommandLine::ClassCommandLine(CLI::App& app) {
  collect_ = app.add_subcommand(
      "collect", "Copy what is new in class folders' logs, and their tests, into one database");
  collect_->add_option("FOLDER", collectFolders_, "Class folders, each with QUILL.ANS and/or QUILL.SCR")
      ->required();
  collect_
      ->add_option("--db", collectTarget_,
                   "A SQLite file (made when missing) or a postgresql:// connection string")
      ->required();

  classSetup_ = app.add_subcommand(
      "class-setup", "Lay a class folder out for quillmark installed set-group-ID (run as root)");
  classSetup_->add_option("FOLDER", classSetupRequest_.folder, "The class folder (made when missing)")
      ->required();
  // Left out, this keeps the request's initial "quill"; the help text spells that name separately,
  // so change both together.
  classSetup_->add_option("--group", classSetupRequest_.group, "The program's group (default: quill)");
  // Left out, the optional stays empty, and ClassSetup takes the owner from the opened folder.
  classSetup_->add_option("--teacher", classSetupRequest_.teacher, "The owner (default: the folder's owner)");
}

std::optional<int> ClassCommandLine::Run(std::ostream& out, std::ostream& err) const {
  if (collect_->parsed()) return Collect(collectFolders_, collectTarget_, out, err);
  if (classSetup_->parsed()) return ClassSetup(classSetupRequest_, out, err);
  // Empty rather than 0, which would read as an exit code.
  return std::nullopt;
}

}  // namespace quill::tool
