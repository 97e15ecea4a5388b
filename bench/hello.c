/* The floor that the program's memory is set against: a trivial C program,
   dynamically linked, that greets and waits for a line. */
#include <stdio.h>

int main(void) {
  puts("Hello");
  return getchar() == EOF;
}
