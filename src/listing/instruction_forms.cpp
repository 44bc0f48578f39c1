#include "listing/instruction_forms.h"

#include "listing/mnemonics.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace morvane {

namespace {

constexpr std::array<std::string_view, 9> use_kind_names = {
    "call", "jump", "conditional", "write", "read", "address", "data", "expression", "other"};

// The words of one form.
struct FormGroup {
  InstructionForm form;
  std::span<const std::string_view> words;
};

constexpr UseKind call = UseKind::call;
constexpr UseKind jump = UseKind::jump;
constexpr UseKind conditional = UseKind::conditional;
constexpr UseKind write = UseKind::write;
constexpr UseKind read = UseKind::read;
constexpr UseKind address = UseKind::address;
constexpr UseKind data = UseKind::data;
constexpr UseKind expression = UseKind::expression;

// The destination written, the sources read: moves, arithmetic and logic, the shifts and
// rotates (their count read), the string stores, the ports.
constexpr std::string_view written_then_read[] = {
    "ADC",  "ADCB", "ADCW", "ADD",  "ADDB", "ADDW", "SBB",   "SBBB",  "SBBW",  "SUB",
    "SUBB", "SUBW", "MOV",  "MOVB", "MOVW", "MOVS", "MOVSB", "MOVSW", "AND",   "ANDB",
    "ANDW", "OR",   "ORB",  "ORW",  "XOR",  "XORB", "XORW",  "STOS",  "STOSB", "STOSW",
    "IN",   "OUT",  "RCL",  "RCLB", "RCLW", "RCR",  "RCRB",  "RCRW",  "ROL",   "ROLB",
    "ROLW", "ROR",  "RORB", "RORW", "SAL",  "SALB", "SALW",  "SAR",   "SARB",  "SARW",
    "SHL",  "SHLB", "SHLW", "SHR",  "SHRB", "SHRW"};

// Every operand written: one-operand updates, POP, XCHG both ways, the 8087 stores.
constexpr std::string_view all_written[] = {
    "DEC",  "DECB",   "DECW",   "INC",     "INCB",   "INCW",  "NEG",   "NEGB",   "NEGW",
    "NOT",  "NOTB",   "NOTW",   "POP",     "XCHG",   "FBSTP", "FIST",  "FISTP",  "FST",
    "FSTP", "FNSAVE", "FNSTCW", "FNSTENV", "FNSTSW", "FSAVE", "FSTCW", "FSTENV", "FSTSW"};

// Every operand read: comparisons and tests, multiplication and division, PUSH, the string
// loads and scans, INT and RET's counts, the 8087 loads and operations on memory.
constexpr std::string_view all_read[] = {
    "CMP",   "CMPB",  "CMPW",   "CMPS",   "CMPSB", "CMPSW",  "TEST",  "TESTB", "TESTW",
    "DIV",   "DIVB",  "DIVW",   "IDIV",   "IDIVB", "IDIVW",  "IMUL",  "IMULB", "IMULW",
    "MUL",   "MULB",  "MULW",   "PUSH",   "LODS",  "LODSB",  "LODSW", "SCAS",  "SCASB",
    "SCASW", "XLAT",  "INT",    "FADD",   "FDIV",  "FDIVR",  "FIADD", "FIDIV", "FIDIVR",
    "FIMUL", "FISUB", "FISUBR", "FMUL",   "FSUB",  "FSUBR",  "FBLD",  "FILD",  "FLD",
    "FCOM",  "FCOMP", "FICOM",  "FICOMP", "FLDCW", "FLDENV", "FRSTOR"};

// The register written, the memory's address taken (LDS and LES load the pointer there).
constexpr std::string_view address_taken[] = {"LEA", "LDS", "LES"};

constexpr std::string_view calls[] = {"CALL", "CALLN", "CALLF"};

constexpr std::string_view jumps[] = {"JMP", "JMPS", "JMPN", "JMPF"};

constexpr std::string_view conditional_jumps[] = {
    "JA",   "JAE", "JB",   "JBE",  "JC",   "JCXZ",  "JE",     "JG",     "JGE",
    "JL",   "JLE", "JNA",  "JNAE", "JNB",  "JNBE",  "JNC",    "JNE",    "JNG",
    "JNGE", "JNL", "JNLE", "JNO",  "JNP",  "JNS",   "JNZ",    "JO",     "JP",
    "JPE",  "JPO", "JS",   "JZ",   "LOOP", "LOOPE", "LOOPNE", "LOOPNZ", "LOOPZ"};

constexpr std::string_view data_words[] = {"DB", "DW"};

constexpr std::string_view equates[] = {"EQU"};

constexpr std::string_view prefixes[] = {"LOCK", "REP", "REPE", "REPNE", "REPNZ", "REPZ"};

// No operand, or none that names memory: SEG's is a segment register.
constexpr std::string_view without_memory_operands[] = {
    "AAA", "AAD", "AAM", "AAS", "CBW", "CWD", "DAA", "DAS", "LAHF", "SAHF", "POPF", "PUSHF",
    "CLC", "CLD", "CLI", "CMC", "HLT", "NOP", "STC", "STD", "STI",  "WAIT", "INTO", "SEG"};

// The returns: a count read.
constexpr std::string_view returns[] = {"RET", "RETN", "RETF"};

constexpr std::string_view interrupt_returns[] = {"IRET"};

// The directives among the words with no operand that names a label.
constexpr std::string_view directives[] = {"ENDP", "INCLUDE"};

// The 8087's operations on its own stack alone.
constexpr std::string_view stack_operations[] = {
    "FADDP", "FCHS",    "FDIVP",  "FDIVRP", "FMULP",   "FPREM",  "FSUBP",  "FSUBRP",
    "F2XM1", "FABS",    "FPATAN", "FPTAN",  "FRNDINT", "FSCALE", "FSQRT",  "FXTRACT",
    "FYL2X", "FYL2XP1", "FLD1",   "FLDL2E", "FLDL2T",  "FLDLG2", "FLDLN2", "FLDPI",
    "FLDZ",  "FXCH",    "FCOMPP", "FTST",   "FXAM",    "FFREE"};

// The 8087's control words with no operand.
constexpr std::string_view control_words[] = {"FCLEX",   "FDECSTP", "FDISI",  "FENI",
                                              "FINCSTP", "FINIT",   "FNCLEX", "FNDISI",
                                              "FNENI",   "FNINIT",  "FNOP"};

// Every word of the mnemonic table in one group. A word whose operands name no memory (registers,
// the 8087's stack) or that takes none is `other`.
constexpr std::array<FormGroup, 16> form_groups = {{
    {{.first = write, .others = read}, written_then_read},
    {{.first = write, .others = write}, all_written},
    {{.first = read, .others = read}, all_read},
    {{.first = write, .others = address}, address_taken},
    {{.first = call, .others = call}, calls},
    {{.first = jump, .others = jump, .ends_flow = true}, jumps},
    {{.first = conditional, .others = conditional}, conditional_jumps},
    {{.first = read, .others = read, .ends_flow = true}, returns},
    {{.ends_flow = true}, interrupt_returns},
    {{.is_prefix = true}, prefixes},
    {{}, without_memory_operands},
    {{}, stack_operations},
    {{}, control_words},
    {{.first = data, .others = data, .is_code = false}, data_words},
    {{.first = expression, .others = expression, .is_code = false}, equates},
    {{.is_code = false}, directives},
}};

// The forms are looked up by the words' packed keys (the labels and line codes of the page
// benchmark's 10 MB listing: 5.0 ms with a search of the words as texts, 3.6 ms with one of their
// keys).
struct FormRow {
  std::uint64_t key = 0;
  InstructionForm form;
};

// The rows of every group in the order of their keys, for a binary search.
constexpr std::array<FormRow, mnemonic_count> make_sorted_rows() {
  std::array<FormRow, mnemonic_count> rows{};
  std::size_t next = 0;
  for (const FormGroup &group : form_groups)
    for (const std::string_view word : group.words)
      rows[next++] = {packed_key(word), group.form};
  std::sort(rows.begin(), rows.end(),
            [](const FormRow &a, const FormRow &b) { return a.key < b.key; });
  return rows;
}

constexpr std::size_t words_in_groups() {
  std::size_t count = 0;
  for (const FormGroup &group : form_groups)
    count += group.words.size();
  return count;
}

constexpr bool all_words_fit_a_key() {
  for (const FormGroup &group : form_groups)
    for (const std::string_view word : group.words)
      if (word.empty() || word.size() > longest_mnemonic)
        return false;
  return true;
}

constexpr std::array<FormRow, mnemonic_count> sorted_rows = make_sorted_rows();

// With the test that finds a form for every word of the mnemonic table: each in one group.
static_assert(words_in_groups() == mnemonic_count);
static_assert(all_words_fit_a_key());
static_assert(std::adjacent_find(sorted_rows.begin(), sorted_rows.end(),
                                 [](const FormRow &a, const FormRow &b) {
                                   return a.key == b.key;
                                 }) == sorted_rows.end());

} // namespace

std::string_view use_kind_name(UseKind kind) {
  return use_kind_names[static_cast<std::size_t>(kind)];
}

const InstructionForm *find_instruction_form(std::string_view word) {
  if (word.empty() || word.size() > longest_mnemonic)
    return nullptr;
  const std::uint64_t key = packed_key(word);
  const auto row = std::lower_bound(sorted_rows.begin(), sorted_rows.end(), key,
                                    [](const FormRow &a, std::uint64_t b) { return a.key < b; });
  if (row == sorted_rows.end() || row->key != key)
    return nullptr;
  return &row->form;
}

} // namespace morvane
