/*
 * Checks the scripted platform's virtual clock and its playback of typed keys.
 */
#include "platform/scripted_platform.h"

#include <gtest/gtest.h>

#include "support/pc_codes.h"

namespace quill {
namespace {

TEST(ScriptedPlatform, PausesAndTonesTakeVirtualTime) {
  ScriptedPlatform p;
  p.SpeakerOn(440);
  p.Pause(120);
  p.SpeakerOn(350);
  p.Pause(120);
  p.SpeakerOff();
  ASSERT_EQ(p.tones().size(), 2u);
  EXPECT_EQ(p.tones()[0].hertz, 440);
  // The second tone starts where the first 120 ms pause ended, so SpeakerOn itself takes no time.
  EXPECT_EQ(p.tones()[1].startMs, 120);
  EXPECT_EQ(p.tones()[1].lengthMs, 120);
  EXPECT_EQ(p.nowMs(), 240);
}

TEST(ScriptedPlatform, BreakKeyEndsWith255AndExhaustedScriptStops) {
  ScriptedPlatform p;
  p.Type("a\x03");
  EXPECT_EQ(p.ReadKey(), Key::Character('a'));
  try {
    p.ReadKey();
    FAIL();
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.exitCode, 255);
  }
  EXPECT_EQ(p.echoed(), "^C\r\n");
  // Both typed keys are used up, so another read throws.
  EXPECT_THROW(p.ReadKey(), ScriptExhausted);
}

}  // namespace
}  // namespace quill
