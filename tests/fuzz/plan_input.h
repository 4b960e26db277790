#pragma once

// What the plan fuzz targets share: a broken invariant ends the run where
// the fuzzer saves it, and a plan handed over in pieces of a set size.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "plan/csv_reader.h"

namespace varo::fuzz {

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Expect(bool holds, const char* what) {
    if (!holds) Broken(what);
}

// The text, which must outlive the source, `step` bytes a read at most.
inline ByteSource Pieces(std::string_view text, std::size_t step) {
    auto at = std::make_shared<std::size_t>(0);
    return [text, step, at](char* buffer, std::size_t size) -> long {
        const std::size_t n = std::min({size, step, text.size() - *at});
        std::memcpy(buffer, text.data() + *at, n);
        *at += n;
        return static_cast<long>(n);
    };
}

}  // namespace varo::fuzz
