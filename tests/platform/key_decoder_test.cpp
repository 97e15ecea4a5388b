#include "platform/host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/pc_codes.h"

namespace quill {
namespace {

using Codes = std::vector<int>;

constexpr int kUnknown = kUnknownKeyScanCode;

// Feeds each read one millisecond after the one before, settles what is
// left once the Esc delay is long past, and gives every code produced.
Codes Decode(const std::vector<std::string_view>& reads) {
  KeyDecoder decoder;
  Codes codes;
  std::int64_t now = 0;
  auto take = [&] {
    while (decoder.HasKey()) AppendPcCodes(decoder.TakeKey(), codes);
  };
  for (std::string_view read : reads) {
    for (char byte : read) decoder.Feed(static_cast<std::uint8_t>(byte), now);
    decoder.Expire(now);
    take();
    ++now;
  }
  decoder.Expire(now + 1000);
  take();
  return codes;
}

Codes Decode(std::string_view bytes) { return Decode(std::vector<std::string_view>{bytes}); }

struct Case {
  std::string_view bytes;
  Codes codes;
};

// What terminals send for the keys, and the PC key codes they give.
const std::vector<Case> kCases = {
    // Ordinary keys and control keys.
    {"aZ5 ~", {'a', 'Z', '5', ' ', '~'}},
    {"\r", {13}},
    {"\n", {13}},
    {"\t", {9}},
    {"\x7f", {8}},
    {"\x08", {8}},
    {"\x01\x05\x13\x04\x18", {1, 5, 19, 4, 24}},
    {"\x03", {3}},
    {"\x11\x13", {17, 19}},                  // Ctrl-Q, Ctrl-S arrive as keys
    {std::string_view("\0", 1), {0, 0x03}},  // Ctrl-@
    // Cursor keys: normal (CSI) and application (SS3) mode, with modifiers.
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {0, 0x48, 0, 0x50, 0, 0x4D, 0, 0x4B}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {0, 0x47, 0, 0x4F, 0, 0x47, 0, 0x4F}},
    {"\x1b[1;5C\x1b[1;2A\x1b[1;3H\x1bO5D", {0, 0x4D, 0, 0x48, 0, 0x47, 0, 0x4B}},
    // Editing keys, xterm, Linux console and rxvt forms.
    {"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~", {0, 0x47, 0, 0x52, 0, 0x53, 0, 0x4F, 0, 0x49, 0, 0x51}},
    {"\x1b[7~\x1b[8~", {0, 0x47, 0, 0x4F}},
    {"\x1b[3;5~\x1b[3$\x1b[7^\x1b[8@", {0, 0x53, 0, 0x53, 0, 0x47, 0, 0x4F}},
    {"\x1b[a\x1bOd", {0, 0x48, 0, 0x4B}},
    {"\x1b[Z", {0, 0x0F}},
    // Function keys: xterm and tmux.
    {"\x1bOP\x1bOQ\x1bOR\x1bOS", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
    {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {0, 0x3F, 0, 0x40, 0, 0x41, 0, 0x42, 0, 0x43, 0, 0x44}},
    {"\x1b[23~\x1b[24~", {0, 0x85, 0, 0x86}},
    {"\x1b[1;2P\x1b[15;5~", {0, 0x3B, 0, 0x3F}},
    // Linux console and rxvt.
    {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E, 0, 0x3F}},
    {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0, 0x3B, 0, 0x3C, 0, 0x3D, 0, 0x3E}},
    // Alt with letters in either case and with digits.
    {"\x1b"
     "q\x1b"
     "Q\x1b"
     "m\x1b"
     "A\x1b"
     "z",
     {0, 0x10, 0, 0x10, 0, 0x32, 0, 0x1E, 0, 0x2C}},
    {"\x1b"
     "1\x1b"
     "9\x1b"
     "0",
     {0, 0x78, 0, 0x80, 0, 0x81}},
    // ESC O and ESC P alone are Alt+O and Alt+P.
    {"\x1bO", {0, 0x18}},
    {"\x1bP", {0, 0x19}},
    // Esc.
    {"\x1b", {27}},
    {"\x1b\x1b", {27, 27}},
    {"\x1b\x03", {27, 3}},
    {"\x1b\r", {27, 13}},
    // UTF-8 text: code page 437 characters and the rest.
    {"\xc3\xa9\xc3\xbc\xc3\x87", {0x82, 0x81, 0x80}},
    {"\xe2\x96\x91\xc2\xa0\xce\xb2", {0xB0, 0xFF, 0xE1}},
    {"\xe2\x82\xac"
     "a",
     {'a'}},  // the euro sign is not in the code page
    {"\xe2\x98\xba"
     "b",
     {'b'}},  // a control code's glyph is no key
    {"\xc3"
     "a",
     {'a'}},  // cut short
    {"\xff\x80\xc0\xaf"
     "c",
     {'c'}},  // never valid, stray, overlong
    {"\xed\xa0\x80"
     "d",
     {'d'}},  // a surrogate
    {"\xf0\x9f\x98\x80"
     "e",
     {'e'}},  // beyond the code page's reach
    // Anything else is one unknown key, swallowed whole.
    {"\x1b[200~x", {0, kUnknown, 'x'}},
    {"\x1b[?1;2cx", {0, kUnknown, 'x'}},
    {"\x1b[>0;276;0c", {0, kUnknown}},
    {"\x1b[I\x1b[O", {0, kUnknown, 0, kUnknown}},
    {"\x1b[E\x1b[99~\x1b[27;5;13~", {0, kUnknown, 0, kUnknown, 0, kUnknown}},
    {"\x1b]11;rgb:0000/0000/0000\x07x", {0, kUnknown, 'x'}},
    {"\x1b]0;title\x1b\\x", {0, kUnknown, 'x'}},
    {"\x1bP1$r0m\x1b\\x", {0, kUnknown, 'x'}},
    {"\x1b[M !!x", {0, kUnknown, 'x'}},
    {"\x1b[<0;10;5Mx", {0, kUnknown, 'x'}},
    {"\x1bOxa", {'8', 'a'}},  // application keypad
    {"\x1b!\x1b\xc3\xa9", {0, kUnknown, 0, kUnknown}},
    // A sequence cut off by another, or by the Esc delay.
    {"\x1b[1\x1b[A", {0, kUnknown, 0, 0x48}},
    {"\x1b[1;5", {0, kUnknown}},
    {"\x1b[", {0, kUnknown}},
    {"\x1b]2;unfinished", {0, kUnknown}},
};

TEST(KeyDecoder, DecodesWhatTerminalsSend) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Decode(c.bytes), c.codes) << "bytes: " << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, SplitReadsDecodeTheSame) {
  for (const Case& c : kCases) {
    for (std::size_t at = 1; at < c.bytes.size(); ++at) {
      EXPECT_EQ(Decode({c.bytes.substr(0, at), c.bytes.substr(at)}), c.codes)
          << "bytes: " << ::testing::PrintToString(std::string(c.bytes)) << " split at " << at;
    }
    std::vector<std::string_view> single;
    for (std::size_t i = 0; i < c.bytes.size(); ++i) single.push_back(c.bytes.substr(i, 1));
    EXPECT_EQ(Decode(single), c.codes) << "bytes: " << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(KeyDecoder, AltGivesEachLettersScanCode) {
  const std::string_view rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int firsts[] = {0x10, 0x1E, 0x2C};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      for (char letter : {rows[r][i], static_cast<char>(rows[r][i] | 0x20)}) {
        if (letter == 'O' || letter == 'P') continue;  // alone only, covered above
        const char bytes[] = {'\x1b', letter};
        EXPECT_EQ(Decode(std::string_view(bytes, 2)), (Codes{0, firsts[r] + static_cast<int>(i)})) << letter;
      }
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder decoder(25);
  decoder.Feed(0x1b, 100);
  EXPECT_EQ(decoder.Deadline(), 125);
  decoder.Expire(124);
  EXPECT_FALSE(decoder.HasKey()) << "too early to tell Esc from a sequence";
  decoder.Expire(125);
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.TakeKey(), Key::Character(27));
  EXPECT_FALSE(decoder.Deadline());

  // A byte that follows within the delay belongs to the Esc; one after it
  // is a key of its own.
  decoder.Feed(0x1b, 200);
  decoder.Feed('x', 224);
  EXPECT_EQ(decoder.TakeKey(), Key::FromScanCode(0x2D));  // Alt+X
  decoder.Feed(0x1b, 300);
  decoder.Expire(330);
  decoder.Feed('x', 330);
  EXPECT_EQ(decoder.TakeKey(), Key::Character(27));
  EXPECT_EQ(decoder.TakeKey(), Key::Character('x'));
  EXPECT_FALSE(decoder.HasKey());
}

TEST(KeyDecoder, KeepsKeysUntilTakenUpToCapacity) {
  KeyDecoder decoder;
  std::size_t fed = 0;
  while (decoder.Room() >= KeyDecoder::kMostKeysPerByte) {
    decoder.Feed(static_cast<std::uint8_t>('a' + fed % 26), 0);
    ++fed;
  }
  EXPECT_GE(fed, KeyDecoder::kCapacity - KeyDecoder::kMostKeysPerByte);
  for (std::size_t i = 0; i < fed; ++i) ASSERT_EQ(decoder.TakeKey(), Key::Character('a' + i % 26));
  EXPECT_FALSE(decoder.HasKey());
}

}  // namespace
}  // namespace quill
