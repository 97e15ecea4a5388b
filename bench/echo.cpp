// The floor of key-to-screen latency on a terminal: each byte read is
// written straight back, in raw mode, until the input ends.
#include <termios.h>
#include <unistd.h>

int main() {
  termios modes{};
  if (tcgetattr(0, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(0, TCSANOW, &modes);
  }
  char buffer[256];
  for (;;) {
    ssize_t n = read(0, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (write(1, buffer, static_cast<size_t>(n)) != n) return 1;
  }
}
