// The one write-all loop, shared by the terminal, the bell and the tool's
// files: a descriptor that takes a little at a time gets everything, and
// one that fails says why.

#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace quill {
namespace {

TEST(WriteAll, AFullNonBlockingPipeIsWaitedOnUntilItTakesEverything) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  // Four times what a pipe holds, so that writes come back short and then
  // with EAGAIN while the reader is behind.
  std::string bytes(256 * 1024, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
  std::string received;
  std::thread reader([&] {
    char chunk[4096];
    for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
      received.append(chunk, static_cast<std::size_t>(n));
      std::this_thread::yield();
    }
  });
  EXPECT_EQ(WriteAll(fds[1], bytes), 0);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(received, bytes);
}

TEST(WriteAll, AFailedWriteGivesItsErrno) {
  struct sigaction ignore {
  }, before{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &before), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  EXPECT_EQ(WriteAll(fds[1], std::string_view("lost")), EPIPE);
  close(fds[1]);
  EXPECT_EQ(WriteAll(fds[1], std::string_view("x")), EBADF);
  EXPECT_EQ(WriteAll(fds[1], std::string_view()), 0) << "nothing to write is no write";
  sigaction(SIGPIPE, &before, nullptr);
}

}  // namespace
}  // namespace quill
