#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"

namespace varo {

// Turns the bytes a terminal sends into PC key codes. Escape sequences are
// read to their end, so an unknown one is one unknown key, never Esc plus
// letters; Esc with a character after it is Alt with that key; a lone Esc
// is told apart by the caller's timeout (Flush).
class KeyDecoder {
public:
    // sequences: what the terminal's terminfo entry says, tried before the
    // usual sequences of xterm, rxvt, screen and the Linux console.
    KeyDecoder(const std::vector<std::pair<std::string, KeyCode>>& sequences, bool utf8);

    void Feed(std::string_view bytes) { buffer_ += bytes; }
    std::optional<KeyCode> Next();
    // Bytes held that may be the start of a longer key.
    bool Pending() const { return !buffer_.empty(); }
    // No more bytes came in time: resolve what is held.
    std::optional<KeyCode> Flush();

private:
    // Length of the sequence at the start of the buffer, 0 when incomplete.
    std::size_t EscapeLength() const;
    std::size_t NamedLength() const;
    std::optional<KeyCode> AltKey();
    // Length of the UTF-8 character at from, 0 when incomplete.
    std::size_t Utf8Length(std::size_t from) const;
    KeyCode Take(std::size_t length, KeyCode key);
    KeyCode Lookup(std::string_view sequence) const;

    std::vector<std::pair<std::string, KeyCode>> table_;
    bool utf8_;
    std::string buffer_;
};

}  // namespace varo
