// The key lists of the form's fields, and finding a key in one.
#include "form/keys.h"

#include <algorithm>
#include <initializer_list>

namespace varo {
namespace {

std::string Entries(std::initializer_list<std::string_view> keys) {
    std::string list;
    for (std::string_view key : keys) list += (std::string(key) + " ").substr(0, 2);
    return list;
}

}  // namespace

const std::string& NavKeyList() {
    static const std::string list =
        Entries({KeyUp, KeyDown, KeyPgUp, KeyPgDn, KeyTab, KeyShiftTab, KeyEsc, KeyCtrlHome, KeyCtrlEnd});
    return list;
}

const std::string& EditKeyList() {
    static const std::string list = Entries({KeyCtrlD, KeyCtrlY, KeyCtrlU, KeyEnter, KeyBackspace, KeyRight,
                                             KeyLeft, KeyInsert, KeyEnd, KeyHome, KeyDelete});
    return list;
}

std::string MaskKeyList(NavKeyMask mask) {
    std::string list(NavKeyList());
    for (std::size_t entry = 0; entry < list.size() / 2; ++entry)
        if ((mask & (1u << entry)) == 0) std::copy(MaskedEntry.begin(), MaskedEntry.end(), list.begin() + 2 * entry);
    return list;
}

std::string FieldKeyList(NavKeyMask mask) { return MaskKeyList(mask) + EditKeyList(); }

int FindKeyEntry(std::string_view keys, std::string_view key) {
    const std::string padded = (std::string(key) + "  ").substr(0, 2);
    for (std::size_t entry = 0; 2 * entry + 1 < keys.size(); ++entry)
        if (keys.substr(2 * entry, 2) == padded) return static_cast<int>(entry) + 1;
    return 0;
}

}  // namespace varo
