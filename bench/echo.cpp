// The floor of key-to-screen latency on a terminal: each byte read is
// written straight back, in raw mode, until the input ends. Given a count,
// each read is answered with that many bytes instead, as a program that
// redraws part of its screen for every key would answer.
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  termios modes{};
  if (tcgetattr(0, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(0, TCSANOW, &modes);
  }
  char frame[4096];
  long frameBytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0;
  if (frameBytes < 0 || frameBytes > static_cast<long>(sizeof frame)) return 2;
  std::memset(frame, 'x', sizeof frame);
  char buffer[256];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) return 0;
    const char* answer = frameBytes > 0 ? frame : buffer;
    ssize_t length = frameBytes > 0 ? frameBytes : n;
    if (write(1, answer, static_cast<size_t>(length)) != length) return 1;
  }
}
