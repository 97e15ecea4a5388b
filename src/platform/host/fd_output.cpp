/*
 * Writes a whole buffer to a file descriptor, carrying on after partial writes and interruptions.
 */
#include "platform/host/fd_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quill {

bool WriteAll(int fd, std::span<const char> bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd, POLLOUT, 0};
      // The descriptor is non-blocking and full: waits without a time limit instead of spinning on
      // write.
      poll(&out, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace quill
