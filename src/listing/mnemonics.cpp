#include "listing/mnemonics.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace morvane {

// Static storage starts out zeroed, so before `load_mnemonics` runs each slot is free and a lookup
// ends at its first probe.
MnemonicTable mnemonic_table;

namespace {

// The words in their table order: entry 1 first.
constexpr std::array<std::string_view, mnemonic_count> mnemonic_words = {
    // The 8086 processor's instruction and prefix words (entries 1 to 180).
    "AAA",
    "AAD",
    "AAM",
    "AAS",
    "ADC",
    "ADCB",
    "ADCW",
    "ADD",
    "ADDB",
    "ADDW",
    "CBW",
    "CWD",
    "CMP",
    "CMPB",
    "CMPW",
    "CMPS",
    "CMPSB",
    "CMPSW",
    "DAA",
    "DAS",
    "DEC",
    "DECB",
    "DECW",
    "DIV",
    "DIVB",
    "DIVW",
    "IDIV",
    "IDIVB",
    "IDIVW",
    "IMUL",
    "IMULB",
    "IMULW",
    "INC",
    "INCB",
    "INCW",
    "MUL",
    "MULB",
    "MULW",
    "NEG",
    "NEGB",
    "NEGW",
    "SBB",
    "SBBB",
    "SBBW",
    "SUB",
    "SUBB",
    "SUBW",
    "LAHF",
    "LDS",
    "LEA",
    "LES",
    "LODS",
    "LODSB",
    "LODSW",
    "MOV",
    "MOVB",
    "MOVW",
    "MOVS",
    "MOVSB",
    "MOVSW",
    "POP",
    "POPF",
    "PUSH",
    "PUSHF",
    "SAHF",
    "XCHG",
    "XLAT",
    "AND",
    "ANDB",
    "ANDW",
    "NOT",
    "NOTB",
    "NOTW",
    "OR",
    "ORB",
    "ORW",
    "TEST",
    "TESTB",
    "TESTW",
    "XOR",
    "XORB",
    "XORW",
    "SCAS",
    "SCASB",
    "SCASW",
    "STOS",
    "STOSB",
    "STOSW",
    "LOCK",
    "REP",
    "REPE",
    "REPNE",
    "REPNZ",
    "REPZ",
    "SEG",
    "CALL",
    "CALLN",
    "CALLF",
    "JMP",
    "JMPS",
    "JMPN",
    "JMPF",
    "RET",
    "RETN",
    "RETF",
    "JA",
    "JAE",
    "JB",
    "JBE",
    "JC",
    "JCXZ",
    "JE",
    "JG",
    "JGE",
    "JL",
    "JLE",
    "JNA",
    "JNAE",
    "JNB",
    "JNBE",
    "JNC",
    "JNE",
    "JNG",
    "JNGE",
    "JNL",
    "JNLE",
    "JNO",
    "JNP",
    "JNS",
    "JNZ",
    "JO",
    "JP",
    "JPE",
    "JPO",
    "JS",
    "JZ",
    "LOOP",
    "LOOPE",
    "LOOPNE",
    "LOOPNZ",
    "LOOPZ",
    "CLC",
    "CLD",
    "CLI",
    "CMC",
    "HLT",
    "NOP",
    "STC",
    "STD",
    "STI",
    "WAIT",
    "IN",
    "OUT",
    "INT",
    "INTO",
    "IRET",
    "RCL",
    "RCLB",
    "RCLW",
    "RCR",
    "RCRB",
    "RCRW",
    "ROL",
    "ROLB",
    "ROLW",
    "ROR",
    "RORB",
    "RORW",
    "SAL",
    "SALB",
    "SALW",
    "SAR",
    "SARB",
    "SARW",
    "SHL",
    "SHLB",
    "SHLW",
    "SHR",
    "SHRB",
    "SHRW",
    // The directive words (entries 181 to 185).
    "DB",
    "DW",
    "ENDP",
    "EQU",
    "INCLUDE",
    // The 8087 coprocessor's instruction words (entries 186 to 261).
    "FADD",
    "FADDP",
    "FCHS",
    "FDIV",
    "FDIVP",
    "FDIVR",
    "FDIVRP",
    "FIADD",
    "FIDIV",
    "FIDIVR",
    "FIMUL",
    "FISUB",
    "FISUBR",
    "FMUL",
    "FMULP",
    "FPREM",
    "FSUB",
    "FSUBP",
    "FSUBR",
    "FSUBRP",
    "F2XM1",
    "FABS",
    "FPATAN",
    "FPTAN",
    "FRNDINT",
    "FSCALE",
    "FSQRT",
    "FXTRACT",
    "FYL2X",
    "FYL2XP1",
    "FBLD",
    "FBSTP",
    "FILD",
    "FIST",
    "FISTP",
    "FLD",
    "FLD1",
    "FLDL2E",
    "FLDL2T",
    "FLDLG2",
    "FLDLN2",
    "FLDPI",
    "FLDZ",
    "FST",
    "FSTP",
    "FXCH",
    "FCOM",
    "FCOMP",
    "FCOMPP",
    "FICOM",
    "FICOMP",
    "FTST",
    "FXAM",
    "FCLEX",
    "FDECSTP",
    "FDISI",
    "FENI",
    "FFREE",
    "FINCSTP",
    "FINIT",
    "FNCLEX",
    "FNDISI",
    "FNENI",
    "FNINIT",
    "FNOP",
    "FLDCW",
    "FLDENV",
    "FNSAVE",
    "FNSTCW",
    "FNSTENV",
    "FNSTSW",
    "FRSTOR",
    "FSAVE",
    "FSTCW",
    "FSTENV",
    "FSTSW",
};

// The shift by 55 leaves the top 9 bits of the product, a number from 0 to 511, which matches the
// 512 slots. A change of `mnemonic_key_slots` needs a matching shift, or part of the table is
// never a first slot.
std::size_t first_slot(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 55) & (mnemonic_key_slots - 1);
}

// Wraps from slot 511 to slot 0; the mask works as a remainder because the slot count is a power
// of two.
std::size_t next_slot(std::size_t slot) {
  return (slot + 1) & (mnemonic_key_slots - 1);
}

// Sorting brings equal keys next to each other for the duplicate check below. The order plays no
// part in the lookup.
constexpr std::array<std::uint64_t, mnemonic_count> make_sorted_keys() {
  std::array<std::uint64_t, mnemonic_count> keys{};
  for (std::size_t index = 0; index < keys.size(); ++index)
    keys[index] = packed_key(mnemonic_words[index]);
  std::sort(keys.begin(), keys.end());
  return keys;
}

constexpr std::array<std::uint64_t, mnemonic_count> keys_of_words = make_sorted_keys();

constexpr bool is_word_character(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
}

constexpr bool all_words_well_formed() {
  for (const std::string_view word : mnemonic_words) {
    if (word.size() < shortest_mnemonic || word.size() > longest_mnemonic)
      return false;
    if (!std::all_of(word.begin(), word.end(), is_word_character))
      return false;
  }
  return true;
}

// The lookup by key is exact only for words that fit the key and occur once in the table.
static_assert(all_words_well_formed());
// Equal keys mean equal words, so this stops the build when a word is entered twice.
static_assert(std::adjacent_find(keys_of_words.begin(), keys_of_words.end()) ==
              keys_of_words.end());

} // namespace

// Can be called again at any time: the slots are cleared before they are filled, so no key is
// stored twice.
void load_mnemonics() {
  mnemonic_table.words = mnemonic_words;
  mnemonic_table.key_slots.fill(0);
  for (const std::string_view word : mnemonic_words) {
    const std::uint64_t key = packed_key(word);
    std::size_t slot = first_slot(key);
    // Linear probing: a taken slot passes the key on to the next one. The search ends because 261
    // keys can never fill 512 slots.
    while (mnemonic_table.key_slots[slot] != 0)
      slot = next_slot(slot);
    mnemonic_table.key_slots[slot] = key;
  }
}

bool is_mnemonic(std::string_view word) {
  // Must come before `packed_key`, which is only defined for words this short. It also turns away
  // the empty word, whose key would be 0 and would match a free slot.
  if (word.size() < shortest_mnemonic || word.size() > longest_mnemonic)
    return false;
  const std::uint64_t key = packed_key(word);
  // No bound is needed: a full load leaves 251 slots free, so each chain ends at a match or a free
  // slot.
  for (std::size_t slot = first_slot(key);; slot = next_slot(slot)) {
    const std::uint64_t held = mnemonic_table.key_slots[slot];
    if (held == key)
      return true;
    // Loading would have put the word in this slot at the latest, and no key is ever removed, so a
    // free slot proves the word absent.
    if (held == 0)
      return false;
  }
}

} // namespace morvane
