// Text helpers: centring, padding, trimming and item lists.
#include "form/text.h"

#include <cctype>
#include <cmath>

namespace varo {

std::string CentreText(std::string_view text, int width) {
    if (width <= 0) return {};
    const long margin = std::max(0L, (static_cast<long>(width) - static_cast<long>(text.size())) / 2);
    std::string result(static_cast<std::size_t>(margin), ' ');
    result += text;
    result.append(static_cast<std::size_t>(margin) + 3, ' ');
    result.resize(static_cast<std::size_t>(width), ' ');
    return result;
}

std::string PadText(std::string_view text, int width) {
    if (width <= 0) return {};
    std::string result(text.substr(0, static_cast<std::size_t>(width)));
    result.resize(static_cast<std::size_t>(width), ' ');
    return result;
}

std::string TrimRight(std::string_view text) {
    const std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(text.substr(0, end + 1));
}

std::int16_t ReadItemNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0;
    double scale = 1;  // place value of the next digit after the point
    bool after_point = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            if (after_point) {
                scale /= 10;
                value += (ch - '0') * scale;
            } else {
                value = value * 10 + (ch - '0');
            }
        } else if (ch == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    const double rounded = std::nearbyint(negative ? -value : value);  // ties to even
    return static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, rounded)));
}

int ParseItemList(std::string_view list, ItemNumbers& items) {
    int count = 0;
    auto add = [&](int value) {
        if (count >= kMaxItems) return false;
        items[static_cast<std::size_t>(++count)] = static_cast<std::int16_t>(value);
        return true;
    };
    std::size_t start = 0;
    for (;;) {
        const std::size_t dots = list.find("..", start);
        const std::size_t comma = list.find(',', start);
        if (dots != std::string_view::npos && (comma == std::string_view::npos || comma > dots)) {
            const int lo = ReadItemNumber(list.substr(start));
            const int hi = ReadItemNumber(list.substr(dots + 2));
            for (int v = lo; v <= hi && add(v);) ++v;
        } else {
            add(ReadItemNumber(list.substr(start)));
        }
        if (comma == std::string_view::npos) return count;
        start = comma + 1;
    }
}

}  // namespace varo
