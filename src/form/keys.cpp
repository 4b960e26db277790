#include "form/keys.h"

namespace varo {

std::string MaskKeyList(NavKeyMask mask) {
    std::string list(NavKeyList);
    for (std::size_t entry = 0; entry < list.size() / 2; ++entry)
        if ((mask & (1u << entry)) == 0) list.replace(2 * entry, 2, MaskedEntry);
    return list;
}

std::string FieldKeyList(NavKeyMask mask) { return MaskKeyList(mask) + std::string(EditKeyList); }

int FindKeyEntry(std::string_view keys, std::string_view key) {
    const std::string padded = (std::string(key) + "  ").substr(0, 2);
    for (std::size_t entry = 0; 2 * entry + 1 < keys.size(); ++entry)
        if (keys.substr(2 * entry, 2) == padded) return static_cast<int>(entry) + 1;
    return 0;
}

}  // namespace varo
