// The key decoder: a terminal's bytes framed into PC keys, typed characters and the terminal's answers.
#include "terminal/key_decoder.h"

#include <utility>

namespace varo {
namespace {

constexpr char kEsc = '\x1b';

// The usual sequences of the PC key table, after the terminal's own.
std::vector<std::pair<std::string, KeyCode>> CommonSequences() {
    std::vector<std::pair<std::string, KeyCode>> sequences;
    for (const PcKey& key : kPcKeys)
        for (std::string_view bytes : key.fallbacks)
            if (!bytes.empty()) sequences.emplace_back(bytes, key.code);
    return sequences;
}

bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// How the answers the program asks for begin, after the Esc: colours
// (OSC 4 and 12), the version (XTVERSION) and a setting (DECRQSS). Only
// these are read as answers, so that Alt-] and Alt-P and the keys typed
// after them stay keys.
constexpr std::string_view kStringAnswers[] = {"]4;", "]12;", "P>|", "P1$r", "P0$r"};
// An answer longer than this is cut off there: held no longer.
constexpr std::size_t kLongestAnswer = 512;
bool IsParameterOrIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

KeyDecoder::KeyDecoder(const std::vector<std::pair<std::string, KeyCode>>& sequences, bool utf8,
                       const NarrowCharacters& narrow)
    : utf8_(utf8), narrow_(narrow) {
    for (const auto& entry : sequences)
        if (entry.first.size() > 1 && entry.first[0] == kEsc) table_.push_back(entry);
    for (auto& entry : CommonSequences()) table_.push_back(std::move(entry));
}

KeyCode KeyDecoder::Lookup(std::string_view sequence) const {
    for (const auto& [bytes, key] : table_)
        if (bytes == sequence) return key;
    return kUnknownKey;
}

DisplayKey KeyDecoder::Take(std::size_t length, DisplayKey key) {
    buffer_.erase(0, length);
    return key;
}

std::size_t KeyDecoder::EscapeLength() const {
    if (buffer_.size() < 2) return 0;
    const char kind = buffer_[1];
    if (kind == ']' || kind == 'P') return StringAnswerLength();
    if (kind != '[' && kind != 'O') return NamedLength();
    std::size_t i = 2;
    if (kind == '[' && buffer_.size() > 2 && buffer_[2] == '[')  // the Linux console's F1-F5
        return buffer_.size() > 3 ? 4 : 0;
    for (; i < buffer_.size(); ++i) {
        const auto b = static_cast<unsigned char>(buffer_[i]);
        if (IsFinal(b)) return i + 1;
        if (!IsParameterOrIntermediate(b)) return i;  // broken off: take what came
    }
    return 0;
}

std::size_t KeyDecoder::StringAnswerLength() const {
    const std::string_view held = std::string_view(buffer_).substr(1);
    bool may_become_one = false;
    for (const std::string_view answer : kStringAnswers) {
        if (held.starts_with(answer)) return StringEnd(1 + answer.size());
        may_become_one = may_become_one || answer.starts_with(held);
    }
    if (!may_become_one) return NamedLength();
    // A key the terminal names is taken as soon as it is whole (a VT52's
    // F1 is Esc P); anything else waits for the rest of the answer.
    for (const auto& [bytes, key] : table_)
        if (std::string_view(buffer_).starts_with(bytes)) return bytes.size();
    return 0;
}

// A string ends with BEL or ST (ESC \\); urxvt ends some with a bare Esc
// before the next sequence's. A control character breaks it off.
std::size_t KeyDecoder::StringEnd(std::size_t from) const {
    for (std::size_t i = from; i < buffer_.size(); ++i) {
        const auto b = static_cast<unsigned char>(buffer_[i]);
        if (b == '\a') return i + 1;
        if (b == static_cast<unsigned char>(kEsc)) {
            if (i + 1 == buffer_.size()) return 0;
            return buffer_[i + 1] == '\\' ? i + 2 : buffer_[i + 1] == kEsc ? i + 1 : i;
        }
        if (b < 0x20 || b == 0x7F || i >= kLongestAnswer) return i;
    }
    return 0;
}

// Besides the string answers, a CSI sequence with a private marker: the
// device attributes (DA1, DA2) and mode reports (DECRPM), never a key.
bool KeyDecoder::IsAnswer(std::size_t length) const {
    const char kind = buffer_[1];
    if (kind == ']' || kind == 'P') return length > 2;
    return kind == '[' && length > 3 && (buffer_[2] == '?' || buffer_[2] == '>');
}

std::vector<std::string> KeyDecoder::TakeAnswers() { return std::exchange(answers_, {}); }

// A sequence that is neither CSI nor SS3 (a VT52's arrows, Esc A): only the
// terminal's own table says where it ends.
std::size_t KeyDecoder::NamedLength() const {
    const std::string_view held(buffer_);
    bool longer_possible = false;
    for (const auto& entry : table_) {
        const std::string_view bytes(entry.first);
        if (held.starts_with(bytes)) return bytes.size();
        if (bytes.starts_with(held)) longer_possible = true;
    }
    return longer_possible ? 0 : 1;
}

// Esc and a character in one write is how terminals send Alt with that
// key: one key that nothing accepts, as the PC's Alt combinations are.
// Esc before another Esc is the Esc key itself.
std::optional<DisplayKey> KeyDecoder::AltKey() {
    const auto second = static_cast<unsigned char>(buffer_[1]);
    if (second == static_cast<unsigned char>(kEsc)) return Take(1, KeyCode(1, kEsc));
    if (!utf8_ || second < 0xC2 || second > 0xF4) return Take(2, kUnknownKey);
    const std::size_t length = Utf8Length(1);
    if (length == 0) return std::nullopt;
    return Take(1 + length, kUnknownKey);
}

std::size_t KeyDecoder::Utf8Length(std::size_t from) const {
    const auto lead = static_cast<unsigned char>(buffer_[from]);
    const std::size_t want = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const std::string_view text = std::string_view(buffer_).substr(from);
    std::size_t have = 1;
    while (have < want && have < text.size() && (static_cast<unsigned char>(text[have]) & 0xC0) == 0x80) ++have;
    if (have == want) return want;
    if (have == text.size()) return 0;  // more may come
    return have;                            // cut short: take what came
}

char32_t KeyDecoder::Utf8Character(std::size_t length) const {
    const auto byte = [this](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(buffer_[i])); };
    const std::size_t want = byte(0) >= 0xF0 ? 4 : byte(0) >= 0xE0 ? 3 : 2;
    if (length != want) return 0;  // cut short
    constexpr char32_t kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t character = byte(0) & kLeadBits[want];
    for (std::size_t i = 1; i < want; ++i) character = (character << 6) | (byte(i) & 0x3F);
    // A longer form than the character needs (an ASCII control key in
    // disguise), a surrogate, or past Unicode's end is no character.
    const bool valid = character >= kShortest[want] && character <= 0x10FFFF &&
                       (character < 0xD800 || character > 0xDFFF);
    return valid ? character : 0;
}

std::optional<DisplayKey> KeyDecoder::Next() {
    if (buffer_.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(buffer_[0]);
    if (first == static_cast<unsigned char>(kEsc)) {
        const std::size_t length = EscapeLength();
        if (length == 0) return std::nullopt;
        if (length == 1) return AltKey();
        // The terminal's answer to a question, no key: set aside, and the next key read.
        if (IsAnswer(length)) {
            answers_.push_back(buffer_.substr(0, length));
            buffer_.erase(0, length);
            return Next();
        }
        return Take(length, Lookup(std::string_view(buffer_).substr(0, length)));
    }
    if (first == 0x7F) return Take(1, KeyCode(PcKeyCode(PcKeyId::kBackspace)));  // DEL, as most terminals send it
    if (first < 0x80) return Take(1, KeyCode(1, static_cast<char>(first)));
    if (!utf8_) {
        const char32_t character = narrow_[first - 0x80];
        return Take(1, character != 0 ? DisplayKey(character) : DisplayKey(kUnknownKey));
    }
    if (first < 0xC2 || first > 0xF4) return Take(1, kUnknownKey);
    const std::size_t length = Utf8Length(0);
    if (length == 0) return std::nullopt;
    const char32_t character = Utf8Character(length);
    return Take(length, character != 0 ? DisplayKey(character) : DisplayKey(kUnknownKey));
}

std::optional<DisplayKey> KeyDecoder::Flush() {
    if (buffer_.empty()) return std::nullopt;
    if (buffer_.size() == 1 && buffer_[0] == kEsc) return Take(1, KeyCode(1, kEsc));
    if (auto key = Next()) return key;
    // A sequence or character cut short: one key nothing accepts.
    return Take(buffer_.size(), kUnknownKey);
}

}  // namespace varo
