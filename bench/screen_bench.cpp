// Drawing costs of the cell screen: a framed window opened and closed, and
// the status line redrawn, as the menu does after every key in a pull-down.
#include <benchmark/benchmark.h>

#include "platform/scripted_platform.h"
#include "screen/screen.h"
#include "screen/status_line.h"
#include "screen/windows.h"

namespace quill {
namespace {

void BM_OpenAndCloseTestWindow(benchmark::State& state) {
  ScriptedPlatform platform;
  Screen screen(platform, platform);
  Windows windows(screen);
  for (auto _ : state) {
    windows.OpenWindow(1, 5, 78, 15);
    windows.CloseWindow(1, 5, 78, 15);
    benchmark::DoNotOptimize(platform.Page().data());
  }
}
BENCHMARK(BM_OpenAndCloseTestWindow);

void BM_RedrawStatusLine(benchmark::State& state) {
  ScriptedPlatform platform;
  Screen screen(platform, platform);
  StatusLine status(screen, platform);
  status.StartDate();
  for (auto _ : state) {
    status.RedrawStatusLine();
    benchmark::DoNotOptimize(platform.Page().data());
  }
}
BENCHMARK(BM_RedrawStatusLine);

}  // namespace
}  // namespace quill
