// The rules every display shares: the key wait's loop, the poll, how a
// typed character becomes a PC key, the too-small page.
#include "console/backend.h"

#include <algorithm>

#include "console/cp437.h"
#include "console/open_backend.h"

namespace varo {

KeyCode KeyOfTypedCharacter(char32_t character) {
    if (character < 0x80) return KeyCode(1, static_cast<char>(character));
    const std::uint8_t byte = UnicodeToCp437(character);
    // An e with acute accent is byte 0x82 and passes; the smiley maps to 0x01, below 0x80, and
    // becomes the unknown key.
    return byte >= 0x80 ? KeyCode(1, static_cast<char>(byte)) : kUnknownKey;
}

KeyCode PcKeyOf(const DisplayKey& key) {
    if (const KeyCode* code = std::get_if<KeyCode>(&key)) return *code;
    return KeyOfTypedCharacter(std::get<char32_t>(key));
}

std::optional<KeyCode> TimedBackend::ForProgram(const DisplayKey& key) {
    KeyCode code = PcKeyOf(key);
    // Tested before Fits, so the redraw key works on a display that is too small as well. An empty
    // result sends the calling loop on to the next key.
    if (code == KeyCode(1, kRedrawKey)) {
        Redraw();
        return std::nullopt;
    }
    if (!Fits()) return std::nullopt;
    return code;
}

KeyCode TimedBackend::WaitKeyUntil(const Screen& screen, const CursorState& cursor,
                                   std::optional<Clock::time_point> until) {
    // The pointer stays set after the wait returns, so the screen must outlive later use by the
    // display.
    screen_ = &screen;
    cursor_ = cursor;
    for (;;) {
        // Runs on every pass, which is how a Redraw asked for by the last key reaches the display.
        Present();
        if (const std::optional<DisplayKey> key = NextKey()) {
            if (std::optional<KeyCode> code = ForProgram(*key)) return *code;
            continue;
        }
        // Keys are taken first, so a wake that arrives with a key stays pending for the next
        // untimed wait. The exchange clears the flag, so wakes that pile up end one wait together.
        if (!until && woken_.exchange(false)) return KeyCode();
        if (until && Clock::now() >= *until) return KeyCode();
        AwaitInput(until);
    }
}

KeyCode TimedBackend::PollKey() {
    for (;;) {
        if (const std::optional<DisplayKey> key = NextKey()) {
            // A key kept from the program does not end the poll; the loop goes on until no key is
            // read and no input waits.
            if (std::optional<KeyCode> code = ForProgram(*key)) return *code;
        } else if (!AwaitInput(Clock::now())) {
            return KeyCode();
        }
    }
}

std::vector<PageLine> TooSmallPage(const BackendSettings& settings, int rows, int columns) {
    const std::vector<std::string> lines = settings.too_small ? settings.too_small(rows, columns)
                                                              : std::vector<std::string>{};
    const int count = static_cast<int>(lines.size());
    // Three lines on 10 rows start at row 4. With more lines than rows the page starts at row 1
    // and the loop drops the rest.
    const int top = std::max(1, (rows - count) / 2 + 1);
    std::vector<PageLine> page;
    for (int i = 0; i < count && top + i <= rows; ++i) {
        // A negative width would convert to a huge length and cut nothing, hence the floor of 0.
        const std::string text = lines[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
        const int width = static_cast<int>(text.size());
        page.push_back(PageLine{top + i, std::max(1, (columns - width) / 2 + 1), text});
    }
    return page;
}

}  // namespace varo
