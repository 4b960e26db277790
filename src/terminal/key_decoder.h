// The key decoder: a terminal's bytes framed into PC keys, typed characters and the terminal's answers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/backend.h"

namespace varo {

// The characters of a one-byte character set's upper half, bytes 0x80 to
// 0xFF in order; 0 where a byte is no character.
using NarrowCharacters = std::array<char32_t, 128>;

// Turns the bytes a terminal sends into PC key codes and typed characters. Escape sequences are
// read to their end, so an unknown one is one unknown key, never Esc plus
// letters; Esc with a character after it is Alt with that key; a lone Esc
// is told apart by the caller's timeout (Flush). The terminal's answers to
// questions are framed whole and set aside, no keys; what they say is for
// others to read.
class KeyDecoder {
public:
    // sequences: what the terminal's terminfo entry says, tried before the
    // usual sequences of xterm, rxvt, screen and the Linux console. Text
    // comes as UTF-8, or else one byte a character, the upper half's as
    // `narrow` says.
    KeyDecoder(const std::vector<std::pair<std::string, KeyCode>>& sequences, bool utf8,
               const NarrowCharacters& narrow = {});

    void Feed(std::string_view bytes) { buffer_ += bytes; }
    std::optional<DisplayKey> Next();
    // Bytes held that may be the start of a longer key.
    bool Pending() const { return !buffer_.empty(); }
    // No more bytes came in time: resolve what is held.
    std::optional<DisplayKey> Flush();
    // The terminal's answers framed since last asked, each whole, in the
    // order they came.
    std::vector<std::string> TakeAnswers();

private:
    // Length of the sequence at the start of the buffer, 0 when incomplete.
    std::size_t EscapeLength() const;
    std::size_t NamedLength() const;
    // Length of a string answer (ESC ] or ESC P to its end), 0 when
    // incomplete; another sequence of those first bytes is a key.
    std::size_t StringAnswerLength() const;
    std::size_t StringEnd(std::size_t from) const;
    bool IsAnswer(std::size_t length) const;
    std::optional<DisplayKey> AltKey();
    // Length of the UTF-8 character at from, 0 when incomplete.
    std::size_t Utf8Length(std::size_t from) const;
    // The character of the UTF-8 sequence of that length at the start; 0
    // when the sequence is cut short or no character.
    char32_t Utf8Character(std::size_t length) const;
    DisplayKey Take(std::size_t length, DisplayKey key);
    KeyCode Lookup(std::string_view sequence) const;

    std::vector<std::pair<std::string, KeyCode>> table_;
    bool utf8_;
    NarrowCharacters narrow_;
    std::string buffer_;
    std::vector<std::string> answers_;
};

}  // namespace varo
