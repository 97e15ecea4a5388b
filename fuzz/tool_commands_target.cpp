// quilltool's commands on a file holding any bytes: imported in each text
// format, checked as a test and as a score log, exported in each format,
// shuffled, and listed as scores. Whatever the file holds, the tool writes nothing to the terminal
// that the terminal would act on: no control character but the line break.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/run_folder.h"
#include "tool/teacher_commands.h"

namespace {

// True when a terminal shows the UTF-8 text as it is: no C0 control but
// the line break and the tab (of tab-separated export), no DEL, no C1
// control.
bool Printable(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) return false;
    if (byte == 0xC2 && i + 1 < text.size() && static_cast<std::uint8_t>(text[i + 1]) < 0xA0) return false;
  }
  return true;
}

void ExpectPrintable(const std::ostringstream& out, const std::ostringstream& err) {
  FUZZ_CHECK(Printable(out.str()));
  FUZZ_CHECK(Printable(err.str()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quill::tool;
  static quill::fuzz::RunFolder folder;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr TextFormat kFormats[] = {TextFormat::kCsv, TextFormat::kTsv, TextFormat::kAiken,
                                     TextFormat::kGift};
  for (std::string_view name : {"IN.TXT", "FUZZ.TST", "QUILL.SCR"}) folder.Write(name, bytes);

  for (TextFormat format : kFormats) {
    for (bool options : {false, true}) {
      std::ostringstream out, err;
      ImportRequest request;
      request.input = folder.PathOf("IN.TXT");
      request.output = folder.PathOf("OUT.TST");
      request.format = format;
      request.replace = true;
      // A question bank's other kinds skipped, the choices shuffled.
      request.onlyMultipleChoice = options;
      request.shuffle = options;
      if (options) request.seed = 1;
      Import(request, out, err);
      ExpectPrintable(out, err);
    }
  }
  {
    std::ostringstream out, err;
    const std::string paths[] = {folder.PathOf("FUZZ.TST"), folder.PathOf("QUILL.SCR")};
    Check(paths, out, err);
    ExpectPrintable(out, err);
  }
  for (TextFormat format : kFormats) {
    std::ostringstream out, err;
    Export(folder.PathOf("FUZZ.TST"), format, out, err);
    ExpectPrintable(out, err);
  }
  {
    std::ostringstream out, err;
    Export(folder.PathOf("FUZZ.TST"), TextFormat::kCsv, out, err, ExportOptions{true, ';'});
    ExpectPrintable(out, err);
  }
  {
    std::ostringstream out, err;
    ShuffleRequest request;
    request.input = folder.PathOf("FUZZ.TST");
    request.output = folder.PathOf("SHUFFLED.TST");
    request.seed = 1;
    request.replace = true;
    Shuffle(request, out, err);
    ExpectPrintable(out, err);
  }
  for (bool csv : {false, true}) {
    std::ostringstream out, err;
    Scores(folder.PathOf("QUILL.SCR"), csv, out, err);
    ExpectPrintable(out, err);
  }
  return 0;
}
