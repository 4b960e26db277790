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

using KeySequences = std::vector<std::pair<std::string, KeyCode>>;

// The keys a terminal's terminfo entry names, each with its PC key code:
// its keys, and its keys held with Shift, Ctrl or Alt.
struct NamedKeys {
    KeySequences plain;
    KeySequences modified;
};

// What xterm's modifier parameter says is held (1, plus 1 for Shift, 2 for
// Alt, 4 for Ctrl); nothing where it says more (Meta, Super: keys the PC
// had not) or is no parameter.
std::optional<Modifiers> ModifiersOfParameter(int parameter);

// Turns the bytes a terminal sends into PC key codes and typed characters. Escape sequences are
// read to their end, so an unknown one is one unknown key, never Esc plus
// letters; Esc with a key after it is Alt with that key; a lone Esc is
// told apart by the caller's timeout (Flush). A key held with Shift, Ctrl
// or Alt has the code the PC gave it, from the sequence's own modifiers
// (xterm's parameter, rxvt's forms) or the terminal's entry. The
// terminal's answers to questions are framed whole and set aside, no keys;
// what they say is for others to read.
class KeyDecoder {
public:
    // named: what the terminal's terminfo entry says; its keys are tried
    // before the usual sequences of xterm, rxvt, screen and the Linux
    // console, its modified keys where a sequence does not say its
    // modifiers itself. Text comes as UTF-8, or else one byte a character,
    // the upper half's as `narrow` says.
    KeyDecoder(const NamedKeys& named, bool utf8, const NarrowCharacters& narrow = {});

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
    struct Named {
        std::string bytes;
        KeyCode key;
        bool modified;
    };

    // Length of the sequence that begins the bytes held (with Esc), 0 when incomplete.
    std::size_t EscapeLength(std::string_view held) const;
    std::size_t NamedLength(std::string_view held) const;
    // Length of a string answer (ESC ] or ESC P to its end), 0 when
    // incomplete; another sequence of those first bytes is a key.
    std::size_t StringAnswerLength(std::string_view held) const;
    std::optional<DisplayKey> AltKey();
    // Length of the UTF-8 character at from, 0 when incomplete.
    std::size_t Utf8Length(std::size_t from) const;
    // The character of the UTF-8 sequence of that length at the start; 0
    // when the sequence is cut short or no character.
    char32_t Utf8Character(std::size_t length) const;
    DisplayKey Take(std::size_t length, DisplayKey key);
    // The PC key code of a whole sequence.
    KeyCode KeyOf(std::string_view sequence) const;
    const KeyCode* Find(std::string_view sequence, bool modified) const;

    std::vector<Named> table_;
    bool utf8_;
    NarrowCharacters narrow_;
    std::string buffer_;
    std::vector<std::string> answers_;
};

}  // namespace varo
