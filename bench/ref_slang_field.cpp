// The same coloured field as ref_field.cpp on S-Lang's screen management,
// the other way the terminal writer could have been built.
#include <slang.h>

int main() {
    SLtt_get_terminfo();
    SLang_init_tty(-1, 0, 0);
    SLsmg_init_smg();
    SLtt_set_color(1, nullptr, const_cast<char*>("black"), const_cast<char*>("lightgray"));
    SLsmg_draw_box(0, 0, 25, 80);
    SLsmg_gotorc(6, 18);
    SLsmg_write_string(const_cast<char*>("Transmit Frequency:"));
    SLsmg_set_color(1);
    SLsmg_gotorc(6, 39);
    SLsmg_write_nchars(const_cast<char*>("          "), 10);
    SLsmg_gotorc(6, 40);
    SLsmg_refresh();
    int length = 0;
    for (;;) {
        const unsigned int ch = SLang_getkey();
        if (ch == '\r' || ch == 27 || ch == SLANG_GETKEY_ERROR) break;
        if (((ch >= '0' && ch <= '9') || ch == '.') && length < 8) {
            SLsmg_gotorc(6, 40 + length);
            SLsmg_write_char(static_cast<SLwchar_Type>(ch));
            SLsmg_gotorc(6, 40 + ++length);
        }
        SLsmg_refresh();
    }
    SLsmg_reset_smg();
    SLang_reset_tty();
    return 0;
}
