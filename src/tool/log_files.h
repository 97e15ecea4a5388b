#pragma once

#include <memory>
#include <vector>

#include "tool/run_source.h"

namespace quill::tool {

// The runs of answers logs and score logs as files, read without their
// lock: each log as it stood when first read, whole records only. A last
// record cut short is a fault, told and left out, except while the program
// is still writing it (it holds the lock, or the log grew meanwhile): then
// it is left for the next command. A log of any size is read in 1 MiB
// pieces; a hole in a sparse log reads as records of zeros without being
// read.
std::unique_ptr<RunSource> OpenLogFiles(std::vector<LogSource> answersLogs, std::vector<LogSource> scoreLogs);

}  // namespace quill::tool
