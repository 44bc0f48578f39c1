// Writes a large, plausible assembler listing for timing the tool, and the list of its label
// names for grep -f. The same options and seed always give the same bytes.
//
// Layout of a numbered line: characters 1 to 18 hold a 4-digit hex address, a blank and the
// object bytes, padded with blanks; 19 to 22 the line number right-aligned; 23 a blank; the
// source text from 24 on. Lines end with CR LF; the summary line comes after the last numbered
// line. The listing is streamed: memory holds the label names, never the listing.

#include "listing/mnemonics.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

struct Options {
  long numbered_lines = 9999;
  long label_lines = 5000;
  double references_per_line = 4.0; // mean count of names in the operands of a code or data line
  int name_min = 3;
  int name_max = 10;
  long first_block = 0; // 0: numbers rise steadily; else 1..first_block, then restarting blocks
  long block_size = 2000;
  double comment_fraction = 0.05;    // of the numbered lines: comments or nothing after the number
  double unnumbered_fraction = 0.05; // of all lines
  std::uint64_t target_bytes = 0;    // when set, unnumbered lines fill the listing to this size
  std::uint64_t seed = 1;
  long line_min = 0; // when set, code lines name labels until their length lies in min..max
  long line_max = 0;
  std::string prefix;  // when set, the names are the prefix and a four-digit number from 0001
  char one_letter = 0; // when set, the names are this letter repeated, one name of each length
  std::string output_path;
  std::string names_path;
};

// Labels and comments are part of `numbered`, so the remainder is code lines. The lines of
// write_closing_lines are not counted here.
struct Counts {
  long numbered = 0;
  long labels = 0;
  long comments = 0;
  long unnumbered = 0;
  long mentions = 0;
};

// splitmix64: small, fast, and the same sequence on every platform and library.
struct Random {
  std::uint64_t state = 0;
};

// The state takes a fixed step before it is mixed, so a seed of 0 works like any other. The
// arithmetic is meant to wrap at 64 bits, which unsigned types guarantee.
std::uint64_t next_random(Random &random) {
  random.state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = random.state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A whole number from 0 to bound - 1; the bias is far below anything a listing shows.
std::size_t random_below(Random &random, std::size_t bound) {
  // `bound` must be at least 1, since a remainder by 0 is undefined.
  return static_cast<std::size_t>(next_random(random) % bound);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2 to the power -53:
// the result runs from 0 up to, but not including, 1.
double random_unit(Random &random) {
  return static_cast<double>(next_random(random) >> 11) * 0x1p-53;
}

// A probability of 0 never succeeds and 1 always does, because random_unit stays below 1. One
// number is drawn in either case, so the sequence moves on.
bool random_chance(Random &random, double probability) {
  return random_unit(random) < probability;
}

// The array size is deduced, so a phrase added to a table is picked without a change here. It does
// change the bytes that a given seed produces.
template <std::size_t n>
std::string_view pick(Random &random, const std::array<std::string_view, n> &words) {
  return words[random_below(random, n)];
}

// Words an assembler reserves besides the instruction words: a label never takes these names.
constexpr std::array<std::string_view, 56> reserved_words = {
    "AX",   "BX",    "CX",   "DX",      "SP",     "BP",    "SI",     "DI",    "AL",   "AH",
    "BL",   "BH",    "CL",   "CH",      "DL",     "DH",    "CS",     "DS",    "ES",   "SS",
    "PTR",  "BYTE",  "WORD", "DWORD",   "QWORD",  "TBYTE", "OFFSET", "NEAR",  "FAR",  "DUP",
    "PROC", "END",   "ENDS", "SEGMENT", "ASSUME", "ORG",   "SHORT",  "SIZE",  "TYPE", "LENGTH",
    "DD",   "DQ",    "DT",   "STRUC",   "EVEN",   "LABEL", "PUBLIC", "EXTRN", "NAME", "TITLE",
    "PAGE", "MACRO", "ENDM", "IF",      "ELSE",   "ENDIF"};

// Code lines without names: the instruction word and its operands.
constexpr std::array<std::string_view, 16> plain_instructions = {
    "MOV     AX,BX",  "PUSH    SI",   "POP     DI",     "INC     CX",  "DEC     DX",
    "XOR     AX,AX",  "RET",          "REP     MOVSB",  "INT     21H", "CMP     AL,0DH",
    "SHL     BX,1",   "ADD     SP,4", "TEST    AL,80H", "NOP",         "CLD",
    "MOV     CL,[SI]"};

// Code lines naming one label: the text before and after the name.
struct OneNameForm {
  // Carries the padding after the instruction word and any operand text up to the name.
  std::string_view before;
  std::string_view after;
};

// The outer braces are the std::array, the next its built-in array, then one pair for each form.
// The form with ",0" turns the name X1 into "CMP     BYTE PTR X1,0".
constexpr std::array<OneNameForm, 10> one_name_forms = {{{"JMP     ", ""},
                                                         {"CALL    ", ""},
                                                         {"JNZ     ", ""},
                                                         {"JZ      ", ""},
                                                         {"LOOP    ", ""},
                                                         {"MOV     AX,", ""},
                                                         {"MOV     ", ",AX"},
                                                         {"INC     ", ""},
                                                         {"CMP     BYTE PTR ", ",0"},
                                                         {"LEA     SI,", ""}}};

// Code lines naming several labels: the instruction and first operand before the expression.
constexpr std::array<std::string_view, 7> expression_instructions = {
    "MOV     AX,", "LEA     SI,", "LEA     DI,",      "CMP     CX,",
    "ADD     DX,", "SUB     BX,", "MOV     WORD PTR "};

// "+" stands here twice, so it is picked two times in five. The names A1 and B2 can give A1+B2,
// A1-B2, A1+2*B2 or A1-4+B2.
constexpr std::array<std::string_view, 5> expression_operators = {"+", "-", "+2*", "-4+", "+"};

constexpr std::array<std::string_view, 12> comment_phrases = {"advance the pointer",
                                                              "count down the bytes left",
                                                              "save the caller's registers",
                                                              "next entry of the table",
                                                              "fetch a byte",
                                                              "handlers, in command order",
                                                              "no carry: not found",
                                                              "skip the separators",
                                                              "length of the buffer",
                                                              "restore and return",
                                                              "ask the system",
                                                              "flag the end of the line"};

// The words this generator writes first on code lines: all must be instruction or directive
// words, or the tool would take them for labels.
constexpr std::array<std::string_view, 22> code_first_words = {
    "MOV", "PUSH", "POP", "INC", "DEC", "XOR",  "RET", "REP", "INT",  "CMP", "SHL",
    "ADD", "TEST", "NOP", "CLD", "JMP", "CALL", "JNZ", "JZ",  "LOOP", "LEA", "SUB"};

constexpr std::string_view hex_digits = "0123456789ABCDEF";
// Six object bytes need 4 + 1 + 12 = 17 characters, which leaves a blank before the number. No
// caller asks for more than six; a seventh would push the line number out of its column.
constexpr std::size_t object_field_width = 18;
constexpr std::size_t label_column_width = 8;
constexpr std::size_t comment_column = 40; // of the source text
constexpr std::size_t page_header_width = 56;
// The most that the four-character number column holds. options_fault refuses settings that would
// number past it.
constexpr long largest_line_number = 9999;
constexpr std::uint64_t huge_listing_bytes = 1'000'000'000;
constexpr std::size_t write_block_size = 1 << 20;
constexpr int largest_reference_count = 200;

// The listing on its way to the file, in blocks of about a megabyte.
struct Output {
  std::FILE *file = nullptr;
  std::string pending;
  // Counts a line as soon as it is queued, flushed or not, because write_listing_body compares it
  // with the size to fill to.
  std::uint64_t bytes_written = 0;
  // Stays set after a short write until main looks at it, once the file is closed.
  bool failed = false;
};

void flush_output(Output &output) {
  if (output.pending.empty())
    return;
  if (std::fwrite(output.pending.data(), 1, output.pending.size(), output.file) !=
      output.pending.size())
    output.failed = true;
  // Cleared after a failed write too: memory stays bounded and the run goes on to its end, where
  // main reports the failure.
  output.pending.clear();
}

// `line` comes without its line end; the 2 added to the count are CR LF. Flushing follows the
// append, so `pending` can pass the block size by part of a line.
void write_listing_line(Output &output, std::string_view line) {
  output.pending.append(line);
  output.pending.append("\r\n");
  output.bytes_written += line.size() + 2;
  if (output.pending.size() >= write_block_size)
    flush_output(output);
}

// The running state of the listing being written.
struct Listing {
  Options options;
  // Names and lines draw from this one sequence, so adding, dropping or moving a draw changes the
  // output after it.
  Random random;
  // Filled by main before the first line is written and not changed afterwards, so the references
  // that random_name returns stay valid. The order is that of the label lines.
  std::vector<std::string> names;
  std::uint32_t address = 0;
  long page = 0;
  Counts counts;
  std::string line; // reused for every line
};

// Writes the most significant digit first: 0x1A with 4 digits uses the shifts 12, 8, 4 and 0 and
// gives 001A. Bits above the digits asked for are dropped.
void append_hex(std::string &text, std::uint32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    text.push_back(hex_digits[(value >> shift) & 0xFU]);
}

void append_random_bytes(Listing &listing, int count) {
  for (int i = 0; i < count; ++i)
    append_hex(listing.line, static_cast<std::uint32_t>(random_below(listing.random, 256)), 2);
}

// Text that already reaches `width` is left alone, never cut. Callers that need a gap after long
// text add a blank themselves.
void pad_to(std::string &text, std::size_t width) {
  if (text.size() < width)
    text.append(width - text.size(), ' ');
}

// Characters 1 to 18 of a code or data line: the address, a blank and `byte_count` object bytes.
void start_object_field(Listing &listing, int byte_count) {
  listing.line.clear();
  // Printed before it advances, so it is the address of the line's first byte. After a line with
  // no bytes the next one shows the same address.
  append_hex(listing.line, listing.address, 4);
  listing.line.push_back(' ');
  append_random_bytes(listing, byte_count);
  pad_to(listing.line, object_field_width);
  // The mask keeps the address to four hex digits: FFFE plus 6 becomes 0004.
  listing.address = (listing.address + static_cast<std::uint32_t>(byte_count)) & 0xFFFFU;
}

// Gives five characters for numbers up to 9999, such as "   7 ", which fill positions 19 to 23. A
// longer number would shift the source text.
void append_line_number(Listing &listing, long number) {
  std::array<char, 8> digits{};
  const int length = std::snprintf(digits.data(), digits.size(), "%4ld ", number);
  listing.line.append(digits.data(), static_cast<std::size_t>(length));
}

// Picks from the whole list, so a name can be mentioned before the line that defines it, or twice
// in one operand. Counting here spares the callers from doing it.
const std::string &random_name(Listing &listing) {
  ++listing.counts.mentions;
  return listing.names[random_below(listing.random, listing.names.size())];
}

// Names joined by arithmetic operators, as an operand expression.
void append_expression(Listing &listing, int name_count) {
  // The first name is written without a test, so `name_count` must be at least 1; callers deal
  // with 0 themselves.
  listing.line.append(random_name(listing));
  for (int i = 1; i < name_count; ++i) {
    listing.line.append(pick(listing.random, expression_operators));
    listing.line.append(random_name(listing));
  }
}

// Makes operands such as A1,B2,C3 for three names, and needs a `name_count` of at least 1 as
// append_expression does.
void append_name_list(Listing &listing, int name_count) {
  listing.line.append(random_name(listing));
  for (int i = 1; i < name_count; ++i) {
    listing.line.push_back(',');
    listing.line.append(random_name(listing));
  }
}

// An instruction word and operands naming `name_count` labels, from the source's current end.
void append_instruction(Listing &listing, int name_count) {
  // No name is drawn on this path, so the count of mentions stays as it is.
  if (name_count == 0) {
    listing.line.append(pick(listing.random, plain_instructions));
    return;
  }
  if (name_count == 1) {
    const OneNameForm &form = one_name_forms[random_below(listing.random, one_name_forms.size())];
    listing.line.append(form.before);
    listing.line.append(random_name(listing));
    listing.line.append(form.after);
    return;
  }
  // At least two names from here on: three can give "MOV     AX,A1+B2-C3".
  listing.line.append(pick(listing.random, expression_instructions));
  append_expression(listing, name_count);
}

void append_trailing_comment(Listing &listing, std::size_t source_begin) {
  if (!random_chance(listing.random, 0.25))
    return;
  // Source shorter than 40 characters is padded so that comments line up. Longer source gets no
  // padding, and the blank added next still parts it from the comment.
  pad_to(listing.line, source_begin + comment_column);
  listing.line.push_back(' ');
  listing.line.append("; ");
  listing.line.append(pick(listing.random, comment_phrases));
}

// How many names a code or data line mentions: the mean is `references_per_line`.
int draw_reference_count(Listing &listing) {
  // A mean of 2.5 draws evenly from 0 to 4, which averages 2, then adds 1 half the time. A mean of
  // 4 draws from 0 to 8 and adds nothing; a mean of 0 gives 0.
  const double mean = listing.options.references_per_line;
  const auto whole = static_cast<long>(mean);
  long count =
      static_cast<long>(random_below(listing.random, static_cast<std::size_t>(2 * whole + 1)));
  if (random_chance(listing.random, mean - static_cast<double>(whole)))
    ++count;
  // The cap bounds the length of a line. Means above 100 therefore come out lower than asked for.
  return count > largest_reference_count ? largest_reference_count : static_cast<int>(count);
}

// What follows the name on a label line.
enum class LabelForm { data_bytes, data_words, equate, procedure, alone, code };

// Code on a third of the label lines; a procedure heading or a lone label names nothing more.
LabelForm pick_label_form(Listing &listing, int name_count) {
  const std::size_t draw = random_below(listing.random, 8);
  // The cast relies on the order of the enumerators: draws 0 to 4 become data_bytes to alone, and
  // 5 to 7 become code. A new form needs its place in that order and a wider draw.
  const LabelForm form = draw < 5 ? static_cast<LabelForm>(draw) : LabelForm::code;
  // Neither form has an operand to hold names, and dropping them would lower the mean that
  // draw_reference_count aims at. With names to place, code thus takes five draws in eight instead
  // of three.
  if (name_count > 0 && (form == LabelForm::procedure || form == LabelForm::alone))
    return LabelForm::code;
  return form;
}

// The switch has no default, so a compiler that checks for it can warn about a form added without
// a size.
int object_bytes_of(LabelForm form, int name_count) {
  switch (form) {
  case LabelForm::data_bytes:
    return 1;
  case LabelForm::data_words:
    // Two bytes a word, with one word for "?" and three at most to fit the object field: no names
    // give 2 bytes, two give 4, five give 6.
    return 2 * std::clamp(name_count, 1, 3);
  case LabelForm::code:
    return 3;
  // These forms store nothing, so the line shows its address without bytes and the address does
  // not advance.
  case LabelForm::equate:
  case LabelForm::procedure:
  case LabelForm::alone:
    break;
  }
  return 0;
}

// Data operands: the names, or "?" for storage left undefined.
void append_data_operands(Listing &listing, int name_count) {
  if (name_count == 0) {
    listing.line.push_back('?');
    return;
  }
  append_name_list(listing, name_count);
}

// Without names the value is a byte constant such as 1AH; with names it is an expression such as
// A1+B2.
void append_equate_value(Listing &listing, int name_count) {
  if (name_count == 0) {
    append_hex(listing.line, static_cast<std::uint32_t>(random_below(listing.random, 256)), 2);
    listing.line.push_back('H');
    return;
  }
  append_expression(listing, name_count);
}

void append_label_operation(Listing &listing, LabelForm form, int name_count) {
  switch (form) {
  case LabelForm::data_bytes:
    listing.line.append("DB      ");
    append_data_operands(listing, name_count);
    return;
  case LabelForm::data_words:
    listing.line.append("DW      ");
    append_data_operands(listing, name_count);
    return;
  case LabelForm::equate:
    listing.line.append("EQU     ");
    append_equate_value(listing, name_count);
    return;
  case LabelForm::procedure:
    listing.line.append("PROC    NEAR");
    return;
  case LabelForm::code:
    append_instruction(listing, name_count);
    return;
  // write_label_line returns before it would call with this form; the case completes the switch.
  case LabelForm::alone:
    return;
  }
}

void write_label_line(Listing &listing, Output &output, long number, const std::string &name) {
  // Drawn first because the form depends on it, and the object bytes, which stand left of the
  // operands, depend on both.
  const int name_count = draw_reference_count(listing);
  const LabelForm form = pick_label_form(listing, name_count);
  start_object_field(listing, object_bytes_of(form, name_count));
  append_line_number(listing, number);
  const std::size_t source_begin = listing.line.size();
  listing.line.append(name);
  // A lone label ends right after its name, with no blank, operation or trailing comment.
  if (form == LabelForm::alone) {
    write_listing_line(output, listing.line);
    return;
  }
  // This blank goes in before the padding, so a name of 8 characters or more is still parted from
  // its operation. ABC is followed by five blanks, a ten-character name by one.
  listing.line.push_back(' ');
  pad_to(listing.line, source_begin + label_column_width);
  append_label_operation(listing, form, name_count);
  append_trailing_comment(listing, source_begin);
  write_listing_line(output, listing.line);
}

// A code line of `line_min` to `line_max` bytes: a table of words naming labels.
void write_long_code_line(Listing &listing, Output &output, long number) {
  const Options &options = listing.options;
  const auto length = static_cast<std::size_t>(
      options.line_min +
      static_cast<long>(random_below(
          listing.random, static_cast<std::size_t>(options.line_max - options.line_min + 1))));
  start_object_field(listing, 6);
  append_line_number(listing, number);
  listing.line.append(label_column_width, ' ');
  listing.line.append("DW      ");
  if (options.one_letter != 0) {
    listing.line.append(length > listing.line.size() ? length - listing.line.size() : 1,
                        options.one_letter);
    write_listing_line(output, listing.line);
    return;
  }
  listing.line.append(random_name(listing));
  while (listing.line.size() < length) {
    listing.line.push_back(',');
    listing.line.append(random_name(listing));
  }
  write_listing_line(output, listing.line);
}

void write_code_line(Listing &listing, Output &output, long number) {
  if (listing.options.line_max != 0) {
    write_long_code_line(listing, output, number);
    return;
  }
  const int name_count = draw_reference_count(listing);
  const bool data_table = name_count > 1 && random_chance(listing.random, 0.15);
  start_object_field(listing,
                     data_table ? 6 : 1 + static_cast<int>(random_below(listing.random, 5)));
  append_line_number(listing, number);
  const std::size_t source_begin = listing.line.size();
  listing.line.append(label_column_width, ' ');
  if (data_table) {
    listing.line.append("DW      ");
    append_name_list(listing, name_count);
  } else {
    append_instruction(listing, name_count);
  }
  append_trailing_comment(listing, source_begin);
  write_listing_line(output, listing.line);
}

// A comment line, a rule, or a numbered line with nothing after its number.
void write_comment_line(Listing &listing, Output &output, long number) {
  // Blanks take the place of address and bytes, and the running address is left as it is.
  listing.line.assign(object_field_width, ' ');
  append_line_number(listing, number);
  const std::size_t form = random_below(listing.random, 4);
  if (form == 0) {
    // Drops the blank that append_line_number adds, which leaves 22 characters.
    listing.line.pop_back(); // the number ends the line
  } else if (form == 1) {
    listing.line.append(";");
    listing.line.append(40, '-');
  } else {
    // Form 2 starts the comment in the first source column, form 3 eight columns in, where
    // operations stand.
    listing.line.append(form == 2 ? "; " : "        ; ");
    listing.line.append(pick(listing.random, comment_phrases));
  }
  write_listing_line(output, listing.line);
}

// An unnumbered line: object bytes continued from the line above, an empty line, or a page
// heading. Each is 18 characters or fewer, or has blanks where a number would stand.
void write_unnumbered_line(Listing &listing, Output &output, std::string_view listing_title) {
  ++listing.counts.unnumbered;
  const std::size_t form = random_below(listing.random, 10);
  listing.line.clear();
  // Draws 0 to 5 continue object bytes, 6 and 7 match no branch and leave the line empty, 8 makes
  // a heading and 9 a line of text.
  if (form < 6) {
    append_hex(listing.line, listing.address, 4);
    listing.line.push_back(' ');
    const int byte_count = 1 + static_cast<int>(random_below(listing.random, 6));
    append_random_bytes(listing, byte_count);
    // Advances and wraps as in start_object_field, so the next line with an address carries on
    // from these bytes.
    listing.address = (listing.address + static_cast<std::uint32_t>(byte_count)) & 0xFFFFU;
  } else if (form == 8) {
    ++listing.page;
    // The form feed counts towards the header width, so after a title that fits, "Page" starts at
    // character 57.
    listing.line.push_back('\f');
    listing.line.append(listing_title);
    pad_to(listing.line, page_header_width);
    std::array<char, 16> page_text{};
    const int length = std::snprintf(page_text.data(), page_text.size(), "Page %3ld", listing.page);
    listing.line.append(page_text.data(), static_cast<std::size_t>(length));
  } else if (form == 9) {
    // The 24 blanks reach past positions 19 to 22, so the text cannot stand in the number column.
    listing.line.assign(24, ' ');
    listing.line.append("generated listing for timing runs");
  }
  write_listing_line(output, listing.line);
}

void write_closing_lines(Listing &listing, Output &output) {
  write_listing_line(output, "    0 Error(s) detected");
  write_listing_line(output, "");
  listing.line.assign(std::to_string(listing.names.size()));
  // Right-aligns the count in 7 characters: 5000 gets three blanks in front. The test keeps the
  // unsigned subtraction from wrapping on longer counts.
  listing.line.insert(0, listing.line.size() < 7 ? 7 - listing.line.size() : 0, ' ');
  listing.line.append(" Symbols");
  write_listing_line(output, listing.line);
}

// `index` counts the numbered lines from 0. With first_block 3 and block_size 2 the numbers run 1
// 2 3 1 2 1 2; with first_block 0 they simply rise.
long line_number_of(const Options &options, long index) {
  if (options.first_block == 0 || index < options.first_block)
    return index + 1;
  return (index - options.first_block) % options.block_size + 1;
}

bool is_reserved(std::string_view name) {
  for (std::string_view word : reserved_words)
    if (word == name)
      return true;
  // Depends on main having loaded the mnemonics before names are made.
  return morvane::is_mnemonic(name);
}

std::string make_name(Random &random, int length) {
  constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::string_view letters_and_digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The first character is a letter, so a name cannot read as a number. A length of 1 ends here.
  std::string name(1, letters[random_below(random, letters.size())]);
  for (int i = 1; i < length; ++i) {
    const bool digit = random_chance(random, 0.15);
    // Positions 26 to 35 of the longer string are the digits, so adding 26 to a draw from 0 to 9
    // selects one.
    name.push_back(digit ? letters_and_digits[26 + random_below(random, 10)]
                         : letters[random_below(random, letters.size())]);
  }
  return name;
}

// `count` distinct names, none of them an instruction or reserved word; empty when the length
// range cannot give that many in reasonable time.
std::vector<std::string> make_names(Random &random, const Options &options, long count) {
  std::vector<std::string> names;
  if (options.one_letter != 0) {
    for (int length = options.name_min; std::ssize(names) < count; ++length)
      if (std::string name(static_cast<std::size_t>(length), options.one_letter);
          !is_reserved(name))
        names.push_back(std::move(name));
    return names;
  }
  if (!options.prefix.empty()) {
    for (long k = 1; k <= count; ++k) {
      std::string digits = std::to_string(k);
      digits.insert(0, 4 - digits.size(), '0');
      names.push_back(options.prefix + digits);
    }
    return names;
  }
  std::unordered_set<std::string> taken;
  const long attempts_allowed = 1000 + 100 * count;
  const int length_choices = options.name_max - options.name_min + 1;
  for (long attempt = 0; attempt < attempts_allowed && std::ssize(names) < count; ++attempt) {
    const int length =
        options.name_min +
        static_cast<int>(random_below(random, static_cast<std::size_t>(length_choices)));
    std::string name = make_name(random, length);
    if (is_reserved(name) || !taken.insert(name).second)
      continue;
    names.push_back(std::move(name));
  }
  if (std::ssize(names) < count)
    names.clear();
  return names;
}

bool code_words_are_instructions() {
  // A new first word in the instruction tables has to be added to code_first_words as well, or it
  // goes unchecked here.
  for (std::string_view word : code_first_words) {
    if (!morvane::is_mnemonic(word)) {
      std::fprintf(stderr, "generate_listing: %.*s is not an instruction word\n",
                   static_cast<int>(word.size()), word.data());
      return false;
    }
  }
  // The data tables of write_code_line start with DW, which is not in the array and so is asked
  // about separately.
  return morvane::is_mnemonic("DW");
}

std::string_view file_title(std::string_view path) {
  // The result is a view into `path`, so the string behind it must outlive the title.
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Chooses, line by line, what comes next so that the listing ends with exactly the counts asked
// for: each kind is picked with the share of it still to be written.
void write_listing_body(Listing &listing, Output &output) {
  const Options &options = listing.options;
  const std::string_view title = file_title(options.output_path);
  const long comments_wanted =
      std::lround(options.comment_fraction * static_cast<double>(options.numbered_lines));
  // The option is a share of all lines, but the count is derived from the numbered ones. A
  // fraction of 0.05 becomes 0.05 / 0.95, or 526 unnumbered lines beside 9999 numbered ones.
  // options_fault keeps the divisor above 0.
  const double unnumbered_share = options.unnumbered_fraction / (1.0 - options.unnumbered_fraction);
  long unnumbered_left =
      options.target_bytes == 0
          ? std::lround(unnumbered_share * static_cast<double>(options.numbered_lines))
          : 0;
  long labels_left = options.label_lines;
  long comments_left = comments_wanted;
  for (long index = 0; index < options.numbered_lines; ++index) {
    if (options.target_bytes != 0) {
      // Spreads the filling evenly over the listing: with 1,000,000,000 bytes and 9999 numbered
      // lines, the size to reach rises by 100,000 bytes before each numbered line.
      const std::uint64_t fill_to = options.target_bytes * static_cast<std::uint64_t>(index + 1) /
                                    static_cast<std::uint64_t>(options.numbered_lines + 1);
      // Even an empty line adds 2 bytes, so the loop ends. If the numbered lines are already ahead
      // of the target nothing is added, and the listing can end up larger than asked for.
      while (output.bytes_written < fill_to)
        write_unnumbered_line(listing, output, title);
    } else {
      const long lines_left = options.numbered_lines - index;
      // With 3 numbered lines and 1 unnumbered line to go, the chance is one in four. The draw
      // repeats after a success, so several unnumbered lines can follow one another.
      while (unnumbered_left > 0 &&
             random_below(listing.random, static_cast<std::size_t>(lines_left + unnumbered_left)) <
                 static_cast<std::size_t>(unnumbered_left)) {
        write_unnumbered_line(listing, output, title);
        --unnumbered_left;
      }
    }
    const long number = line_number_of(options, index);
    const auto lines_left = static_cast<std::size_t>(options.numbered_lines - index);
    const std::size_t draw = random_below(listing.random, lines_left);
    ++listing.counts.numbered;
    // labels_left + comments_left never exceeds lines_left: options_fault ensures it at the start,
    // and a code line is drawn only while there is room to spare. With 10 lines, 4 labels and 1
    // comment left, draws 0 to 3 give a label, 4 a comment and 5 to 9 code.
    if (draw < static_cast<std::size_t>(labels_left)) {
      // The index rises from 0 as labels_left falls, so labels are defined once each, in the order
      // of the names file.
      write_label_line(listing, output, number,
                       listing.names[static_cast<std::size_t>(options.label_lines - labels_left)]);
      --labels_left;
      ++listing.counts.labels;
    } else if (draw < static_cast<std::size_t>(labels_left + comments_left)) {
      write_comment_line(listing, output, number);
      --comments_left;
      ++listing.counts.comments;
    } else {
      write_code_line(listing, output, number);
    }
  }
  // Whatever the draws left over goes after the last numbered line, which makes the count exact.
  // With a target size nothing is left here.
  while (unnumbered_left > 0) {
    write_unnumbered_line(listing, output, title);
    --unnumbered_left;
  }
  write_closing_lines(listing, output);
}

bool write_names(const std::vector<std::string> &names, const std::string &path) {
  // Binary mode keeps the line ends as bare line feeds; a carriage return would become part of a
  // pattern for grep -f.
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  bool written = true;
  for (const std::string &name : names)
    written = written && std::fprintf(file, "%s\n", name.c_str()) > 0;
  // fclose stands first in the test so that the file is closed after a failed write too. It can
  // also be the first to report an error, as buffered data goes out then.
  if (std::fclose(file) != 0 || !written) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

void print_usage() {
  std::fputs(
      "usage: generate_listing --output LISTING --names NAMES [options]\n"
      "  --lines N           numbered lines (default 9999)\n"
      "  --labels N          label lines, each with its own name (default 5000)\n"
      "  --refs X            mean count of names mentioned by a code or data line (default 4)\n"
      "  --name-min N        shortest name (default 3)\n"
      "  --name-max N        longest name (default 10)\n"
      "  --first-block K     number 1..K, then number each following block from 1 again\n"
      "  --block-size S      lines in each block after the first (default 2000)\n"
      "  --comments F        share of numbered lines that are comments or empty (default 0.05)\n"
      "  --unnumbered F      share of all lines that are unnumbered (default 0.05)\n"
      "  --target-bytes B    instead of --unnumbered: fill with unnumbered lines to about B bytes\n"
      "  --huge              about 1 GB: 9999 numbered lines among a great many unnumbered ones\n"
      "  --seed N            seed of the pseudo-random choices (default 1)\n"
      "  --line-min B        with --line-max: code lines of B to B2 bytes, tables of names\n"
      "  --line-max B2\n"
      "  --prefix TEXT       names TEXT0001, TEXT0002 ... in place of random ones\n"
      "  --one-letter L      names L repeated, from --name-min letters on, one of each length;\n"
      "                      with --line-min, code lines of L alone\n",
      stderr);
}

template <typename Number> bool parse_number(std::string_view text, Number &value) {
  const char *end = text.data() + text.size();
  // from_chars ignores the locale and accepts no leading blank or plus sign. Comparing `stop` with
  // the end refuses trailing text, as in 12x.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

bool parse_option(std::string_view name, std::string_view value, Options &options) {
  if (name == "--lines")
    return parse_number(value, options.numbered_lines);
  if (name == "--labels")
    return parse_number(value, options.label_lines);
  if (name == "--refs")
    return parse_number(value, options.references_per_line);
  if (name == "--name-min")
    return parse_number(value, options.name_min);
  if (name == "--name-max")
    return parse_number(value, options.name_max);
  if (name == "--first-block")
    return parse_number(value, options.first_block);
  if (name == "--block-size")
    return parse_number(value, options.block_size);
  if (name == "--comments")
    return parse_number(value, options.comment_fraction);
  if (name == "--unnumbered")
    return parse_number(value, options.unnumbered_fraction);
  if (name == "--target-bytes")
    return parse_number(value, options.target_bytes);
  if (name == "--seed")
    return parse_number(value, options.seed);
  if (name == "--line-min")
    return parse_number(value, options.line_min);
  if (name == "--line-max")
    return parse_number(value, options.line_max);
  if (name == "--one-letter") {
    options.one_letter = value.size() == 1 ? value[0] : '\0';
    return value.size() == 1;
  }
  if (name == "--prefix") {
    options.prefix = value;
    return !value.empty();
  }
  if (name == "--output") {
    options.output_path = value;
    return !value.empty();
  }
  if (name == "--names") {
    options.names_path = value;
    return !value.empty();
  }
  return false;
}

bool parse_arguments(int argc, char **argv, Options &options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if (name == "--huge") {
      // Sets the size and nothing else, so --lines still applies. Of --huge and --target-bytes,
      // the later one wins.
      options.target_bytes = huge_listing_bytes;
      continue;
    }
    // The test for the last argument comes first, so a missing value is never passed to
    // parse_option.
    if (i + 1 == argc || !parse_option(name, argv[i + 1], options)) {
      std::fprintf(stderr, "generate_listing: bad or incomplete option %s\n", argv[i]);
      return false;
    }
    ++i;
  }
  return true;
}

// The reason the options cannot make a listing, or empty.
std::string_view options_fault(const Options &options) {
  if (options.output_path.empty() || options.names_path.empty())
    return "--output and --names are required";
  if (options.numbered_lines < 1 || options.label_lines < 1)
    return "--lines and --labels must be at least 1";
  if (options.name_min < 1 || options.name_max < options.name_min || options.name_max > 30000)
    return "name lengths must satisfy 1 <= --name-min <= --name-max <= 30000";
  if (options.references_per_line < 0 || options.comment_fraction < 0 ||
      options.unnumbered_fraction < 0 || options.unnumbered_fraction >= 1)
    return "--refs, --comments and --unnumbered must not be negative, --unnumbered below 1";
  if (options.line_min < 0 || options.line_max < options.line_min || options.line_max > 32000)
    return "line lengths must satisfy 0 <= --line-min <= --line-max <= 32000";
  if (options.one_letter != 0 && options.name_min + options.label_lines - 1 > options.name_max)
    return "--one-letter takes at most one label for each length from --name-min to --name-max";
  if (!options.prefix.empty() && (options.label_lines > 9999 || options.prefix.size() > 27))
    return "--prefix takes at most 9999 labels and 27 characters";
  const long comments =
      std::lround(options.comment_fraction * static_cast<double>(options.numbered_lines));
  if (options.label_lines + comments > options.numbered_lines)
    return "labels and comments together exceed the numbered lines";
  if (options.first_block == 0 && options.numbered_lines > largest_line_number)
    return "steady numbering stops at 9999: use --first-block for more lines";
  if (options.first_block < 0 || options.first_block > largest_line_number ||
      options.block_size < 1 || options.block_size > largest_line_number)
    return "--first-block and --block-size must lie from 1 to 9999";
  return {};
}

} // namespace

// The exit status is 2 for options that cannot make a listing, 1 when the word check or a file
// fails, and 0 otherwise.
int main(int argc, char **argv) {
  // Comes first because is_reserved and code_words_are_instructions both ask is_mnemonic.
  morvane::load_mnemonics();
  Listing listing;
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    print_usage();
    return 0;
  }
  if (!parse_arguments(argc, argv, listing.options)) {
    print_usage();
    return 2;
  }
  const Options &options = listing.options;
  if (const std::string_view fault = options_fault(options); !fault.empty()) {
    std::fprintf(stderr, "generate_listing: %.*s\n", static_cast<int>(fault.size()), fault.data());
    print_usage();
    return 2;
  }
  if (!code_words_are_instructions())
    return 1;
  // Names are drawn from the same sequence before any line, so changing the name lengths also
  // changes the rest of the listing.
  listing.random.state = options.seed;
  listing.names = make_names(listing.random, options, options.label_lines);
  // At least one label is required by now, so an empty list can only mean that make_names gave up.
  if (listing.names.empty()) {
    std::fputs("generate_listing: too few distinct names of that length\n", stderr);
    return 2;
  }
  if (!write_names(listing.names, options.names_path))
    return 1;
  Output output;
  // Binary mode keeps the CR LF pairs and the byte count exact on platforms that translate line
  // ends.
  output.file = std::fopen(options.output_path.c_str(), "wb");
  if (output.file == nullptr) {
    std::perror(options.output_path.c_str());
    return 1;
  }
  // The extra 4096 bytes let a line of usual length cross the block size without a reallocation.
  output.pending.reserve(write_block_size + 4096);
  write_listing_body(listing, output);
  // Writes the last, partly filled block, which no further line would push out.
  flush_output(output);
  // Closing comes first in the test, so it happens even when an earlier block failed.
  if (std::fclose(output.file) != 0 || output.failed) {
    std::perror(options.output_path.c_str());
    return 1;
  }
  const Counts &counts = listing.counts;
  std::fprintf(stderr,
               "%s: %ld numbered lines (%ld labels, %ld comments), %ld unnumbered, %ld names "
               "mentioned (%.2f per numbered line), %llu bytes\n",
               options.output_path.c_str(), counts.numbered, counts.labels, counts.comments,
               counts.unnumbered, counts.mentions,
               static_cast<double>(counts.mentions) / static_cast<double>(counts.numbered),
               static_cast<unsigned long long>(output.bytes_written));
  return 0;
}
