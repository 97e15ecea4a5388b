#include <gtest/gtest.h>

#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::EntryBytes;
using testing::ScriptedProgram;

// One student from the program's start to its exit through the menu.
TEST(WholeRun, OpenTestAndExitAppendOneRecord) {
  ScriptedProgram p;
  const std::string earlier(62, 'e');
  p.folder.Write("QUILL.SCR", earlier + earlier + "partial");
  p.folder.Write("algebra1.tst", EntryBytes("x + x", {"2x", "x2", "xx", "0"}, "1") +
                                     EntryBytes("x * x", {"x^2", "2x", "1", "0"}, "1") +
                                     EntryBytes("x - x", {"0", "1", "x", "-x"}, "1") +
                                     EntryBytes("x / x", {"1", "x", "0", "2"}, "1"));
  p.platform.Type("\r\r");        // Open: Enter on the bar, Enter in its pull-down
  p.platform.Type("algebra1\r");  // the base name
  p.platform.Type("tt");          // Test by its hot letter, twice
  p.platform.Type("ann lee\r");   // the student
  p.platform.Type("1121");        // three of four right, whatever the order
  p.platform.Type("\x1b");        // the warning for 75.00
  p.platform.Type("ee");          // Exit

  std::string rating, header;
  p.platform.onPause = [&](int ms) {
    if (ms != 2000) return;
    rating = p.platform.Text(10, 12, 61);
    header = p.platform.Text(6, 4, 30);
  };
  EXPECT_EQ(p.Run(), 0);
  EXPECT_EQ(p.platform.KeysLeft(), 0u);
  EXPECT_EQ(header, "ann, your score thus far is");
  EXPECT_EQ(rating, "This score qualifies you as a  SO-SO WORD SCHOLAR.");

  std::string record;
  record += '\x28';
  record += "ann lee" + std::string(33, ' ');
  record += '\x08';
  record += "ALGEBRA1";
  record += '\x04';
  record += "TST*";
  record += '\x06';
  record += " 75.00";
  ASSERT_EQ(record.size(), 62u);
  EXPECT_EQ(p.folder.Read("QUILL.SCR"), earlier + earlier + record);
}

}  // namespace
}  // namespace quill
