/*
 * Turns the raw bytes of terminal input, gathered in buffer_, into PC key codes. Next measures the
 * escape sequence, UTF-8 character or single byte at the front, removes it once it is whole, and
 * returns nothing while more bytes are needed. Flush settles what is left when no more are
 * expected. Both give at most one key a call, so a caller repeats them to empty the buffer.
 */
#include "console/key_decoder.h"

namespace varo {
namespace {

constexpr char kEsc = '\x1b';

// The braces make a string of these two bytes; parentheses would read them as a count of 0 and a
// character, giving an empty string.
KeyCode Extended(int scan) { return KeyCode{'\0', static_cast<char>(scan)}; }

std::vector<std::pair<std::string, KeyCode>> CommonSequences() {
    return {
        {"\x1b[A", Extended(72)},   {"\x1bOA", Extended(72)},   {"\x1b[B", Extended(80)},  {"\x1bOB", Extended(80)},
        {"\x1b[C", Extended(77)},   {"\x1bOC", Extended(77)},   {"\x1b[D", Extended(75)},  {"\x1bOD", Extended(75)},
        {"\x1b[H", Extended(71)},   {"\x1bOH", Extended(71)},   {"\x1b[1~", Extended(71)}, {"\x1b[7~", Extended(71)},
        {"\x1b[F", Extended(79)},   {"\x1bOF", Extended(79)},   {"\x1b[4~", Extended(79)}, {"\x1b[8~", Extended(79)},
        {"\x1b[2~", Extended(82)},  {"\x1b[3~", Extended(83)},  {"\x1b[5~", Extended(73)}, {"\x1b[6~", Extended(81)},
        {"\x1b[Z", Extended(15)},   {"\x1b[1;5H", Extended(119)}, {"\x1b[1;5F", Extended(117)},
        {"\x1b[7^", Extended(119)}, {"\x1b[8^", Extended(117)}, {"\x1b[1;5~", Extended(119)}, {"\x1b[4;5~", Extended(117)},
        {"\x1bOP", Extended(59)},   {"\x1bOQ", Extended(60)},   {"\x1bOR", Extended(61)},  {"\x1bOS", Extended(62)},
        {"\x1b[11~", Extended(59)}, {"\x1b[12~", Extended(60)}, {"\x1b[13~", Extended(61)}, {"\x1b[14~", Extended(62)},
        {"\x1b[[A", Extended(59)},  {"\x1b[[B", Extended(60)},  {"\x1b[[C", Extended(61)}, {"\x1b[[D", Extended(62)},
        {"\x1b[[E", Extended(63)},  {"\x1b[15~", Extended(63)}, {"\x1b[17~", Extended(64)}, {"\x1b[18~", Extended(65)},
        {"\x1b[19~", Extended(66)}, {"\x1b[20~", Extended(67)}, {"\x1b[21~", Extended(68)}, {"\x1b[23~", Extended(133)},
        {"\x1b[24~", Extended(134)}, {"\x1bOM", KeyCode("\r")},
    };
}

bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsParameterOrIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<std::pair<std::string, KeyCode>>& sequences, bool utf8) : utf8_(utf8) {
    // Only entries that start with Esc and go on can match, as Next looks up nothing else. They
    // stand before the common sequences, so Lookup, which takes the first match, prefers them.
    for (const auto& entry : sequences)
        if (entry.first.size() > 1 && entry.first[0] == kEsc) table_.push_back(entry);
    for (auto& entry : CommonSequences()) table_.push_back(std::move(entry));
}

KeyCode KeyDecoder::Lookup(std::string_view sequence) const {
    for (const auto& [bytes, key] : table_)
        if (bytes == sequence) return key;
    // An unlisted sequence still counts as one key, so its bytes are not typed one by one.
    return kUnknownKey;
}

KeyCode KeyDecoder::Take(std::size_t length, KeyCode key) {
    buffer_.erase(0, length);
    return key;
}

// Returns 0 while the sequence is incomplete, 1 when Esc is a key by itself, and otherwise the
// sequence's length: "\x1b[1;5H" gives 6.
std::size_t KeyDecoder::EscapeLength() const {
    if (buffer_.size() < 2) return 0;
    const char kind = buffer_[1];
    if (kind != '[' && kind != 'O') return 1;  // Esc, then an ordinary key
    std::size_t i = 2;
    // The second '[' is itself in the final range, so the loop below would stop after three bytes
    // and leave the letter of "\x1b[[A" to be typed.
    if (kind == '[' && buffer_.size() > 2 && buffer_[2] == '[')  // the Linux console's F1-F5
        return buffer_.size() > 3 ? 4 : 0;
    for (; i < buffer_.size(); ++i) {
        const auto b = static_cast<unsigned char>(buffer_[i]);
        if (IsFinal(b)) return i + 1;
        // The byte that broke the sequence stays in the buffer and begins the next key: in
        // "\x1b[\x1b[A" the first two bytes become an unknown key, then Up is read.
        if (!IsParameterOrIntermediate(b)) return i;  // broken off: take what came
    }
    return 0;
}

// Expects a lead byte from 0xC2 to 0xF4, which Next has checked. E2 82 gives 0 and waits for a
// third byte; E2 41 gives 1, so the 'A' is still read as a key.
std::size_t KeyDecoder::Utf8Length() const {
    const auto lead = static_cast<unsigned char>(buffer_[0]);
    const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::size_t have = 1;
    while (have < want && have < buffer_.size() && (static_cast<unsigned char>(buffer_[have]) & 0xC0) == 0x80) ++have;
    if (have == want) return want;
    if (have == buffer_.size()) return 0;  // more may come
    return have;                            // cut short: take what came
}

std::optional<KeyCode> KeyDecoder::Next() {
    if (buffer_.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(buffer_[0]);
    if (first == static_cast<unsigned char>(kEsc)) {
        const std::size_t length = EscapeLength();
        if (length == 0) return std::nullopt;
        if (length == 1) return Take(1, KeyCode(1, kEsc));
        return Take(length, Lookup(std::string_view(buffer_).substr(0, length)));
    }
    // Many terminals send DEL for Backspace; the PC's code is "\b".
    if (first == 0x7F) return Take(1, KeyCode("\b"));
    if (utf8_ && first >= 0x80) {
        // These bytes cannot begin a UTF-8 character. Dropping one at a time lets decoding pick up
        // again at the next valid byte.
        if (first < 0xC2 || first > 0xF4) return Take(1, kUnknownKey);
        const std::size_t length = Utf8Length();
        if (length == 0) return std::nullopt;
        return Take(length, kUnknownKey);
    }
    return Take(1, KeyCode(1, static_cast<char>(first)));
}

std::optional<KeyCode> KeyDecoder::Flush() {
    if (buffer_.empty()) return std::nullopt;
    // Next would hold a lone Esc back as the possible start of a sequence, so it is taken here
    // first.
    if (buffer_.size() == 1 && buffer_[0] == kEsc) return Take(1, KeyCode(1, kEsc));
    if (auto key = Next()) return key;
    // A sequence or character cut short: one key nothing accepts.
    return Take(buffer_.size(), kUnknownKey);
}

}  // namespace varo
