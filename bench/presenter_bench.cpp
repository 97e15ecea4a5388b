// Terminal output costs: a whole page drawn afresh (start-up, resize,
// continue) and the small difference a key in the name field makes.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/host/presenter.h"

namespace quill {
namespace {

// Adds up the sizes and drops the bytes, so the timings hold the presenter's own work and no
// terminal's.
class CountingSink final : public OutputSink {
 public:
  void Write(std::span<const char> bytes) override { written += bytes.size(); }
  std::size_t written = 0;
};

// Characters run through codes 32 to 231 cell by cell. The attribute, from i / 7 with i even,
// holds for four cells, then three, and stays below 128.
TextPage BusyPage() {
  TextPage page{};
  for (int i = 0; i < kPageBytes; i += 2) {
    page[i] = static_cast<std::uint8_t>(32 + (i / 2) % 200);
    page[i + 1] = static_cast<std::uint8_t>((i / 7) % 128);
  }
  return page;
}

void BM_FullRepaint(benchmark::State& state) {
  CountingSink sink;
  auto largeFrames = std::make_unique<OutputBuffer::LargeStorage>();
  Presenter presenter(sink, *largeFrames, static_cast<ColourMode>(state.range(0)), {});
  TextPage page = BusyPage();
  CursorState cursor;
  for (auto _ : state) {
    // The page is the same on every pass, so without this a later pass would have no difference to
    // draw.
    presenter.Invalidate();
    presenter.Present(page, cursor);
  }
  state.counters["bytes"] = static_cast<double>(sink.written) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Arg(2);

void BM_OneKeyInAField(benchmark::State& state) {
  CountingSink sink;
  auto largeFrames = std::make_unique<OutputBuffer::LargeStorage>();
  Presenter presenter(sink, *largeFrames, ColourMode::kStandard, {});
  TextPage page = BusyPage();
  CursorState cursor{{12, 12}, kUnderlineCursor};
  // The first drawing of the page is done before the timed loop.
  presenter.Present(page, cursor);
  std::uint8_t c = 'a';
  for (auto _ : state) {
    page[CellOffset(cursor.position.column, 12)] = c;
    c = c == 'z' ? 'a' : static_cast<std::uint8_t>(c + 1);
    // The column runs from 12 to 51 and wraps after 40 keys, while the letters wrap after 26, so a
    // cell that held 'a' next gets 'o' and each return is a real change.
    cursor.position.column = cursor.position.column == 51 ? 12 : cursor.position.column + 1;
    presenter.Present(page, cursor);
  }
}
BENCHMARK(BM_OneKeyInAField);

}  // namespace
}  // namespace quill
