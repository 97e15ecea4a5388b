#pragma once

#include <optional>

#include "messages/messages.h"
#include "platform/platform.h"
#include "quiz/file/quiz_entry.h"
#include "quiz/file/quiz_state.h"
#include "quiz/run/run_logs.h"
#include "quiz/run/shuffle.h"
#include "quiz/run/sign_in.h"
#include "screen/keyboard.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"

namespace quill {

// The Test command: sign-in, the questions, the score, the score log and
// the answers log. Given RunKind::kPractice it gives a practice instead,
// which shows the right answer after a wrong one, brings the misses back
// and keeps no score.
class QuizRun {
 public:
  QuizRun(Platform platform, Screen& screen, Windows& windows, Keyboard& keyboard, StatusLine& statusLine,
          Messages& messages, QuizState& state, RunKind kind = RunKind::kTest)
      : signIn_(screen, windows, keyboard, statusLine, state),
        shuffle_(platform.clock),
        runLogs_(platform.files, platform.console),
        console_(platform.console),
        files_(platform.files),
        clock_(platform.clock),
        process_(platform.process),
        screen_(screen),
        windows_(windows),
        keyboard_(keyboard),
        messages_(messages),
        state_(state),
        kind_(kind) {}

  void RunTest();

 private:
  StudentSignIn signIn_;
  QuestionShuffle shuffle_;
  RunLogs runLogs_;

  // The counts of a test so far: answers judged right, questions shown.
  struct Tally {
    int right = 0;
    int asked = 0;
  };

  // The steps of RunTest, in order (quiz_run.cpp).
  //
  // Why the run may not start, as the message that tells the student; 0
  // when it may.
  MessageCode Refusal();
  // Opens the test window with the student's first name, the score line
  // at nothing yet, the choices' labels and the prompt, which stay.
  void ShowQuizWindow();
  // Asks the questions in their order, each judged and its verdict shown,
  // the run kept in the logs once its last answer is judged; what that
  // keeping gave. Nothing when Esc left the run during a question: the
  // window is closed and the run kept and told of as abandoned.
  std::optional<KeptRun> AskQuestions(AnswersRecord& answers, Tally& tally);
  // After the last question: the rating, the warning of a poor score, the
  // rating's pause, what keeping the run gave, and the window closed.
  void FinishQuiz(const KeptRun& kept, const Tally& tally);
  // The two tone pairs and the poor-score message, which waits for Esc.
  void WarnOfPoorScore();

  // Shows one entry in place of the one before.
  void ShowEntry(const QuizEntry& entry);
  // Shows the entry and reads its answer: the answering key, or 0 when Esc
  // has left the run and closed the window.
  std::uint8_t AskEntry(const QuizEntry& entry);
  // The verdict on the answer, with the tones of a wrong one; true if right.
  bool ShowVerdict(const QuizEntry& entry, std::uint8_t answer);
  // Blanks the verdict once its pause is over.
  void ClearVerdict();
  // The entry's answer is the one-character text of the key.
  static bool IsRight(const QuizEntry& entry, std::uint8_t answer);
  // The key that answers the question, or 0 for Esc.
  std::uint8_t ReadAnswer();
  void ShowScore(int rightCount, int askedCount);
  // Clears the question and shows the rating; returns the whole percentage.
  int ShowRating(int rightCount, int askedCount);

  // Keeping the run (quiz_run_keep.cpp).
  //
  // Completes the run's record of answers, already holding the answers, as
  // of `kind`, and keeps it, with the score record when a test is
  // finished, in the logs. Shows nothing; the result is for ReportKept.
  // The caller holds the end of the process meanwhile.
  KeptRun KeepRun(AnswersRecord& answers, RunKind kind, int rightCount, int askedCount);
  // Tells of each failure of a KeepRun, in the order the logs were kept:
  // the score log's append and close, then the answers log.
  void ReportKept(const KeptRun& kept);

  // The practice (practice_run.cpp), in the open test window: its mark in
  // the header, the questions until each has been answered right once,
  // then the rating of the first answers.
  void Practise();
  // After a wrong answer in practice: the right choice marked until a key
  // is pressed. False when that key is Esc.
  bool ShowRightChoice(const QuizEntry& entry);
  // A choice's line, label and text, marked in the verdict's attribute or
  // as the question shows it.
  void DrawChoice(const QuizEntry& entry, int choice, bool marked);
  // Waits for a key under the prompt; false for Esc.
  bool WaitForKey();

  Console& console_;
  Files& files_;
  Clock& clock_;
  Process& process_;
  Screen& screen_;
  Windows& windows_;
  Keyboard& keyboard_;
  Messages& messages_;
  QuizState& state_;
  RunKind kind_;
};

}  // namespace quill
