// Plan step 2, grammar: bytes eight at a time, the word tests the part cutter and the reader's quick path share.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace varo {

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101;
inline constexpr std::uint64_t kLow7 = 0x7F * kEveryByte;
inline constexpr std::uint64_t kHigh = 0x80 * kEveryByte;

// Eight bytes from `at`, the first byte lowest.
inline std::uint64_t LoadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The high bit of each byte equal to the broadcast byte, exactly.
inline std::uint64_t EqualBytes(std::uint64_t word, std::uint64_t broadcast) {
    const std::uint64_t x = word ^ broadcast;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The high bit of every byte under `limit` (at most 0x80), and of some
// bytes equal to it after one under it: a sieve whose catches are looked at
// again, which lets through no byte under the limit.
inline std::uint64_t BytesUnder(std::uint64_t word, unsigned char limit) {
    return (word - limit * kEveryByte) & ~word & kHigh;
}

}  // namespace varo
