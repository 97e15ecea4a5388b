// The whole run on the scripted platform, its page shown through the
// presenter at every wait as the host shows it. Prints what went to the
// terminal and the changed-cells bound; writes every wait's page and cursor
// for the curses replay; under callgrind, counts the instructions of three
// keys with their presents.
//
//   quillmark_whole_run TEST.TST standard|standard-no-bce|truecolour|mono [FRAMES-OUT] [STREAM-OUT]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "common/cp437.h"
#include "frame_record.h"
#include "platform/host/presenter.h"
#include "support/program_fixture.h"
#include "whole_run_keys.h"

namespace quill::bench {
namespace {

class StreamSink final : public OutputSink {
 public:
  void Write(std::span<const char> bytes) override { stream.append(bytes.data(), bytes.size()); }
  std::string stream;
};

const char* KindName(KeyKind kind) {
  switch (kind) {
    case KeyKind::kMenu: return "menu-key";
    case KeyKind::kLineEditor: return "line-editor-key";
    case KeyKind::kAnswer: return "answer-key";
    default: return "other";
  }
}

std::size_t Count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// CSI sequences ending in `final`.
std::size_t CountCsi(const std::string& text, char final) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';'))
      ++end;
    if (end < text.size() && text[end] == final) ++n;
  }
  return n;
}

int Main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(
        "usage: quillmark_whole_run TEST.TST standard|standard-no-bce|truecolour|mono [FRAMES-OUT] "
        "[STREAM-OUT]\n",
        stderr);
    return 2;
  }
  std::ifstream testFile(argv[1], std::ios::binary);
  std::string test((std::istreambuf_iterator<char>(testFile)), std::istreambuf_iterator<char>());
  if (test.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::string_view modeName = argv[2];
  ColourMode mode = modeName == "mono"         ? ColourMode::kMonochrome
                    : modeName == "truecolour" ? ColourMode::kTrueColour
                                               : ColourMode::kStandard;

  testing::ScriptedProgram p;
  p.folder.Write("ENGLISH.TST", test);
  p.folder.Write("QUILL.SCR", "");
  p.platform.SetVideoModeByte(mode == ColourMode::kMonochrome ? 7 : 3);
  const std::vector<ScriptedKey> keys = WholeRunKeys();
  for (const ScriptedKey& key : keys) p.platform.Key(key.code);

  StreamSink sink;
  // "standard-no-bce": a terminal that does not erase to the background.
  auto largeFrames = std::make_unique<OutputBuffer::LargeStorage>();
  Presenter presenter(sink, *largeFrames, mode, {}, modeName != "standard-no-bce");
  std::vector<FrameRecord> frames;
  std::size_t read = 0;
  KeyKind measuring = KeyKind::kOther;
  TextPage previous{};
  for (std::size_t i = 0; i < previous.size(); i += 2) previous[i] = ' ', previous[i + 1] = 0x07;
  std::size_t bound = 0;

  // QUILL_BENCH_ONLY=1, 2 or 3 counts only the menu, line-editor or answer
  // key: for profiling one of them.
  const char* onlyVariable = std::getenv("QUILL_BENCH_ONLY");
  const int only = onlyVariable != nullptr ? std::atoi(onlyVariable) : 0;
  // A measured key's count runs from its reading to the first present
  // that changes the screen, the bookkeeping here left out.
  auto wait = [&] {
    const TextPage& page = p.platform.Page();
    const std::size_t before = sink.stream.size();
    presenter.Present(page, {p.platform.CursorPosition(), p.platform.CursorShape()});
    if (measuring != KeyKind::kOther) CALLGRIND_TOGGLE_COLLECT;
    FrameRecord frame;
    frame.page = page;
    frame.column = static_cast<std::uint8_t>(p.platform.CursorPosition().column);
    frame.row = static_cast<std::uint8_t>(p.platform.CursorPosition().row);
    frame.shape = p.platform.CursorShape();
    if (measuring != KeyKind::kOther && sink.stream.size() != before) {
      switch (measuring) {
        case KeyKind::kMenu: CALLGRIND_DUMP_STATS_AT("menu-key"); break;
        case KeyKind::kLineEditor: CALLGRIND_DUMP_STATS_AT("line-editor-key"); break;
        default: CALLGRIND_DUMP_STATS_AT("answer-key"); break;
      }
      frame.kind = measuring;
      measuring = KeyKind::kOther;
    }
    for (int cell = 0; cell < kRows * kColumns; ++cell) {
      if (page[2 * cell] == previous[2 * cell] && page[2 * cell + 1] == previous[2 * cell + 1]) continue;
      std::array<char, kMaxUtf8Bytes> utf8;
      std::uint8_t c = page[2 * cell];
      bound += EncodeUtf8(c == 0 ? U' ' : Cp437ToUnicode(c), utf8);
    }
    previous = page;
    frames.push_back(frame);
    if (measuring != KeyKind::kOther) CALLGRIND_TOGGLE_COLLECT;
  };
  p.platform.onPause = [&](int) { wait(); };
  p.platform.onKeyRead = [&] {
    if (read >= keys.size()) return;
    const ScriptedKey& key = keys[read++];
    if (read < keys.size() && keys[read].secondCode) ++read;  // read with its 0, as one key
    wait();
    if (key.kind != KeyKind::kOther && (only == 0 || only == static_cast<int>(key.kind))) {
      measuring = key.kind;
      CALLGRIND_TOGGLE_COLLECT;
    }
  };
  int exitCode = p.Run();
  if (exitCode != 0 || p.platform.KeysLeft() != 0) {
    std::fprintf(stderr, "the run did not end as scripted (exit %d, %zu keys left)\n", exitCode,
                 p.platform.KeysLeft());
    return 1;
  }
  const std::string& s = sink.stream;
  std::printf("frames %zu\nbytes %zu\nbound %zu\nspaces %zu\nech %zu\nel %zu\nmarker-bytes %zu\nsgr %zu\n",
              frames.size(), s.size(), bound, Count(s, " "), CountCsi(s, 'X'), CountCsi(s, 'K'),
              (Count(s, "\x1b[?2026h") + Count(s, "\x1b[?2026l")) * 8, CountCsi(s, 'm'));
  for (const FrameRecord& f : frames)
    if (f.kind != KeyKind::kOther) std::printf("tagged %s\n", KindName(f.kind));
  if (argc > 3 && !WriteFrames(argv[3], frames)) return 1;
  if (argc > 4) std::ofstream(argv[4], std::ios::binary) << s;
  return 0;
}

}  // namespace
}  // namespace quill::bench

int main(int argc, char** argv) { return quill::bench::Main(argc, argv); }
