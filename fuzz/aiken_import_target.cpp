// quilltool's Aiken import: any text read as a quiz tool's questions.
#include <cstdint>

#include "fuzz/import_checks.h"
#include "tool/aiken.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quill::fuzz::CheckImport(
      text, [](std::string_view t) { return quill::tool::ReadAiken(t); }, quill::tool::WriteAiken);
  return 0;
}
