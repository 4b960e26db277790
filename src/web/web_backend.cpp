// The browser page as the PC's screen: rows, cursor, keys and tones through
// the page's script (page.js).
#include "web/web_backend.h"

#include <emscripten.h>

#include <algorithm>
#include <string>

#include "console/cp437.h"

namespace varo {
namespace {

// The calls into the page. A row goes as its 80 characters in UTF-8 and
// the 80 attribute bytes.
EM_JS(void, PageShowRow, (int row, const char* text, const std::uint8_t* attrs), {
    VaroPage.showRow(row, UTF8ToString(text), HEAPU8.slice(attrs, attrs + 80));
});
EM_JS(void, PageShowCursor, (int row, int column, int visible, int start, int stop), {
    VaroPage.showCursor(row, column, visible != 0, start, stop);
});
EM_JS(void, PageTone, (int frequency_hz, double milliseconds), {
    VaroPage.tone(frequency_hz, milliseconds);
});
EM_JS(void, PageFinish, (), { VaroPage.finish(); });
EM_JS(void, PageInterrupt, (), { VaroPage.interrupt(); });
// The oldest key event the page holds, as its six numbers; 0 when none.
EM_JS(int, PageTakeEvent, (int* fields), {
    const e = VaroPage.takeEvent();
    if (!e) return 0;
    HEAP32.set([e.virtualKey, e.scanCode, e.character, e.ctrl, e.alt, e.shift], fields >> 2);
    return 1;
});
// Suspends the program until the page has a key event, or for at most
// `milliseconds` (none: no limit).
EM_ASYNC_JS(void, PageAwaitInput, (double milliseconds), {
    await VaroPage.awaitInput(milliseconds);
});

// One tick of the PC's clock, in milliseconds.
constexpr double kTickMs = 1000.0 / 18.2;

}  // namespace

void WebBackend::DrawRow(int row) {
    std::string text;
    std::array<std::uint8_t, kColumns> attrs{};
    for (int c = 1; c <= kColumns; ++c) {
        const Cell& cell = screen_->At(row, c);
        AppendUtf8(text, Cp437ToUnicode(cell.ch));
        attrs[static_cast<std::size_t>(c - 1)] = cell.attr;
    }
    PageShowRow(row, text.c_str(), attrs.data());
}

void WebBackend::PlaceCursor() {
    if (!shown_.TakeCursor(cursor_)) return;
    PageShowCursor(std::clamp(cursor_.row, 1, kRows), std::clamp(cursor_.column, 1, kColumns), cursor_.visible,
                   cursor_.start, cursor_.stop);
}

// Only the rows that changed go to the page.
void WebBackend::Present() {
    if (screen_ == nullptr) return;
    for (int r = 1; r <= kRows; ++r)
        if (shown_.TakeRow(*screen_, r)) DrawRow(r);
    PlaceCursor();
}

void WebBackend::Redraw() { shown_.Forget(); }

void WebBackend::TakeEvents() {
    int fields[6];
    while (PageTakeEvent(fields) != 0) {
        const ConsoleKeyEvent event{fields[0], fields[1], static_cast<char32_t>(fields[2]), fields[3] != 0,
                                    fields[4] != 0, fields[5] != 0};
        if (std::optional<DisplayKey> key = KeyOfEvent(event)) keys_.push_back(std::move(*key));
    }
}

std::optional<DisplayKey> WebBackend::NextKey() {
    TakeEvents();
    if (keys_.empty()) return std::nullopt;
    DisplayKey key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

bool WebBackend::AwaitInput(std::optional<Clock::time_point> until) {
    double wait = -1;
    if (until) wait = std::max(0.0, std::chrono::duration<double, std::milli>(*until - Clock::now()).count());
    // A poll takes what the page holds without giving the browser a turn.
    if (wait != 0) PageAwaitInput(wait);
    TakeEvents();
    return !keys_.empty();
}

void WebBackend::Interrupt() { PageInterrupt(); }

void WebBackend::Tone(int frequency_hz, int ticks) { PageTone(frequency_hz, std::max(1.0, ticks * kTickMs)); }

void WebBackend::Finish() { PageFinish(); }

}  // namespace varo
