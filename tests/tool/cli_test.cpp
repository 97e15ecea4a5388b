// Runs of the built quilltool itself: the command line, the streams and the
// exit codes a teacher's script sees.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_folder.h"
#include "tool_support.h"

namespace quill {
namespace {

using testing::TempFolder;

// What one run left behind: the exit code, or -1 if the tool did not exit by itself, and its two
// output streams kept apart.
struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// Runs quilltool with the arguments (plain words, as a shell reads them)
// in the folder.
ToolRun Tool(const TempFolder& folder, const std::string& arguments) {
  // The arguments are not quoted, so the shell splits and expands them, and a test that needs a
  // special character has to quote it itself. The folder and the tool's path are in single quotes
  // and must not contain one. The output files are named relative to the folder entered by cd.
  std::string command = "cd '" + folder.path() + "' && '" + QUILL_TOOL + "' " + arguments + " >.out 2>.err";
  int status = std::system(command.c_str());
  // system returns a wait status and not the exit code, which has to be taken out with
  // WEXITSTATUS. That is only meaningful after a normal exit, so a run ended by a signal gives -1.
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.Read(".out"), folder.Read(".err")};
  // The captured output is removed so that the folder holds only what the test and the tool put
  // there.
  std::remove(folder.PathOf(".out").c_str());
  std::remove(folder.PathOf(".err").c_str());
  return run;
}

TEST(QuilltoolCli, HelpForTheToolAndEachCommand) {
  TempFolder folder;
  ToolRun help = Tool(folder, "--help");
  EXPECT_EQ(help.code, 0);
  for (std::string_view word : {"import", "export", "shuffle", "check", "new-log", "scores", "history",
                                "review", "retry", "stats", "report", "Exit status"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  struct Case {
    std::string_view command;
    std::string_view mentions;
  };
  // Each pair asks one command for its help and looks for one word in it, so a command with
  // several options to check appears more than once.
  for (Case c :
       {Case{"import", "--force"}, Case{"import", "--only-multiple-choice"}, Case{"import", "--shuffle"},
        Case{"export", "--bom"}, Case{"export", "--separator"}, Case{"shuffle", "--seed"},
        Case{"check", "FILE"}, Case{"new-log", "--answers"}, Case{"new-log", "--scores-only"},
        Case{"scores", "--bom"}, Case{"history", "--name"}, Case{"review", "--run"},
        Case{"retry", "--output"}, Case{"stats", "TEST"}, Case{"report", "FOLDER"}}) {
    ToolRun run = Tool(folder, std::string(c.command) + " --help");
    EXPECT_EQ(run.code, 0) << c.command;
    EXPECT_NE(run.out.find("Usage: quilltool " + std::string(c.command)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(c.mentions), std::string::npos) << run.out;
  }
  EXPECT_EQ(Tool(folder, "--version").out, "quilltool 1.1\n");
  EXPECT_EQ(Tool(folder, "-V").out, "quilltool 1.1\n");
}

// Each command line must give exit code 2, a message on the error stream and nothing on the output
// stream, so a script that pipes the output never takes an error for data.
TEST(QuilltoolCli, BadUsageIsExitCodeTwo) {
  TempFolder folder;
  folder.Write("in.csv", "question,choice1,choice2,choice3,choice4,answer\nq,a,b,c,d,1\n");
  // The empty text runs the tool without arguments. X.TST is never made, so the lines that name it
  // must fail on their arguments and not on the missing file. Others set options against each
  // other or leave out what an option needs: --seed without --shuffle, or a separator for the gift
  // format.
  for (std::string_view arguments : {"",
                                     "frobnicate",
                                     "import in.csv",
                                     "import -o X.TST",
                                     "export",
                                     "export X.TST --format pdf",
                                     "check",
                                     "import in.csv -o X.DOC",
                                     "scores --colour",
                                     "shuffle X.TST",
                                     "shuffle X.TST -o Y.TST --seed x",
                                     "scores --bom",
                                     "review",
                                     "retry --name a --test b",
                                     "stats",
                                     "report",
                                     "review --name a --run 0",
                                     "import in.csv -o X.TST --seed 3",
                                     "export X.TST --separator '|'",
                                     "export X.TST --format gift --separator ';'",
                                     "new-log --answers --scores-only"}) {
    ToolRun run = Tool(folder, std::string(arguments));
    EXPECT_EQ(run.code, 2) << arguments;
    EXPECT_NE(run.err, "") << arguments;
    EXPECT_EQ(run.out, "") << arguments;
  }
  // The refused import must not have created its output either.
  EXPECT_FALSE(folder.Exists("X.DOC"));
}

TEST(QuilltoolCli, AnOptionTakenFromAFilesNameIsQuotedSafe) {
  TempFolder folder;
  // The shell's printf turns \033 and \007 into the real bytes 27 and 7, which with the text
  // between them would set a terminal's title.
  ToolRun run = Tool(folder, "check a \"--x$(printf '\\033]0;owned\\007')\"");
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.err.find("--xU+001B]0;ownedU+0007"), std::string::npos) << run.err;
  // The escape byte may appear only spelt out as U+001B; passed on raw, it would be carried out by
  // the terminal that shows the message.
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
}

// One folder serves all the steps, and each builds on the files of those before it, so their order
// matters.
TEST(QuilltoolCli, ATeachersSession) {
  TempFolder folder;
  folder.Write("week1.csv",
               "question,choice1,choice2,choice3,choice4,answer\nWhat is 'terse'?,Brief,Long,Kind,Wet,A\n");
  ToolRun made = Tool(folder, "import week1.csv -o WEEK1.TST");
  EXPECT_EQ(made.code, 0) << made.err;
  EXPECT_EQ(made.out, "WEEK1.TST: 1 question from week1.csv\n");
  // WEEK1.TST is there by now: without --force the import fails with 1, and with it the file is
  // replaced.
  EXPECT_EQ(Tool(folder, "import week1.csv -o WEEK1.TST").code, 1);
  EXPECT_EQ(Tool(folder, "import week1.csv -o WEEK1.TST --force").code, 0);

  // The quotes around ';' are for the shell, which would otherwise end the command there. The
  // answer given as A in the source comes out as 1 here and as A again in the aiken format.
  for (std::string_view separator : {"';'", "semicolon"})
    EXPECT_EQ(Tool(folder, "export WEEK1.TST --separator " + std::string(separator)).out,
              "question;choice1;choice2;choice3;choice4;answer\nWhat is 'terse'?;Brief;Long;Kind;Wet;1\n");
  EXPECT_EQ(
      Tool(folder, "export WEEK1.TST --separator tab").out,
      "question\tchoice1\tchoice2\tchoice3\tchoice4\tanswer\nWhat is 'terse'?\tBrief\tLong\tKind\tWet\t1\n");

  ToolRun exported = Tool(folder, "export WEEK1.TST --format aiken");
  EXPECT_EQ(exported.code, 0);
  EXPECT_EQ(exported.out, "What is 'terse'?\nA. Brief\nB. Long\nC. Kind\nD. Wet\nANSWER: A\n");

  EXPECT_EQ(Tool(folder, "new-log").code, 0);
  // The first new-log took the current folder by default; naming it as "." must find the same log
  // and keep it.
  ToolRun again = Tool(folder, "new-log .");
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("it is kept"), std::string::npos);

  ToolRun checked = Tool(folder, "check WEEK1.TST QUILL.SCR");
  EXPECT_EQ(checked.code, 0);
  EXPECT_EQ(checked.out, "WEEK1.TST: ok (1 entry)\nQUILL.SCR: ok (0 records)\n");

  // One whole record followed by 4 bytes. The record is still listed on the output stream, while
  // the torn end is told on the error stream and makes the exit code 1.
  folder.Write("QUILL.SCR", testing::ScoreBytes("Ada Lovelace", "WEEK1", "100.00") + "torn");
  ToolRun scores = Tool(folder, "scores --csv");
  EXPECT_EQ(scores.code, 1);
  EXPECT_EQ(scores.out, "name,test,score\nAda Lovelace,WEEK1,100.00\n");
  EXPECT_EQ(scores.err, "QUILL.SCR: the last record is torn (4 bytes after record 1); it is not listed\n");
  EXPECT_EQ(Tool(folder, "check QUILL.SCR").code, 1);

  // The program finds the log whatever the case of its name; so does scores.
  std::rename(folder.PathOf("QUILL.SCR").c_str(), folder.PathOf("quill.scr").c_str());
  // Writes one whole record over the torn log under its new name, so the exit code can be 0 again.
  // The rename before it leaves no second log in capitals.
  folder.Write("quill.scr", testing::ScoreBytes("Ada Lovelace", "WEEK1", "100.00"));
  ToolRun found = Tool(folder, "scores");
  EXPECT_EQ(found.code, 0) << found.err;
  EXPECT_NE(found.out.find("Ada Lovelace  WEEK1  100.00"), std::string::npos) << found.out;
}

}  // namespace
}  // namespace quill
