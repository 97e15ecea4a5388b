#include "testing/test_run.h"

namespace quill {

void TestRun::RunTest() {}

}  // namespace quill
