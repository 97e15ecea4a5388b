/*
 * Checks how the terminal's abilities are worked out from environment values and from compiled
 * terminfo entries. The first tests pass environment values and colour counts straight to the
 * functions that choose a profile, the Esc delay and whether the page can be shown. The later ones
 * have Entry build terminfo bytes in memory, which are parsed directly or written to a temporary
 * folder and looked up by terminal name. The background erase test also reads the system's own
 * entries and is skipped where one is absent.
 */
#include "platform/host/terminal_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "platform/host/terminfo.h"
#include "support/temp_folder.h"

namespace quill {
namespace {

struct ProfileCase {
  const char* term;
  const char* noColor;
  const char* colorTerm;
  // Empty when there is no terminfo entry, which is not the same as 0, an entry without colours:
  // unknown-terminal still gets mode 3, while vt100 gets mode 7.
  std::optional<int> terminfoColours;
  int videoModeByte;
  bool trueColour;
};

// The rows also fix which setting wins: a non-empty NO_COLOR beats COLORTERM, COLORTERM beats a
// terminfo count of 0, and an unset or empty TERM gives monochrome whatever COLORTERM says.
TEST(TerminalProfile, DisplayKindAndColoursFollowTheEnvironment) {
  const std::vector<ProfileCase> cases = {
      {"xterm-256color", nullptr, nullptr, 256, 3, false},
      {"xterm-256color", nullptr, "truecolor", 256, 3, true},
      {"xterm-256color", nullptr, "24bit", 256, 3, true},
      {"xterm-256color", nullptr, "yes", 256, 3, false},
      {"xterm", nullptr, nullptr, 8, 3, false},
      {"unknown-terminal", nullptr, nullptr, std::nullopt, 3, false},
      {"vt100", nullptr, nullptr, 0, 7, false},
      {"vt100", nullptr, "truecolor", 0, 3, true},  // the terminal says so itself
      {"xterm-256color", "1", nullptr, 256, 7, false},
      {"xterm-256color", "1", "truecolor", 256, 7, false},
      {"xterm-256color", "", nullptr, 256, 3, false},  // NO_COLOR empty counts as unset
      {"dumb", nullptr, nullptr, std::nullopt, 7, false},
      {nullptr, nullptr, nullptr, std::nullopt, 7, false},
      {"", nullptr, "truecolor", std::nullopt, 7, false},
  };
  for (const ProfileCase& c : cases) {
    TerminalEnvironment environment{c.term, c.noColor, c.colorTerm, nullptr};
    TerminalProfile profile = ChooseTerminalProfile(environment, c.terminfoColours);
    // A null pointer must not be streamed or added to a string, so unset values are spelt out.
    std::string what = std::string("TERM=") + (c.term ? c.term : "(unset)") +
                       " NO_COLOR=" + (c.noColor ? c.noColor : "(unset)") +
                       " COLORTERM=" + (c.colorTerm ? c.colorTerm : "(unset)");
    EXPECT_EQ(profile.videoModeByte(), c.videoModeByte) << what;
    EXPECT_EQ(profile.trueColour, c.trueColour) << what;
  }
}

TEST(TerminalProfile, TextModeSevenIsAlwaysMonochrome) {
  TerminalProfile colour = ChooseTerminalProfile({"xterm", nullptr, "truecolor", nullptr}, 256);
  EXPECT_EQ(colour.ColourModeFor(3), ColourMode::kTrueColour);
  EXPECT_EQ(colour.ColourModeFor(7), ColourMode::kMonochrome);
  TerminalProfile standard = ChooseTerminalProfile({"xterm", nullptr, nullptr, nullptr}, 8);
  EXPECT_EQ(standard.ColourModeFor(3), ColourMode::kStandard);
  // With NO_COLOR set, even a request for mode 3 gives monochrome.
  TerminalProfile mono = ChooseTerminalProfile({"xterm", "1", nullptr, nullptr}, 256);
  EXPECT_EQ(mono.ColourModeFor(3), ColourMode::kMonochrome);
}

TEST(TerminalProfile, ScreenReaderWhenSetAndNotZero) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (auto [value, on] : cases) {
    // The fifth field is the screen reader setting; the other tests leave it out, which makes it
    // null.
    TerminalEnvironment environment{"xterm", nullptr, nullptr, nullptr, value};
    EXPECT_EQ(ChooseTerminalProfile(environment, 256).screenReader, on) << (value ? value : "(unset)");
  }
}

// Text that is not wholly a number of 0 or more gives the default of 25 ms, and larger numbers are
// held to 50: "1000" gives 50, "12ms" gives 25.
TEST(TerminalProfile, EscDelayFromEscdelay) {
  const std::vector<std::pair<const char*, int>> cases = {
      {nullptr, 25}, {"", 25},    {"10", 10}, {"0", 0},     {"50", 50},
      {"1000", 50},  {"abc", 25}, {"-5", 25}, {"12ms", 25},
  };
  for (auto [value, ms] : cases) EXPECT_EQ(EscDelayFrom(value), ms) << (value ? value : "(unset)");
}

// A named terminal without an entry is taken to place the cursor; "dumb" never is, even when its
// entry says it can.
TEST(TerminalProfile, OnlyATerminalThatPlacesTheCursorShowsThePage) {
  struct Case {
    const char* term;
    std::optional<bool> cursorAddressing;
    bool places;
  };
  for (Case c : {Case{"xterm-256color", true, true}, Case{"unknown-terminal", std::nullopt, true},
                 Case{"lpr", false, false}, Case{"dumb", std::nullopt, false}, Case{"dumb", true, false},
                 Case{"", std::nullopt, false}, Case{nullptr, std::nullopt, false}}) {
    EXPECT_EQ(PlacesCursor(c.term, c.cursorAddressing), c.places) << (c.term ? c.term : "(unset)");
  }
}

// A compiled terminfo entry with `numbers` numeric capabilities, colours at
// index 13, in the 16-bit or the 32-bit number format, and `strings` string
// capabilities of which only cursor addressing (index 10) is present.
std::vector<unsigned char> Entry(bool wide, int numbers, int colours, int strings = 0) {
  // The layout is a header of six 16-bit numbers, then the names, the booleans, the numbers, the
  // string offsets and the string table. With the fixed names and booleans, the numbers start at
  // byte 36: 12 + 21 + 2 = 35, and one pad byte.
  std::vector<unsigned char> bytes;
  auto put16 = [&](int v) {
    bytes.push_back(static_cast<unsigned char>(v & 0xFF));
    bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
  };
  const std::string names = "test|a test terminal";  // 20 bytes and its NUL
  const int booleans = 2;                            // odd total: a pad byte follows
  // The magic number tells the reader how wide the numbers are: 01036 for 32 bits, 0432 for 16.
  put16(wide ? 01036 : 0432);
  put16(static_cast<int>(names.size() + 1));
  put16(booleans);
  put16(numbers);
  put16(strings);
  // The size of the string table, which must agree with the single byte added at the end.
  put16(strings > 10 ? 1 : 0);
  bytes.insert(bytes.end(), names.begin(), names.end());
  bytes.push_back(0);
  for (int i = 0; i < booleans; ++i) bytes.push_back(1);
  if (bytes.size() % 2 != 0) bytes.push_back(0);
  for (int i = 0; i < numbers; ++i) {
    // The other numbers get values from 80 up, so reading the wrong index does not give the
    // expected colours.
    int v = i == 13 ? colours : 80 + i;
    put16(v);
    // The upper half follows the lower: 0x1000000 is written as 0 and then 0x100. A negative value
    // fills both halves with ones, so -1 stays -1.
    if (wide) put16(v < 0 ? -1 : v >> 16);
  }
  // Offset 0 points to the start of the string table; -1 marks a capability as absent.
  for (int i = 0; i < strings; ++i) put16(i == 10 ? 0 : -1);
  if (strings > 10) bytes.push_back(0);  // the string table: one empty text
  return bytes;
}

TEST(Terminfo, ReadsColoursInBothFormats) {
  EXPECT_EQ(TerminfoColours(Entry(false, 15, 8)), 8);
  EXPECT_EQ(TerminfoColours(Entry(false, 15, 256)), 256);
  EXPECT_EQ(TerminfoColours(Entry(true, 15, 0x1000000)), 0x1000000);
  EXPECT_EQ(TerminfoColours(Entry(false, 15, -1)), 0) << "capability absent";
  EXPECT_EQ(TerminfoColours(Entry(false, 5, 0)), 0) << "too few numbers to have colours";
  std::vector<unsigned char> cut = Entry(false, 15, 8);
  // 40 bytes leave room for two of the 15 numbers the header promises; colours would be at byte
  // 62.
  cut.resize(40);
  EXPECT_FALSE(TerminfoColours(cut));
  std::vector<unsigned char> bad = Entry(false, 15, 8);
  bad[0] = 0x7F;
  EXPECT_FALSE(TerminfoColours(bad));
}

TEST(Terminfo, ReadsCursorAddressing) {
  for (bool wide : {false, true}) {
    EXPECT_EQ(TerminfoCursorAddressing(Entry(wide, 15, 8, 20)), true) << wide;
    EXPECT_EQ(TerminfoCursorAddressing(Entry(wide, 15, 8, 10)), false) << "too few strings; " << wide;
  }
  std::vector<unsigned char> absent = Entry(false, 15, 8, 20);
  // Counted back from the end: one byte of string table, then the offsets of strings 10 to 19 at
  // two bytes each. In this entry of 107 bytes that is byte 86.
  std::size_t cup = absent.size() - 1 - 2 * (20 - 10);
  absent[cup] = 0xFE;  // -2: cancelled
  absent[cup + 1] = 0xFF;
  EXPECT_EQ(TerminfoCursorAddressing(absent), false);
  std::vector<unsigned char> cut = Entry(false, 15, 8, 20);
  // Cuts the entry just before the offset of cursor addressing, though the header still promises
  // 20 strings.
  cut.resize(cup);
  EXPECT_FALSE(TerminfoCursorAddressing(cut));
  // Eight bytes are fewer than the 12 of the header.
  EXPECT_FALSE(TerminfoCursorAddressing(std::vector<unsigned char>(8, 0)));
}

TEST(Terminfo, SearchesFoldersInOrder) {
  std::vector<std::string> folders = TerminfoFolders("/ti", "/home/u", "/a::/b");
  // Stops here if the list is short, since the lines below index into it.
  ASSERT_GE(folders.size(), 5u);
  EXPECT_EQ(folders[0], "/ti");
  EXPECT_EQ(folders[1], "/home/u/.terminfo");
  EXPECT_EQ(folders[2], "/a");
  EXPECT_EQ(folders[3], "/etc/terminfo") << "an empty entry is the system's folders";
  EXPECT_EQ(folders.back(), "/b");

  namespace fs = std::filesystem;
  const testing::TempFolder folder;
  const fs::path root = folder.path();
  fs::create_directories(root / "q");
  // An entry lies in a folder named after the first letter of the terminal or after that letter's
  // code in hex: 'q' is 0x71. One file goes in each, with different colours to tell them apart.
  fs::create_directories(root / "71");
  std::vector<unsigned char> entry = Entry(false, 15, 16);
  std::ofstream(root / "q" / "quillterm", std::ios::binary)
      .write(reinterpret_cast<const char*>(entry.data()), static_cast<std::streamsize>(entry.size()));
  entry = Entry(false, 15, 88);
  std::ofstream(root / "71" / "quillmac", std::ios::binary)
      .write(reinterpret_cast<const char*>(entry.data()), static_cast<std::streamsize>(entry.size()));
  // A folder that does not exist is passed over and the search goes on.
  EXPECT_EQ(LookUpTerminfoColours("quillterm", {"/nonexistent", root.string()}), 16);
  EXPECT_EQ(LookUpTerminfoColours("quillmac", {root.string()}), 88);
  EXPECT_FALSE(LookUpTerminfoColours("missing", {root.string()}));
  // A name that holds a path finds nothing.
  EXPECT_FALSE(LookUpTerminfoColours("../q/quillterm", {root.string()}));
}

// An entry is read as far as its first 4 KiB, whatever the length of its
// names: the facts of a file are those of its first 4 KiB.
TEST(Terminfo, AnEntryIsReadAsFarAsItsFirst4KiB) {
  namespace fs = std::filesystem;
  const testing::TempFolder folder;
  const fs::path root = folder.path();
  fs::create_directories(root / "l");
  // The unpadded entry has 107 bytes. With 3980 more it has 4087 and still fits in 4096; with 4080
  // more the limit falls within the names, before any number.
  for (int longer : {0, 480, 580, 3980, 4080}) {
    SCOPED_TRACE(longer);
    std::vector<unsigned char> entry = Entry(false, 15, 16, 20);
    const int names = entry[2] + longer;  // an even count: the numbers stay on an even offset
    // The padding goes in right after the 12-byte header, at the front of the names, and the name
    // length in bytes 2 and 3 is raised to match.
    entry.insert(entry.begin() + 12, static_cast<std::size_t>(longer), 'x');
    entry[2] = static_cast<unsigned char>(names & 0xFF);
    entry[3] = static_cast<unsigned char>(names >> 8);
    std::ofstream(root / "l" / "long", std::ios::binary)
        .write(reinterpret_cast<const char*>(entry.data()), static_cast<std::streamsize>(entry.size()));
    // The expected facts come from parsing the same bytes in memory, cut at 4096, so file and
    // memory are held to one rule.
    const std::optional<TerminfoFacts> expected =
        ReadTerminfo(std::span(entry.data(), std::min<std::size_t>(entry.size(), 4096)));
    const std::optional<TerminfoFacts> facts = LookUpTerminfo("long", {root.string()});
    ASSERT_EQ(facts.has_value(), expected.has_value());
    // Checked against fixed values as well, so that two equally wrong readings cannot agree
    // unnoticed.
    if (longer <= 580) {
      ASSERT_TRUE(facts);
      EXPECT_EQ(facts->colours, 16);
      EXPECT_TRUE(facts->cursorAddressing);
    }
    if (facts) {
      EXPECT_EQ(facts->colours, expected->colours);
      EXPECT_EQ(facts->cursorAddressing, expected->cursorAddressing);
      EXPECT_EQ(facts->backColourErase, expected->backColourErase);
    }
  }
}

// Whether erasing fills with the current background decides whether the
// presenter may erase runs of coloured blanks: read from the system's own
// entries, which every Debian system has.
TEST(Terminfo, ReadsBackgroundColourErase) {
  // With all three settings null, only the system's own folders are left.
  const std::vector<std::string> system = TerminfoFolders(nullptr, nullptr, nullptr);
  const std::pair<const char*, bool> cases[] = {{"xterm", true}, {"linux", true}, {"vt100", false}};
  for (auto [term, erases] : cases) {
    std::optional<TerminfoFacts> facts = LookUpTerminfo(term, system);
    // Skipping leaves the whole test, including the check of the built entry below.
    if (!facts) GTEST_SKIP() << "no terminfo entry for " << term;
    EXPECT_EQ(facts->backColourErase, erases) << term;
  }
  // This entry does have two booleans, both set, so a true result would mean that one of them or a
  // later byte was taken for this flag.
  std::vector<unsigned char> withoutBooleans = Entry(false, 15, 8);
  ASSERT_TRUE(ReadTerminfo(withoutBooleans));
  EXPECT_FALSE(ReadTerminfo(withoutBooleans)->backColourErase) << "too few booleans to have it";
}

}  // namespace
}  // namespace quill
