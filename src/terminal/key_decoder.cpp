// The key decoder: a terminal's bytes framed into PC keys, typed characters and the terminal's answers.
#include "terminal/key_decoder.h"

#include <utility>

#include "terminal/sequence_number.h"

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
// A CSI sequence whose parameters begin with one of "<=>?" is private:
// the terminal's answers, never a key.
bool IsPrivateCsi(std::string_view held) {
    return held.size() > 2 && held[1] == '[' && held[2] >= '<' && held[2] <= '?';
}

// A string ends with BEL or ST (ESC \\); urxvt ends some with a bare Esc
// before the next sequence's. A control character breaks it off.
std::size_t StringEnd(std::string_view held, std::size_t from) {
    for (std::size_t i = from; i < held.size(); ++i) {
        const auto b = static_cast<unsigned char>(held[i]);
        if (b == '\a') return i + 1;
        if (b == static_cast<unsigned char>(kEsc)) {
            if (i + 1 == held.size()) return 0;
            return held[i + 1] == '\\' ? i + 2 : held[i + 1] == kEsc ? i + 1 : i;
        }
        if (b < 0x20 || b == 0x7F || i >= kLongestAnswer) return i;
    }
    return 0;
}

// Besides the string answers, a CSI sequence with a private marker: the
// device attributes (DA1, DA2) and mode reports (DECRPM), never a key.
bool IsAnswer(std::string_view sequence) {
    const char kind = sequence[1];
    if (kind == ']' || kind == 'P') return sequence.size() > 2;
    return kind == '[' && sequence.size() > 3 && (sequence[2] == '?' || sequence[2] == '>');
}

// The key of a byte: DEL is Backspace, as most terminals send it.
KeyCode ByteKey(unsigned char byte) {
    return byte == 0x7F ? KeyCode(PcKeyCode(PcKeyId::kBackspace)) : KeyCode(1, static_cast<char>(byte));
}

// The code of a key, as the PC gave it with more held besides: a code of no
// key of the table stays one nothing accepts.
KeyCode HeldWith(const KeyCode& code, Modifiers more) {
    const HeldKey held = KeyOfCode(code);
    return held.key ? CodeWith(*held.key, held.held | more) : kUnknownKey;
}

// A sequence that says which modifiers are held, split into the key's
// plain sequences (one of which the terminal sends for it alone) and them.
struct HeldSequence {
    std::array<std::string, 2> plain;
    Modifiers held;
};

// rxvt's: a small letter for an arrow, held with Shift after CSI, with
// Ctrl after SS3; Shift, Ctrl or both as the last byte of CSI n ~ ($, ^, @).
std::optional<HeldSequence> RxvtHeld(char kind, std::string_view body, char last) {
    if (body.empty() && last >= 'a' && last <= 'd')
        return HeldSequence{{std::string{kEsc, kind, static_cast<char>(last - 'a' + 'A')}},
                            kind == '[' ? Modifiers{.shift = true} : Modifiers{.ctrl = true}};
    if (kind != '[' || !SmallNumber(body)) return std::nullopt;
    const std::string plain = "\x1b[" + std::string(body) + "~";
    if (last == '$') return HeldSequence{{plain}, {.shift = true}};
    if (last == '^') return HeldSequence{{plain}, {.ctrl = true}};
    if (last == '@') return HeldSequence{{plain}, {.shift = true, .ctrl = true}};
    return std::nullopt;
}

// xterm's: the modifier parameter last, after the key's number (CSI n ; m ~)
// or after 1 or nothing before a letter (CSI 1 ; m A, and SS3 m P as
// konsole sends F1 to F4).
std::optional<HeldSequence> XtermHeld(char kind, std::string_view body, char last) {
    const std::size_t semicolon = body.rfind(';');
    const bool one = semicolon == std::string_view::npos;
    const std::string_view key = one ? "" : body.substr(0, semicolon);
    const std::optional<int> parameter = SmallNumber(one ? body : body.substr(semicolon + 1));
    const std::optional<Modifiers> held = parameter ? ModifiersOfParameter(*parameter) : std::nullopt;
    if (!held) return std::nullopt;
    if (last == '~' && kind == '[' && SmallNumber(key))
        return HeldSequence{{"\x1b[" + std::string(key) + "~"}, *held};
    if (last >= 'A' && last <= 'Z' && (key.empty() || key == "1"))
        return HeldSequence{{std::string{kEsc, '[', last}, std::string{kEsc, 'O', last}}, *held};
    return std::nullopt;
}

std::optional<HeldSequence> SplitModifiers(std::string_view sequence) {
    if (sequence.size() < 3 || (sequence[1] != '[' && sequence[1] != 'O') || IsPrivateCsi(sequence))
        return std::nullopt;
    const char kind = sequence[1], last = sequence.back();
    const std::string_view body = sequence.substr(2, sequence.size() - 3);
    if (std::optional<HeldSequence> held = RxvtHeld(kind, body, last)) return held;
    return XtermHeld(kind, body, last);
}

}  // namespace

std::optional<Modifiers> ModifiersOfParameter(int parameter) {
    if (parameter < 1 || parameter > 8) return std::nullopt;
    const int bits = parameter - 1;
    return Modifiers{.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0};
}

KeyDecoder::KeyDecoder(const NamedKeys& named, bool utf8, const NarrowCharacters& narrow)
    : utf8_(utf8), narrow_(narrow) {
    const auto add = [this](const KeySequences& sequences, bool modified) {
        for (const auto& [bytes, key] : sequences)
            if (bytes.size() > 1 && bytes[0] == kEsc) table_.push_back({bytes, key, modified});
    };
    add(named.plain, false);
    add(CommonSequences(), false);
    add(named.modified, true);
}

const KeyCode* KeyDecoder::Find(std::string_view sequence, bool modified) const {
    for (const Named& named : table_)
        if (named.modified == modified && named.bytes == sequence) return &named.key;
    return nullptr;
}

// A key's own sequence first; then what a sequence says of its modifiers,
// added to those of the key its plain part names; then the terminal's
// names for keys held, for sequences that do not say it (the Linux
// console's Shift-F1 is its F13).
KeyCode KeyDecoder::KeyOf(std::string_view sequence) const {
    if (const KeyCode* key = Find(sequence, false)) return *key;
    if (const std::optional<HeldSequence> held = SplitModifiers(sequence))
        for (const bool modified : {false, true})
            for (const std::string& plain : held->plain)
                if (const KeyCode* key = Find(plain, modified)) return HeldWith(*key, held->held);
    if (const KeyCode* key = Find(sequence, true)) return *key;
    return kUnknownKey;
}

DisplayKey KeyDecoder::Take(std::size_t length, DisplayKey key) {
    buffer_.erase(0, length);
    return key;
}

std::size_t KeyDecoder::EscapeLength(std::string_view held) const {
    if (held.size() < 2) return 0;
    const char kind = held[1];
    if (kind == ']' || kind == 'P') return StringAnswerLength(held);
    if (kind != '[' && kind != 'O') return NamedLength(held);
    if (kind == '[' && held.size() > 2 && held[2] == '[')  // the Linux console's F1-F5
        return held.size() > 3 ? 4 : 0;
    for (std::size_t i = 2; i < held.size(); ++i) {
        const auto b = static_cast<unsigned char>(held[i]);
        if (IsFinal(b)) return i + 1;
        // rxvt ends a key held with Shift with $ (ESC [ 2 $), where an
        // answer's $ comes before its last byte.
        if (b == '$' && kind == '[' && !IsPrivateCsi(held)) return i + 1;
        if (!IsParameterOrIntermediate(b)) return i;  // broken off: take what came
    }
    return 0;
}

std::size_t KeyDecoder::StringAnswerLength(std::string_view held) const {
    const std::string_view after_esc = held.substr(1);
    bool may_become_one = false;
    for (const std::string_view answer : kStringAnswers) {
        if (after_esc.starts_with(answer)) return StringEnd(held, 1 + answer.size());
        may_become_one = may_become_one || answer.starts_with(after_esc);
    }
    if (!may_become_one) return NamedLength(held);
    // A key the terminal names is taken as soon as it is whole (a VT52's
    // F1 is Esc P); anything else waits for the rest of the answer.
    for (const Named& named : table_)
        if (held.starts_with(named.bytes)) return named.bytes.size();
    return 0;
}

std::vector<std::string> KeyDecoder::TakeAnswers() { return std::exchange(answers_, {}); }

// A sequence that is neither CSI nor SS3 (a VT52's arrows, Esc A): only the
// terminal's own table says where it ends.
std::size_t KeyDecoder::NamedLength(std::string_view held) const {
    bool longer_possible = false;
    for (const Named& named : table_) {
        const std::string_view bytes(named.bytes);
        if (held.starts_with(bytes)) return bytes.size();
        if (bytes.starts_with(held)) longer_possible = true;
    }
    return longer_possible ? 0 : 1;
}

// Esc and a key in one write is how terminals send Alt with that key: the
// PC's code for it (rxvt sends Alt-Left as Esc and Left's sequence), one
// nothing accepts for a character. Esc before another Esc that begins no
// key is the Esc key itself.
std::optional<DisplayKey> KeyDecoder::AltKey() {
    constexpr Modifiers kAlt{.alt = true};
    const auto second = static_cast<unsigned char>(buffer_[1]);
    if (second == static_cast<unsigned char>(kEsc)) {
        const std::string_view rest = std::string_view(buffer_).substr(1);
        const std::size_t length = EscapeLength(rest);
        if (length == 0) return std::nullopt;  // the rest of a sequence may follow
        if (length == 1 || IsAnswer(rest.substr(0, length))) return Take(1, KeyCode(1, kEsc));
        return Take(1 + length, HeldWith(KeyOf(rest.substr(0, length)), kAlt));
    }
    if (second < 0x80) return Take(2, HeldWith(ByteKey(second), kAlt));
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
        const std::size_t length = EscapeLength(buffer_);
        if (length == 0) return std::nullopt;
        if (length == 1) return AltKey();
        const std::string_view sequence = std::string_view(buffer_).substr(0, length);
        // The terminal's answer to a question, no key: set aside, and the next key read.
        if (IsAnswer(sequence)) {
            answers_.emplace_back(sequence);
            buffer_.erase(0, length);
            return Next();
        }
        return Take(length, KeyOf(sequence));
    }
    if (first < 0x80) return Take(1, ByteKey(first));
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
    // Esc before another Esc that no sequence followed is Esc itself.
    if (buffer_.starts_with("\x1b\x1b")) return Take(1, KeyCode(1, kEsc));
    // A sequence or character cut short: one key nothing accepts.
    return Take(buffer_.size(), kUnknownKey);
}

}  // namespace varo
