// A million random key codes typed into whole programs on the scripted
// platform, one program after another as each ends: none may crash, hang,
// put the cursor off the page, open a second framed window, show the
// cursor outside a field being edited, or leave a record in the score log
// that is not whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quiz/run/score_record.h"
#include "screen/char_set.h"
#include "screen/windows.h"
#include "support/program_fixture.h"
#include "support/test_data.h"

namespace quill {
namespace {

using testing::EntryBytes;
using testing::TempFolder;

// Under the sanitizers each key costs a few times as much: a quarter of them.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kDefaultKeys = 250'000;
#else
constexpr std::size_t kDefaultKeys = 1'000'000;
#endif

std::size_t KeyCount() {
  const char* value = std::getenv("QUILL_RANDOM_KEYS");
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : kDefaultKeys;
}

// Half the keys are any code at all (an extended key as 0 and any scan
// code); half are the keys the program acts on, so that the keys reach its
// windows: the menu's letters, Enter, Esc, arrows, answers, the name of
// the test "A" and a rare keyboard break.
std::vector<std::uint8_t> RandomKeys(std::size_t count, std::mt19937& random) {
  static constexpr std::uint8_t kActed[] = {'1', '2', '3', '4', '1',  '2',  '3',  '4',  '1', '2', '3', '4',
                                            '1', '2', '3', '4', '\r', '\r', '\r', '\r', 27,  'a', 'a', 'b',
                                            'o', 'o', 't', 't', 'T',  'e',  ' ',  8,    127, '`'};
  static constexpr std::uint8_t kArrows[] = {0x48, 0x50, 0x4B, 0x4D, 0x47, 0x4F, 0x53};
  std::vector<std::uint8_t> keys;
  keys.reserve(count + 1);
  while (keys.size() < count) {
    const unsigned pick = random() % 1000;
    if (pick < 500) {
      const auto code = static_cast<std::uint8_t>(random());
      if (code == 3) continue;  // the break is rarer, below
      keys.push_back(code);
      if (code == 0) keys.push_back(static_cast<std::uint8_t>(random()));
    } else if (pick < 940) {
      keys.push_back(kActed[random() % std::size(kActed)]);
    } else if (pick < 999) {
      keys.push_back(0);
      keys.push_back(kArrows[random() % std::size(kArrows)]);
    } else if (random() % 20 == 0) {
      keys.push_back(3);
    }
  }
  return keys;
}

// What the checks found, over all the programs.
struct Findings {
  std::size_t keyReads = 0;
  std::size_t cursorOffPage = 0;
  std::size_t extraWindows = 0;
  std::size_t cursorShownOutsideField = 0;
  std::size_t hangs = 0;
  std::string first;

  void Note(std::size_t& counter, const std::string& what) {
    if (counter++ == 0 && first.empty()) first = what;
  }
  std::size_t Faults() const { return cursorOffPage + extraWindows + cursorShownOutsideField + hangs; }
};

// The fields the line editor edits: the test's base name and the
// student's name. The backquote's gap marker may take the text, and the
// cursor with it, up to 76 cells from the field's start, past the row's end.
bool InEditedField(CursorPos pos) {
  constexpr int kMostCells = 76;
  return (pos.row == 23 && pos.column >= 38 && pos.column <= 38 + kMostCells) ||
         (pos.row == 12 && pos.column >= 12 && pos.column <= 12 + kMostCells);
}

// How many of the program's framed windows show all four corners of their
// frame.
int FramedWindowsOn(const ScriptedPlatform& platform) {
  int shown = 0;
  for (const WindowGeometry& w : {kTitleWindow, kFilePickerWindow, kSignInWindow, kQuizWindow}) {
    const int right = w.column + w.width - 1, bottom = w.row + w.height - 1;
    shown += platform.CharAt(w.column, w.row) == frame::kTopLeft &&
             platform.CharAt(right, w.row) == frame::kTopRight &&
             platform.CharAt(w.column, bottom) == frame::kBottomLeft &&
             platform.CharAt(right, bottom) == frame::kBottomRight;
  }
  return shown;
}

struct Hang {};

TEST(RandomKeys, AMillionKeysNeverCrashHangOrBreakTheScreenOrTheLog) {
  const std::size_t count = KeyCount();
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const std::vector<std::uint8_t> keys = RandomKeys(count, random);

  TempFolder folder;
  folder.Write("A.TST", EntryBytes("x + x", {"2x", "x2", "xx", "0"}, "1") +
                            EntryBytes("x * x", {"x^2", "2x", "1", "0"}, "2") +
                            EntryBytes("x - x", {"0", "1", "x", "-x"}, "3"));
  folder.Write("B.TST", EntryBytes("Only", {"one", "two", "three", "four"}, "4"));
  folder.Write("QUILL.SCR", "");

  Findings found;
  std::size_t programs = 0, exits = 0, breaks = 0;
  std::size_t next = 0;
  auto start = std::chrono::steady_clock::now();
  while (next < keys.size() && found.Faults() == 0) {
    ScriptedPlatform platform(folder.path());
    Program program(platform.platform());
    ++programs;
    for (std::size_t i = next; i < keys.size(); ++i) platform.Key(keys[i]);
    int pausesSinceKey = 0;
    platform.onPause = [&](int) {
      if (++pausesSinceKey > 10'000) {
        found.Note(found.hangs, "pauses without end at key " + std::to_string(next));
        throw Hang{};
      }
    };
    platform.onKeyRead = [&] {
      ++found.keyReads;
      pausesSinceKey = 0;
      const std::string at = " at key " + std::to_string(keys.size() - platform.KeysLeft());
      CursorPos pos = platform.CursorPosition();
      if (pos.column < 1 || pos.row < 1 || pos.row > kRows || (pos.column > kColumns && !InEditedField(pos)))
        found.Note(found.cursorOffPage, "cursor off the page" + at);
      if (FramedWindowsOn(platform) > 1) found.Note(found.extraWindows, "two framed windows" + at);
      if (!CursorHidden(platform.CursorShape()) && !InEditedField(pos))
        found.Note(found.cursorShownOutsideField, "cursor shown at column " + std::to_string(pos.column) +
                                                      ", row " + std::to_string(pos.row) + at);
    };
    try {
      program.Run();
    } catch (const ProcessEnded& ended) {
      (ended.exitCode == 255 ? breaks : exits) += 1;
    } catch (const ScriptExhausted&) {
    } catch (const Hang&) {
    }
    const std::size_t consumed = keys.size() - next - platform.KeysLeft();
    next += consumed;
    if (consumed == 0) break;  // a program that read no key would repeat for ever
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Every record whole: the name of its full length, the test's base name,
  // the kind and a score of six characters.
  const std::string log = folder.Read("QUILL.SCR");
  EXPECT_EQ(log.size() % ScoreRecord::kSize, 0u);
  std::size_t faultyRecords = 0;
  for (std::size_t at = 0; at + ScoreRecord::kSize <= log.size(); at += ScoreRecord::kSize) {
    ScoreRecord r;
    r.Read(std::span<const std::uint8_t, ScoreRecord::kSize>(
        reinterpret_cast<const std::uint8_t*>(log.data() + at), ScoreRecord::kSize));
    const bool whole = r.name.length() == 40 &&
                       (r.testName == std::string_view("A") || r.testName == std::string_view("B")) &&
                       r.kind == kTestScoreKind && r.score.length() == 6;
    if (!whole) ++faultyRecords;
  }

  EXPECT_EQ(next, keys.size()) << "keys left unread";
  EXPECT_EQ(found.Faults(), 0u) << found.first << " (seed " << seed << ")";
  EXPECT_EQ(faultyRecords, 0u);
  std::printf(
      "random keys (seed %u): %zu key codes, %zu key reads, %zu programs (%zu exits, %zu breaks), "
      "%zu records appended, %zu faulty; cursor off page %zu, second window %zu, cursor shown outside a "
      "field %zu, hangs %zu; %.1f s\n",
      seed, next, found.keyReads, programs, exits, breaks, log.size() / ScoreRecord::kSize, faultyRecords,
      found.cursorOffPage, found.extraWindows, found.cursorShownOutsideField, found.hangs, seconds);
}

}  // namespace
}  // namespace quill
