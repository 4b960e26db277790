// Text helpers: centring, padding, trimming and item lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace varo {

std::string CentreText(std::string_view text, int width);
std::string PadText(std::string_view text, int width);
std::string TrimRight(std::string_view text);

// Room for ten items, numbered from 1 (index 0 is unused).
inline constexpr int kMaxItems = 10;
using ItemNumbers = std::array<std::int16_t, kMaxItems + 1>;

// Reads "1..6", "1,3..5" and the like into items; returns ItemCount. Items
// beyond the room of the array are dropped.
int ParseItemList(std::string_view list, ItemNumbers& items);

// The number at the start of text: blanks, sign, digits and one point,
// rounded half to even; 0 when there are no digits.
std::int16_t ReadItemNumber(std::string_view text);

}  // namespace varo
