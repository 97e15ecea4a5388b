#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tool/log_commands.h"

namespace CLI {
class App;
}

namespace quill::tool {

// The commands on the score and answers logs, on the tool's command line:
// scores, history, review, retry, stats and report.
class LogCommandLine {
 public:
  explicit LogCommandLine(CLI::App& app);
  // The exit code of the command given, or none when it was another one.
  std::optional<int> Run(std::ostream& out, std::ostream& err) const;

 private:
  void AddScores(CLI::App& app);
  void AddHistory(CLI::App& app);
  void AddReview(CLI::App& app);
  void AddRetry(CLI::App& app);
  void AddStats(CLI::App& app);
  void AddReport(CLI::App& app);
  std::optional<int> FromDatabase(const std::string& target, std::ostream& out, std::ostream& err) const;

  CLI::App* scores_;
  CLI::App* history_;
  CLI::App* review_;
  CLI::App* retry_;
  CLI::App* stats_;
  CLI::App* report_;
  std::vector<std::string> logs_;
  ReportFormat format_;
  RunChoice choice_;
  std::string quizPath_;
  std::string output_;
  bool replace_ = false;
  std::optional<std::string> db_;
};

}  // namespace quill::tool
