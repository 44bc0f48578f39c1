#pragma once

// The definition pass and the label kinds.

#include <string_view>

namespace morvane {

inline constexpr std::string_view data_kind = "Data ";
inline constexpr std::string_view procedure_kind = "Procedure ";
inline constexpr std::string_view equate_kind = "Equate ";
inline constexpr std::string_view code_kind = "Code ";

// The kind of a label from the text after its first word: "Data ", "Procedure ", "Equate ",
// "Code ", or empty when nothing follows the label.
std::string_view classify_label(std::string_view rest_text);

// Reads the listing through its summary line and fills each label's name, kind and defining line.
void collect_definitions();

} // namespace morvane
