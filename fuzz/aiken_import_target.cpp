// quilltool's Aiken import: any text read as a quiz tool's questions.
#include <cstdint>

#include "fuzz/import_checks.h"
#include "tool/aiken.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  quill::fuzz::CheckImport(text, quill::tool::ReadAiken, quill::tool::WriteAiken);
  return 0;
}
