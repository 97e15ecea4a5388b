/*
 * Drives the program's start and exit on a scripted platform and checks what they leave there:
 * text cells, attributes, cursor, queued keys and exit codes. The first test uses loose parts
 * because it looks at the screen object itself; the others run a whole program. Input such as the
 * time or typed keys is set before StartUp or Run, and the platform is read afterwards.
 */
#include "shell/shell.h"

#include <gtest/gtest.h>

#include "support/program_fixture.h"
#include "support/program_parts.h"

namespace quill {
namespace {

using testing::ScriptedParts;
using testing::ScriptedProgram;

TEST(StartUp, DisplayKindChoosesModeAndScheme) {
  struct Case {
    std::uint8_t modeByte;
    std::uint8_t modeSet;
    ColourScheme scheme;
  };
  // Mode byte 7 keeps mode 7 and the monochrome scheme; 3 stays 3 and 2 is switched to 3, both
  // with the colour scheme.
  for (Case c : {Case{7, 7, kMonochromeScheme}, Case{3, 3, kColourScheme}, Case{2, 3, kColourScheme}}) {
    ScriptedParts p;
    p.platform.SetVideoModeByte(c.modeByte);
    p.StartUp();
    const Screen& s = p.parts.screen;
    EXPECT_EQ(p.platform.lastTextMode(), c.modeSet);
    EXPECT_EQ(s.isColour(), c.modeByte != 7);
    const ColourScheme& got = s.scheme();
    EXPECT_EQ((std::array{got.attrMenuItem, got.attrMenuHot, got.attrMenuFrame, got.attrText,
                          got.attrEmphasis, got.attrFrame}),
              (std::array{c.scheme.attrMenuItem, c.scheme.attrMenuHot, c.scheme.attrMenuFrame,
                          c.scheme.attrText, c.scheme.attrEmphasis, c.scheme.attrFrame}));
  }
}

TEST(StartUp, TitleWindowStandsAlone15SecondsOnABlankPage) {
  ScriptedProgram p;
  ScriptedPlatform& platform = p.platform;
  TextPage during{};
  // StartUp has taken the title down again by the time it returns, so the page is copied while the
  // pause runs.
  platform.onPause = [&](int ms) {
    EXPECT_EQ(ms, 1500);
    during = platform.Page();
  };
  p.StartUp();
  ASSERT_EQ(platform.pauses().size(), 1u);
  for (int row = 1; row <= kRows; ++row)
    for (int c = 1; c <= kColumns; ++c) {
      std::uint8_t ch = during[CellOffset(c, row)];
      std::uint8_t attr = during[CellOffset(c, row) + 1];
      bool inside = c >= 9 && c <= 47 && row >= 3 && row <= 10;
      bool frameCell = inside && (c == 9 || c == 47 || row == 3 || row == 10);
      if (!inside) {
        ASSERT_EQ(ch, ' ') << c << "," << row;
        ASSERT_EQ(attr, 0x07) << c << "," << row;
      } else if (frameCell) {
        ASSERT_EQ(attr, 0x0B) << c << "," << row;
      } else {
        ASSERT_EQ(attr, 0x0F) << c << "," << row;
        // The title's 33 characters fill columns 12 to 44; those cells skip the blank check and
        // are compared as one string below.
        bool title = row == 4 && c >= 12 && c < 12 + 33;
        if (!title) {
          ASSERT_EQ(ch, ' ') << c << "," << row;
        }
      }
    }
  std::string title;
  for (int c = 12; c < 45; ++c) title.push_back(static_cast<char>(during[CellOffset(c, 4)]));
  EXPECT_EQ(title, "QUILLMARK TESTER             v1.1");
  EXPECT_EQ(during[CellOffset(9, 3)], 201);
  EXPECT_EQ(during[CellOffset(47, 10)], 188);
}

TEST(StartUp, EndsWithTheStatusLineAndTheCursorHidden) {
  ScriptedProgram p;
  p.platform.SetTime({13, 30, 0, 0});
  p.StartUp();
  ScriptedPlatform& platform = p.platform;
  EXPECT_EQ(platform.Text(1, 1, 76), PadRight("Quillmark Editor -- no errors detected.", 76).view());
  EXPECT_EQ(platform.AttrAt(76, 1), 0x1F);
  // 13:30 appears on a twelve-hour clock, padded to six columns.
  EXPECT_EQ(platform.Text(25, 14, 19), " 1:30P");
  EXPECT_EQ(platform.Text(25, 37, 47), "May 5, 1992");
  for (int row = 3; row <= 10; ++row)
    for (int c = 9; c <= 47; ++c) ASSERT_EQ(platform.AttrAt(c, row), 0x07);
  EXPECT_TRUE(CursorHidden(platform.CursorShape()));
  // The shape from before the start is kept, and is the one the exit puts back.
  EXPECT_EQ(p.Drive([&] { p.program.ExitProgram(); }), 0);
  EXPECT_EQ(platform.CursorShape(), kUnderlineCursor);
}

TEST(StartUp, KeysTypedDuringTheTitleStayQueued) {
  ScriptedProgram p;
  p.platform.Type("ab");
  p.StartUp();
  EXPECT_EQ(p.platform.KeysLeft(), 2u);
}

TEST(ExitProgram, LeavesABlankScreenTheStartupCursorAndCodeZero) {
  ScriptedProgram p;
  p.StartUp();
  // Moved away first, so that finding it at 1,1 shows the exit put it there.
  p.platform.PlaceCursor({30, 9});
  EXPECT_EQ(p.Drive([&] { p.program.ExitProgram(); }), 0);
  for (int row = 1; row <= kRows; ++row) ASSERT_EQ(p.platform.Text(row), std::string(80, ' '));
  EXPECT_EQ(p.platform.CursorPosition(), (CursorPos{1, 1}));
  EXPECT_EQ(p.platform.CursorShape(), kUnderlineCursor);
}

TEST(KeyboardBreak, EndsWith255AndLeavesTheScreen) {
  ScriptedProgram p;
  // Byte 3 is Ctrl-C. Unlike ExitProgram, this end clears nothing: the top row keeps its attribute
  // and the cursor stays hidden.
  p.platform.Type("\x03");
  EXPECT_EQ(p.Run(), 255);
  EXPECT_EQ(p.platform.echoed(), "^C\r\n");
  EXPECT_TRUE(CursorHidden(p.platform.CursorShape()));
  EXPECT_EQ(p.platform.AttrAt(1, 1), 0x1F);
}

}  // namespace
}  // namespace quill
