#include "console/script_backend.h"

#include <cctype>
#include <string>
#include <utility>

#include "console/console.h"

namespace varo {
namespace {

KeyCode NamedKey(std::string name) {
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const PcKey& key : kPcKeys)
        if (name == key.script_name) return KeyCode(key.code);
    if (name == "pause") return KeyCode(kScriptPause);
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name.size() == 3 && name.starts_with("c-") && name[2] >= 'a' && name[2] <= 'z')
        return KeyCode(1, static_cast<char>(name[2] - 'a' + 1));
    if (name.starts_with("hex:")) {
        KeyCode bytes;
        for (std::size_t i = 4; i + 1 < name.size(); i += 2)
            bytes += static_cast<char>(std::stoi(name.substr(i, 2), nullptr, 16));
        return bytes;
    }
    return {};
}

}  // namespace

std::vector<KeyCode> ParseKeyScript(std::string_view script) {
    std::vector<KeyCode> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '<') {
            const std::size_t close = script.find('>', i + 1);
            if (close != std::string_view::npos) {
                KeyCode key = NamedKey(std::string(script.substr(i + 1, close - i - 1)));
                if (!key.empty()) {
                    keys.push_back(std::move(key));
                    i = close;
                    continue;
                }
            }
        }
        keys.emplace_back(1, script[i]);
    }
    return keys;
}

ScriptBackend::ScriptBackend(std::vector<KeyCode> keys, CursorState initial)
    : keys_(std::move(keys)), initial_(initial) {}

KeyCode ScriptBackend::WaitKey(const Screen& screen, const CursorState& cursor) {
    if (observer_) observer_(screen, cursor);
    if (woken_.exchange(false)) return KeyCode();
    return NextScripted();
}

KeyCode ScriptBackend::WaitKeyFor(const Screen& screen, const CursorState& cursor, std::chrono::milliseconds) {
    if (observer_) observer_(screen, cursor);
    if (next_ < keys_.size() && keys_[next_] == kScriptPause) {
        ++next_;
        return KeyCode();
    }
    return NextScripted();
}

KeyCode ScriptBackend::NextScripted() {
    // A pause only ends a timed wait; a plain wait sits it out.
    while (next_ < keys_.size() && keys_[next_] == kScriptPause) ++next_;
    if (next_ >= keys_.size()) throw SessionEnd{kScriptEndedExitCode};
    return keys_[next_++];
}

KeyCode ScriptBackend::PollKey() {
    if (typed_ahead_.empty()) return {};
    KeyCode key = typed_ahead_.front();
    typed_ahead_.erase(typed_ahead_.begin());
    return key;
}

}  // namespace varo
