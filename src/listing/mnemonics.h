#pragma once

// The 261 instruction and directive words that are never labels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace morvane {

inline constexpr int mnemonic_count = 261;
inline constexpr std::size_t shortest_mnemonic = 2;
inline constexpr std::size_t longest_mnemonic = 7;

// A word of up to 7 bytes as one number: its bytes from the top down, its length in the lowest
// byte, so two words have the same key exactly when they are equal, and keys compare as the
// words do by their bytes.
constexpr std::uint64_t packed_key(std::string_view word) {
  std::uint64_t key = 0;
  for (std::size_t index = 0; index < word.size(); ++index)
    key |= std::uint64_t{static_cast<unsigned char>(word[index])} << (56 - 8 * index);
  return key | word.size();
}
inline constexpr std::size_t mnemonic_key_slots = 512; // a power of two, about half used

struct MnemonicTable {
  std::array<std::string_view, mnemonic_count> words; // entries 1 to 261 at indexes 0 to 260
  // The same words, each packed into one number, in a hash table with open addressing: the
  // lookup's form of them. A free slot holds 0, which is no word's key.
  std::array<std::uint64_t, mnemonic_key_slots> key_slots;
};

// Filled by `load_mnemonics` before the counting pass, read by the scanner through `is_mnemonic`.
extern MnemonicTable mnemonic_table;

// Fills the table with the 261 words in their order, and their keys.
void load_mnemonics();

// True when `word` equals an entry of the table, byte for byte. Before the table is filled no
// word does.
bool is_mnemonic(std::string_view word);

} // namespace morvane
