/* A minimal full-screen program on ncursesw, for the memory comparison: it
   starts curses, shows a word and waits for a key. */
#include <curses.h>
#include <locale.h>

int main(void) {
  setlocale(LC_ALL, "");
  initscr();
  cbreak();
  noecho();
  mvaddstr(0, 0, "Hello");
  refresh();
  getch();
  endwin();
  return 0;
}
