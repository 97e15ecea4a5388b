#include "testfile/test_files.h"

namespace quill {

void TestFiles::OpenCommand() {}

}  // namespace quill
