#pragma once

// The 261 instruction and directive words that are never labels.

#include <array>
#include <string_view>

namespace morvane {

inline constexpr int mnemonic_count = 261;

struct MnemonicTable {
  std::array<std::string_view, mnemonic_count> words; // entries 1 to 261 at indexes 0 to 260
  bool loaded = false;
};

extern MnemonicTable mnemonic_table;

// Fills the table with the 261 words in their order.
void load_mnemonics();

// True when `word` equals an entry of the table, byte for byte.
bool is_mnemonic(std::string_view word);

} // namespace morvane
