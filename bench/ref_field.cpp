// A minimal coloured ncurses field, the yardstick for the terminal
// benchmark: an 80 x 25 double frame and one 8-character field in black on
// light grey. Digits and '.' are typed, Backspace deletes, Enter or Esc ends.
#include <curses.h>

#include <clocale>

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    start_color();
    init_pair(1, COLOR_BLACK, COLOR_WHITE);
    const chtype field = COLOR_PAIR(1);
    box(stdscr, 0, 0);
    mvaddstr(6, 18, "Transmit Frequency:");
    mvhline(6, 39, ' ' | field, 10);
    move(6, 40);
    refresh();
    int length = 0;
    for (;;) {
        const int ch = getch();
        if (ch == '\r' || ch == '\n' || ch == 27) break;
        if ((ch == KEY_BACKSPACE || ch == 127 || ch == 8) && length > 0) {
            --length;
            mvaddch(6, 40 + length, ' ' | field);
            move(6, 40 + length);
        } else if (((ch >= '0' && ch <= '9') || ch == '.') && length < 8) {
            mvaddch(6, 40 + length, static_cast<chtype>(ch) | field);
            ++length;
        }
        refresh();
    }
    endwin();
    return 0;
}
