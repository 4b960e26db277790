#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace varo {

// Why the form refuses a field, a pair of frequencies or a channel.
enum class Refusal : std::uint8_t {
    kNone,
    kInvalidFrequency,
    kTooManyDecimals,
    kNoMatchingBand,
    kRxOutOfRange,
    kTxOutOfRange,
    kNotSameRange,
    kEnterFirst,
    kUnknownModel,
};

// The form's word: accepted, or refused with the message the form shows
// for it (its text, spelling and grammar as the program has always had them).
class Verdict {
public:
    constexpr Verdict() = default;  // accepted
    constexpr explicit Verdict(Refusal refusal) : refusal_(refusal) {}

    constexpr bool accepted() const { return refusal_ == Refusal::kNone; }
    constexpr Refusal refusal() const { return refusal_; }
    constexpr std::string_view text() const { return kTexts[static_cast<std::size_t>(refusal_)]; }
    // A frequency outside the model's bands, or a pair in two of them.
    constexpr bool AboutBands() const {
        return refusal_ == Refusal::kRxOutOfRange || refusal_ == Refusal::kTxOutOfRange ||
               refusal_ == Refusal::kNotSameRange;
    }
    friend constexpr bool operator==(Verdict, Verdict) = default;

private:
    static constexpr std::array<std::string_view, 9> kTexts = {
        "",
        "Invalid frequency",
        "Too many decimal places",
        "The frequency does not match the model, Please check",
        "The receive frequency is out of range",
        "The transmit frequency is out of range",
        "The frequencies must both in the same range",
        "Please enter frequencies first",
        "unknown model",
    };
    Refusal refusal_ = Refusal::kNone;
};

inline constexpr Verdict kAcceptedVerdict{};
inline constexpr Verdict kInvalidFrequency{Refusal::kInvalidFrequency};
inline constexpr Verdict kTooManyDecimals{Refusal::kTooManyDecimals};
inline constexpr Verdict kNoMatchingBand{Refusal::kNoMatchingBand};
inline constexpr Verdict kRxOutOfRange{Refusal::kRxOutOfRange};
inline constexpr Verdict kTxOutOfRange{Refusal::kTxOutOfRange};
inline constexpr Verdict kNotSameRange{Refusal::kNotSameRange};
inline constexpr Verdict kEnterFirst{Refusal::kEnterFirst};
inline constexpr Verdict kUnknownModel{Refusal::kUnknownModel};

}  // namespace varo
