#include "terminal/key_decoder.h"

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

KeyDecoder::KeyDecoder(const std::vector<std::pair<std::string, KeyCode>>& sequences, bool utf8) : utf8_(utf8) {
    for (const auto& entry : sequences)
        if (entry.first.size() > 1 && entry.first[0] == kEsc) table_.push_back(entry);
    for (auto& entry : CommonSequences()) table_.push_back(std::move(entry));
}

KeyCode KeyDecoder::Lookup(std::string_view sequence) const {
    for (const auto& [bytes, key] : table_)
        if (bytes == sequence) return key;
    return kUnknownKey;
}

KeyCode KeyDecoder::Take(std::size_t length, KeyCode key) {
    buffer_.erase(0, length);
    return key;
}

std::size_t KeyDecoder::EscapeLength() const {
    if (buffer_.size() < 2) return 0;
    const char kind = buffer_[1];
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
std::optional<KeyCode> KeyDecoder::AltKey() {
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

std::optional<KeyCode> KeyDecoder::Next() {
    if (buffer_.empty()) return std::nullopt;
    const auto first = static_cast<unsigned char>(buffer_[0]);
    if (first == static_cast<unsigned char>(kEsc)) {
        const std::size_t length = EscapeLength();
        if (length == 0) return std::nullopt;
        if (length == 1) return AltKey();
        return Take(length, Lookup(std::string_view(buffer_).substr(0, length)));
    }
    if (first == 0x7F) return Take(1, KeyCode(PcKeyCode(PcKeyId::kBackspace)));  // DEL, as most terminals send it
    if (utf8_ && first >= 0x80) {
        if (first < 0xC2 || first > 0xF4) return Take(1, kUnknownKey);
        const std::size_t length = Utf8Length(0);
        if (length == 0) return std::nullopt;
        return Take(length, kUnknownKey);
    }
    return Take(1, KeyCode(1, static_cast<char>(first)));
}

std::optional<KeyCode> KeyDecoder::Flush() {
    if (buffer_.empty()) return std::nullopt;
    if (buffer_.size() == 1 && buffer_[0] == kEsc) return Take(1, KeyCode(1, kEsc));
    if (auto key = Next()) return key;
    // A sequence or character cut short: one key nothing accepts.
    return Take(buffer_.size(), kUnknownKey);
}

}  // namespace varo
