#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "app/csv.h"

namespace varo {

enum class PlanFormat { kCsv, kSheet };

inline constexpr std::string_view kAccepted = "ok";
inline constexpr std::string_view kLineTooLong = "line too long";
inline constexpr std::string_view kInvalidText = "invalid text";

// Reads a channel plan (CSV with model, tx and rx columns) and writes one
// result per channel through out, in input order. Returns the exit code:
// 0 all accepted, 1 any refused, 2 when the plan cannot be read (then
// error holds one line naming the file and line).
int RunPlan(ByteSource source, std::string_view name, PlanFormat format,
            const std::function<void(std::string_view)>& out, std::string& error);

// The board map of one frequency: every link position of the group with
// its label, and under each X (cut), . (keep) or - (no link there).
std::string BoardMap(int group, std::uint16_t cut, std::string_view indent);

}  // namespace varo
