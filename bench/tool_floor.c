/* The floor the tool's reading commands are set against: one pass over an
 * answers log in 1 MiB reads, counting each question's choices, and
 * nothing else. Prints the number of records and of answers counted. */
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kRecord = 192, kBuffer = 1 << 20 };

static unsigned char buffer[kBuffer + kRecord];
static unsigned long counts[51][256];

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s QUILL.ANS\n", argv[0]);
    return 2;
  }
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) {
    perror(argv[1]);
    return 1;
  }
  size_t held = 0;
  unsigned long records = 0, answers = 0;
  for (;;) {
    ssize_t n = read(fd, buffer + held, kBuffer);
    if (n < 0) {
      perror(argv[1]);
      return 1;
    }
    if (n == 0) break;
    held += (size_t)n;
    size_t at = 0;
    for (; at + kRecord <= held; at += kRecord) {
      const unsigned char* record = buffer + at;
      unsigned asked = record[80] > 50 ? 50 : record[80];
      for (unsigned i = 0; i < asked; ++i) counts[record[82 + 2 * i] % 51][record[83 + 2 * i]]++;
      answers += asked;
      ++records;
    }
    memmove(buffer, buffer + at, held - at);
    held -= at;
  }
  close(fd);
  printf("%lu records, %lu answers\n", records, answers);
  return 0;
}
