#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <stdexcept>

namespace {

[[noreturn]] void EndWithEscapedException() {
  try {
    throw std::runtime_error("the disk is full");
  } catch (...) {
    std::terminate();
  }
}

// The program's own words for an exception nobody caught: the type as the
// compiler names it, what() it says, and the end by abort() as before.
TEST(TerminateMessageDeathTest, NamesTheExceptionAndAborts) {
  EXPECT_EXIT(EndWithEscapedException(), testing::KilledBySignal(SIGABRT),
              "terminate called after throwing an instance of 'St13runtime_error'\n"
              "  what\\(\\):  the disk is full");
  EXPECT_EXIT(std::terminate(), testing::KilledBySignal(SIGABRT),
              "terminate called without an active exception");
}

}  // namespace
