// The whole run's screens drawn through curses, for comparison: each wait's
// page is written into the curses screen, its changed cells only, and
// refreshed, curses finding for itself what to send. The frames come from
// quillmark_whole_run. What curses sends between the two marks (device
// control strings that terminals ignore) is the figure; under callgrind the
// three measured keys' frames are counted.
//
//   quillmark_curses_replay FRAMES standard|mono

#include <curses.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string_view>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "common/cp437.h"
#include "frame_record.h"

namespace {

constexpr std::string_view kStartMark = "\x1bPquill-start\x1b\\";
constexpr std::string_view kEndMark = "\x1bPquill-end\x1b\\";

constexpr int kAnsiHue[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int AnsiColour(int pc) { return kAnsiHue[pc & 7] + (pc & 8); }

void Mark(std::string_view mark) {
  if (write(STDOUT_FILENO, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) _exit(1);
}

void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute, bool mono) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool invisible = mono && (attribute & 0x77) == 0;
  if (mono) {
    if (!invisible && (attribute & 0x08) != 0) attrs |= A_BOLD;
    if ((attribute & 0x77) == 0x70) attrs |= A_REVERSE;
    if ((attribute & 0x77) == 0x01) attrs |= A_UNDERLINE;
  } else {
    pair = static_cast<short>(attribute + 1);
  }
  wchar_t text[2] = {
      static_cast<wchar_t>(character == 0 || invisible ? U' ' : quill::Cp437ToUnicode(character)), 0};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvadd_wch(row - 1, column - 1, &cell);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: quillmark_curses_replay FRAMES standard|mono\n", stderr);
    return 2;
  }
  std::vector<quill::bench::FrameRecord> frames = quill::bench::ReadFrames(argv[1]);
  if (frames.empty()) return 1;
  bool mono = std::string_view(argv[2]) == "mono";
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  nonl();
  if (!mono) {
    start_color();
    for (int attribute = 0; attribute < 256; ++attribute)
      init_pair(static_cast<short>(attribute + 1), static_cast<short>(AnsiColour(attribute & 0x0F)),
                static_cast<short>(AnsiColour(attribute >> 4)));
  }
  Mark(kStartMark);
  quill::TextPage shown{};
  bool first = true;
  std::vector<int> changed;
  changed.reserve(quill::kRows * quill::kColumns);
  for (const quill::bench::FrameRecord& f : frames) {
    bool measured = f.kind != quill::bench::KeyKind::kOther;
    // Which cells changed is the program's to know, as a curses program
    // knows what it draws: found before the count starts.
    changed.clear();
    for (int cell = 0; cell < quill::kRows * quill::kColumns; ++cell) {
      if (first || f.page[2 * cell] != shown[2 * cell] || f.page[2 * cell + 1] != shown[2 * cell + 1])
        changed.push_back(cell);
    }
    if (measured) CALLGRIND_TOGGLE_COLLECT;
    for (int cell : changed)
      PutCell(cell % quill::kColumns + 1, cell / quill::kColumns + 1, f.page[2 * cell], f.page[2 * cell + 1],
              mono);
    shown = f.page;
    first = false;
    bool hidden = quill::CursorHidden(f.shape);
    curs_set(hidden ? 0 : 1);
    move(f.row - 1, f.column - 1);
    refresh();
    if (measured) {
      CALLGRIND_TOGGLE_COLLECT;
      switch (f.kind) {
        case quill::bench::KeyKind::kMenu: CALLGRIND_DUMP_STATS_AT("menu-key"); break;
        case quill::bench::KeyKind::kLineEditor: CALLGRIND_DUMP_STATS_AT("line-editor-key"); break;
        default: CALLGRIND_DUMP_STATS_AT("answer-key"); break;
      }
    }
  }
  Mark(kEndMark);
  endwin();
  return 0;
}
