#pragma once

namespace quill {

// The files a class folder holds beside its tests, by the names the
// program opens and the teacher's tool lays out, checks and reads. Arrays,
// so that each serves a call that wants a C string as well as a view.
inline constexpr char kScoreLogName[] = "QUILL.SCR";      // the score log
inline constexpr char kAnswersLogName[] = "QUILL.ANS";    // the answers log, when the teacher made one
inline constexpr char kPracticeListName[] = "QUILL.PRA";  // the tests that may be practised
inline constexpr char kSpoolFolderName[] = "QUILL.SPL";   // runs waiting for the logs' lock

}  // namespace quill
