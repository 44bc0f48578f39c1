#include "analysis/use_kinds.h"

#include "listing/mnemonics.h"
#include "support/case_names.h"
#include "support/listing_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::listing_line;

// The kind of the name `name` where it first stands on a line of `source`.
std::string kind_on(const std::string &source, std::string_view name, bool names_data = false) {
  const std::string line = listing_line(7, source);
  const std::size_t column = line.find(name, 23);
  EXPECT_NE(column, std::string::npos) << name << " in " << source;
  LineOperands operands;
  read_line_operands(line, operands);
  return std::string(use_kind_name(find_use_kind(operands, column, names_data)));
}

// Words whose operands FOO,BAR get `first` and `second`.
struct WordsCase {
  const char *what;
  std::vector<std::string> words;
  const char *first;
  const char *second;
};

const WordsCase words_cases[] = {
    {"destination written, source read",
     {"ADC",  "ADCB", "ADCW", "ADD",  "ADDB", "ADDW", "SBB",   "SBBB",  "SBBW",  "SUB",
      "SUBB", "SUBW", "MOV",  "MOVB", "MOVW", "MOVS", "MOVSB", "MOVSW", "AND",   "ANDB",
      "ANDW", "OR",   "ORB",  "ORW",  "XOR",  "XORB", "XORW",  "STOS",  "STOSB", "STOSW",
      "IN",   "OUT",  "RCL",  "RCLB", "RCLW", "RCR",  "RCRB",  "RCRW",  "ROL",   "ROLB",
      "ROLW", "ROR",  "RORB", "RORW", "SAL",  "SALB", "SALW",  "SAR",   "SARB",  "SARW",
      "SHL",  "SHLB", "SHLW", "SHR",  "SHRB", "SHRW"},
     "write",
     "read"},
    {"every operand written",
     {"DEC",  "DECB",   "DECW",   "INC",     "INCB",   "INCW",  "NEG",   "NEGB",   "NEGW",
      "NOT",  "NOTB",   "NOTW",   "POP",     "XCHG",   "FBSTP", "FIST",  "FISTP",  "FST",
      "FSTP", "FNSAVE", "FNSTCW", "FNSTENV", "FNSTSW", "FSAVE", "FSTCW", "FSTENV", "FSTSW"},
     "write",
     "write"},
    {"every operand read",
     {"CMP",   "CMPB",   "CMPW",  "CMPS",   "CMPSB", "CMPSW", "TEST",  "TESTB", "TESTW",  "DIV",
      "DIVB",  "DIVW",   "IDIV",  "IDIVB",  "IDIVW", "IMUL",  "IMULB", "IMULW", "MUL",    "MULB",
      "MULW",  "PUSH",   "LODS",  "LODSB",  "LODSW", "SCAS",  "SCASB", "SCASW", "XLAT",   "INT",
      "RET",   "RETN",   "RETF",  "FADD",   "FDIV",  "FDIVR", "FIADD", "FIDIV", "FIDIVR", "FIMUL",
      "FISUB", "FISUBR", "FMUL",  "FSUB",   "FSUBR", "FBLD",  "FILD",  "FLD",   "FCOM",   "FCOMP",
      "FICOM", "FICOMP", "FLDCW", "FLDENV", "FRSTOR"},
     "read",
     "read"},
    {"register written, address taken", {"LEA", "LDS", "LES"}, "write", "address"},
    {"calls", {"CALL", "CALLN", "CALLF"}, "call", "call"},
    {"jumps", {"JMP", "JMPS", "JMPN", "JMPF"}, "jump", "jump"},
    {"conditional jumps and loops",
     {"JA",   "JAE", "JB",   "JBE",  "JC",   "JCXZ",  "JE",     "JG",     "JGE",
      "JL",   "JLE", "JNA",  "JNAE", "JNB",  "JNBE",  "JNC",    "JNE",    "JNG",
      "JNGE", "JNL", "JNLE", "JNO",  "JNP",  "JNS",   "JNZ",    "JO",     "JP",
      "JPE",  "JPO", "JS",   "JZ",   "LOOP", "LOOPE", "LOOPNE", "LOOPNZ", "LOOPZ"},
     "conditional",
     "conditional"},
    {"data", {"DB", "DW"}, "data", "data"},
    {"equates", {"EQU"}, "expression", "expression"},
    {"no memory operand",
     {"AAA",    "AAD",    "AAM",    "AAS",     "CBW",     "CWD",   "DAA",     "DAS",     "LAHF",
      "SAHF",   "POPF",   "PUSHF",  "CLC",     "CLD",     "CLI",   "CMC",     "HLT",     "NOP",
      "STC",    "STD",    "STI",    "WAIT",    "INTO",    "IRET",  "SEG",     "ENDP",    "INCLUDE",
      "FADDP",  "FCHS",   "FDIVP",  "FDIVRP",  "FMULP",   "FPREM", "FSUBP",   "FSUBRP",  "F2XM1",
      "FABS",   "FPATAN", "FPTAN",  "FRNDINT", "FSCALE",  "FSQRT", "FXTRACT", "FYL2X",   "FYL2XP1",
      "FLD1",   "FLDL2E", "FLDL2T", "FLDLG2",  "FLDLN2",  "FLDPI", "FLDZ",    "FXCH",    "FCOMPP",
      "FTST",   "FXAM",   "FFREE",  "FCLEX",   "FDECSTP", "FDISI", "FENI",    "FINCSTP", "FINIT",
      "FNCLEX", "FNDISI", "FNENI",  "FNINIT",  "FNOP"},
     "other",
     "other"},
    {"prefixes alone", {"LOCK", "REP", "REPE", "REPNE", "REPNZ", "REPZ"}, "other", "other"},
};

class WordsTest : public ::testing::TestWithParam<WordsCase> {};

// Each word first on its line, after a label, and after a prefix.
TEST_P(WordsTest, GiveTheirOperandsTheirKinds) {
  const WordsCase &c = GetParam();
  for (const std::string &word : c.words) {
    for (const std::string_view before : {"", "NEXT: ", "REP "}) {
      const std::string source = std::string(before) + word + " FOO,BAR";
      EXPECT_EQ(kind_on(source, "FOO"), c.first) << source;
      EXPECT_EQ(kind_on(source, "BAR"), c.second) << source;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Words, WordsTest, ::testing::ValuesIn(words_cases),
                         testing::NameFromWhat{});

TEST(WordsTest, TheCasesHoldEveryWordOfTheMnemonicTableOnce) {
  load_mnemonics();
  std::multiset<std::string> in_cases;
  for (const WordsCase &c : words_cases)
    in_cases.insert(c.words.begin(), c.words.end());
  const std::multiset<std::string> words(mnemonic_table.words.begin(), mnemonic_table.words.end());
  EXPECT_EQ(in_cases, words);
}

struct UseKindCase {
  const char *what;
  std::string source;
  const char *name;
  const char *kind;
  bool names_data = false;
};

class UseKindTest : public ::testing::TestWithParam<UseKindCase> {};

TEST_P(UseKindTest, FollowsTheNamesPlace) {
  const UseKindCase &c = GetParam();
  EXPECT_EQ(kind_on(c.source, c.name, c.names_data), c.kind);
}

const UseKindCase use_kind_cases[] = {
    {"a store through brackets", "MOV [BX+FOO],AX", "FOO", "write"},
    {"a load through brackets", "MOV AX,[BX+FOO]", "FOO", "read"},
    {"a segment override", "MOV ES:FOO,AL", "FOO", "write"},
    {"OFFSET takes the address", "MOV AX,OFFSET FOO", "FOO", "address"},
    {"OFFSET in small letters", "MOV AX,offset FOO", "FOO", "address"},
    {"OFFSET with a group", "MOV DX,OFFSET DG:FOO", "FOO", "address"},
    {"SEG takes the address", "MOV AX,SEG FOO", "FOO", "address"},
    {"OFFSET of the destination's own operand only", "MOV FOO,OFFSET BAR", "FOO", "write"},
    {"a name before OFFSET", "MOV AX,FOO+OFFSET BAR", "FOO", "read"},
    {"a word that begins with OFFSET", "MOV AX,OFFSETS+FOO", "FOO", "read"},
    {"OFFSET in data stays data", "DW OFFSET FOO", "FOO", "data"},
    {"OFFSET in an equate stays an expression", "X EQU OFFSET FOO", "FOO", "expression"},
    {"a jump table entry", "TABLE DW FOO,BAR", "BAR", "data"},
    {"a call through brackets", "CALL [FOO+BX]", "FOO", "read"},
    {"a call through a WORD PTR", "CALL WORD PTR FOO", "FOO", "read"},
    {"a jump through a DWORD PTR", "JMP DWORD PTR FOO", "FOO", "read"},
    {"a far call is direct", "CALL FAR PTR FOO", "FOO", "call"},
    {"a short jump is direct", "JMP SHORT FOO", "FOO", "jump"},
    {"a jump to a name of data goes through it", "JMP FOO", "FOO", "read", true},
    {"a conditional jump is always direct", "JZ FOO", "FOO", "conditional", true},
    {"a tab after the instruction", "NEXT: MOV\tFOO,AX", "FOO", "write"},
    {"a prefix before its instruction", "LOCK XCHG FOO,AX", "FOO", "write"},
    {"a prefix before a word the tool does not know", "REP FOO", "FOO", "other"},
    {"an instruction in small letters is not known", "NEXT: mov FOO,AX", "FOO", "other"},
    {"a directive the tool does not know", "ORG FOO", "FOO", "other"},
    {"an equals sign is not among the words", "X = FOO", "FOO", "other"},
    {"a name in the instruction's place", "X FOO AX,BX", "FOO", "other"},
    {"a third word after two unknown ones", "X Y MOV FOO", "FOO", "other"},
};

INSTANTIATE_TEST_SUITE_P(Lines, UseKindTest, ::testing::ValuesIn(use_kind_cases),
                         testing::NameFromWhat{});

TEST(LineInstructionTest, ACommentOrAShortLineHasNone) {
  for (const std::string &line :
       {listing_line(7, "; MOV FOO,AX"), listing_line(7, ""), std::string("0012 8B C3")})
    EXPECT_EQ(find_line_instruction(line).form, nullptr) << line;
}

} // namespace
} // namespace morvane
