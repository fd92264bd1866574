#pragma once
// Day numbers (days since 30 December 1899, the fraction the time of day) as the pickers show them, with the
// display formats the pages give: dd, MM, yyyy, HH, mm, ss (e.g. "dd/MM/yyyy", "HH:mm:ss").

#include <optional>
#include <string>

namespace web {

std::string FormatPickerText(double dayNumber, const std::string& format);
// The whole text must match the format; nullopt otherwise (or for an impossible date).
std::optional<double> ParsePickerText(const std::string& text, const std::string& format);

}  // namespace web
