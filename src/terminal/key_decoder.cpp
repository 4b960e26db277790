#include "terminal/key_decoder.h"

#include <cctype>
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
    if (kind == ']') return OscLength();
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

// Only a palette answer is read as one, so that Alt-] and the keys typed
// after it stay keys.
std::size_t KeyDecoder::OscLength() const {
    constexpr std::string_view kAnswer = "\x1b]4;";
    const std::string_view held(buffer_);
    if (!held.starts_with(kAnswer)) return kAnswer.starts_with(held) ? 0 : NamedLength();
    for (std::size_t i = kAnswer.size(); i < held.size(); ++i) {
        if (held[i] == '\a') return i + 1;
        if (held[i] == kEsc) return i + 1 < held.size() ? i + (held[i + 1] == '\\' ? 2 : 0) : 0;
        if (held[i] < 0x20 || held[i] > 0x7E) return i;  // broken off: take what came
    }
    return 0;
}

// "ESC ] 4 ; N ; rgb:..." ends with BEL or ESC \\; only a plain "rgb:"
// colour is kept, as it is written back to the terminal.
void KeyDecoder::KeepColourAnswer(std::string_view osc) {
    osc.remove_prefix(2);
    if (osc.ends_with('\a')) osc.remove_suffix(1);
    else if (osc.ends_with("\x1b\\")) osc.remove_suffix(2);
    else return;  // broken off
    if (!osc.starts_with("4;")) return;
    osc.remove_prefix(2);
    const std::size_t semicolon = osc.find(';');
    if (semicolon == std::string_view::npos || semicolon == 0 || semicolon > 3) return;
    int index = 0;
    for (const char digit : osc.substr(0, semicolon)) {
        if (digit < '0' || digit > '9') return;
        index = index * 10 + (digit - '0');
    }
    const std::string_view colour = osc.substr(semicolon + 1);
    if (!colour.starts_with("rgb:") || colour.size() > 32) return;
    for (const char c : colour.substr(4))
        if (c != '/' && !std::isxdigit(static_cast<unsigned char>(c))) return;
    colour_answers_.emplace_back(index, colour);
}

std::vector<std::pair<int, std::string>> KeyDecoder::TakeColourAnswers() { return std::exchange(colour_answers_, {}); }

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
        // The terminal's answer to a question, no key: kept, and the next key read.
        if (buffer_[1] == ']') {
            KeepColourAnswer(std::string_view(buffer_).substr(0, length));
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
