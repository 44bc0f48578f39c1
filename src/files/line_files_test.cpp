#include "files/line_files.h"

#include "support/case_names.h"
#include "support/failures.h"
#include "support/file_size_limit.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using testing::failure_raised_by;
using testing::PrintTo;

// Every test works in a fresh directory, which is the working directory of its paths.
class LineFilesTest : public ::testing::Test {
protected:
  void TearDown() override { close_all_quietly(); }

  fs::path at(const std::string &name) const { return directory / name; }

  void put(const std::string &name, const std::string &bytes) const {
    testing::write_file(at(name), bytes);
  }

  std::string contents(const std::string &name) const { return testing::read_file(at(name)); }

  // The lines of `bytes` read until the end, which must then fail with 62.
  std::vector<std::string> lines_of(const std::string &bytes) {
    put("in.lst", bytes);
    open_input("in.lst", 1);
    std::vector<std::string> lines;
    while (!at_end(1))
      lines.emplace_back(read_line(1));
    EXPECT_EQ(failure_raised_by([] { read_line(1); }), failure::read_past_end);
    close_all();
    return lines;
  }

  // The same, read through a checked input.
  std::vector<std::string> checked_lines_of(const std::string &bytes) {
    put("in.lst", bytes);
    open_input("in.lst", 1);
    const CheckedInput input = checked_input(1);
    std::vector<std::string> lines;
    while (!at_end(1))
      lines.emplace_back(read_checked_line(input));
    EXPECT_EQ(failure_raised_by([input] { read_checked_line(input); }), failure::read_past_end);
    close_all();
    return lines;
  }

  // What `write` leaves in a file opened for output as file 2.
  std::string written(void (*write)()) {
    open_output("out.txt", 2);
    write();
    close_all();
    return contents("out.txt");
  }

  testing::WorkDir work_dir;
  const fs::path directory{work_dir.path()};
};

// ---- Reading lines

struct ReadCase {
  const char *what;
  std::string bytes;
  std::vector<std::string> lines;
};

class ReadLines : public LineFilesTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadLines, ByTheirLineEnds) {
  EXPECT_EQ(lines_of(GetParam().bytes), GetParam().lines);
  EXPECT_EQ(checked_lines_of(GetParam().bytes), GetParam().lines);
}

const std::string longest_line(max_text_length, 'x');

const ReadCase read_cases[] = {
    {"cr_ends_line", "A\rB\r", {"A", "B"}},
    {"cr_lf_ends_line", "A\r\nB\r\n", {"A", "B"}},
    {"lone_lf_is_ordinary_before_cr", "A\nB\r\n", {"A\nB"}},
    {"cr_cr_lf_gives_empty_line", "A\r\r\nB", {"A", "", "B"}},
    {"only_one_lf_skipped_after_cr", "A\r\n\nB\r\n", {"A", "\nB"}},
    {"lone_cr_is_empty_line", "\r", {""}},
    {"lf_only_file_read_by_lf", "A\nB\n", {"A", "B"}},
    {"lf_only_file_keeps_empty_lines", "A\n\nB", {"A", "", "B"}},
    {"one_cr_keeps_lone_lfs_ordinary", "A\nB\nC\r\nD\n", {"A\nB\nC", "D\n"}},
    {"cr_behind_marker_does_not_count", "A\nB\x1a\r\n", {"A", "B"}},
    {"marker_ends_data",
     "A\r\nB\x1a"
     "C\r\n",
     {"A", "B"}},
    {"marker_at_line_start",
     "A\r\n\x1a"
     "B\r\n",
     {"A"}},
    {"marker_first",
     "\x1a"
     "A\r\n",
     {}},
    {"last_line_without_line_end", "A\r\nB", {"A", "B"}},
    {"empty_file", "", {}},
    {"other_controls_are_ordinary", "\t\f\x1b\r\n", {"\t\f\x1b"}},
    {"longest_line_by_cr", longest_line + "\r\n", {longest_line}},
    {"longest_line_by_lf", longest_line + "\n", {longest_line}},
};

INSTANTIATE_TEST_SUITE_P(LineFiles, ReadLines, ::testing::ValuesIn(read_cases),
                         testing::NameFromWhat{});

TEST_F(LineFilesTest, NulByteIsOrdinary) {
  EXPECT_EQ(lines_of(std::string("A\0B\r\n", 5)), std::vector<std::string>{std::string("A\0B", 3)});
}

TEST_F(LineFilesTest, LineOverLongestTextFails15) {
  const std::string too_long(max_text_length + 1, 'x');
  for (const std::string &bytes : {too_long + "\r\n", too_long + "\n", too_long}) {
    put("in.lst", bytes);
    open_input("in.lst", 1);
    EXPECT_EQ(failure_raised_by([] { read_line(1); }), failure::text_too_long);
    close_all();
  }
}

TEST_F(LineFilesTest, AtEndDoesNotMove) {
  put("in.lst", "A\r\nB");
  open_input("in.lst", 1);
  EXPECT_FALSE(at_end(1));
  EXPECT_FALSE(at_end(1));
  EXPECT_EQ(read_line(1), "A");
  EXPECT_FALSE(at_end(1));
  EXPECT_EQ(read_line(1), "B");
  EXPECT_TRUE(at_end(1));
  EXPECT_TRUE(at_end(1));
}

// The read-ahead block is 64 KiB: lines that meet its edge in every way come back whole.
TEST_F(LineFilesTest, LinesAcrossBlockEdges) {
  constexpr std::size_t block = 64 * 1024;
  const std::string a(30000, 'a');
  const std::string b(30000, 'b');
  const std::size_t before_third = 2 * 30002;
  // CR as the last byte of the block, its LF the first of the next.
  const std::string split_end(block - 1 - before_third, 'c');
  EXPECT_EQ(lines_of(a + "\r\n" + b + "\r\n" + split_end + "\r\nD\r\n"),
            (std::vector<std::string>{a, b, split_end, "D"}));
  // CR LF just before the edge, the next line starting at it.
  const std::string ends_at_edge(block - 2 - before_third, 'c');
  EXPECT_EQ(lines_of(a + "\r\n" + b + "\r\n" + ends_at_edge + "\r\nD\r\n"),
            (std::vector<std::string>{a, b, ends_at_edge, "D"}));
  // A line that starts in one block and ends in the next.
  const std::string straddling(10000, 'c');
  EXPECT_EQ(lines_of(a + "\r\n" + b + "\r\n" + straddling + "\r\nD"),
            (std::vector<std::string>{a, b, straddling, "D"}));
  // A marker as the first byte of the next block.
  const std::string up_to_edge(block - before_third, 'c');
  EXPECT_EQ(lines_of(a + "\r\n" + b + "\r\n" + up_to_edge + "\x1a" + "E\r\n"),
            (std::vector<std::string>{a, b, up_to_edge}));
}

// Lines of every length up to 700 bytes, ended by `line_end`, about 300 kB of them: many meet
// the edge of a block in each way.
struct ManyLines {
  std::vector<std::string> lines;
  std::string bytes;
};

ManyLines many_lines(const char *line_end) {
  ManyLines many;
  for (int i = 0; many.bytes.size() < 300000; ++i) {
    many.lines.emplace_back(static_cast<std::size_t>(i * 37 % 701),
                            static_cast<char>('a' + i % 26));
    many.bytes += many.lines.back() + line_end;
  }
  return many;
}

TEST_F(LineFilesTest, ManyLinesOfEveryLengthComeBack) {
  for (const char *line_end : {"\r\n", "\r", "\n"}) {
    const ManyLines many = many_lines(line_end);
    EXPECT_EQ(lines_of(many.bytes), many.lines) << "line end " << static_cast<int>(line_end[0]);
  }
}

// The line end of a file whose first line end is an LF is decided by a look past the block.
TEST_F(LineFilesTest, CrBeyondFirstBlockKeepsCrRule) {
  const std::string bytes =
      "A\n" + std::string(40000, 'b') + "\n" + std::string(40000, 'c') + "\r\n";
  put("in.lst", bytes);
  open_input("in.lst", 1);
  // By the CR rule the first line runs to the CR: 80003 bytes, too long for a text.
  EXPECT_EQ(failure_raised_by([] { read_line(1); }), failure::text_too_long);
}

TEST_F(LineFilesTest, CrBehindMarkerBeyondFirstBlockDoesNotCount) {
  std::vector<std::string> lines;
  std::string bytes;
  for (int i = 0; i < 200; ++i) {
    lines.emplace_back(999, static_cast<char>('a' + i % 26));
    bytes += lines.back() + "\n";
  }
  EXPECT_EQ(lines_of(bytes + "\x1a" + "X\r\n"), lines);
}

// A later reading of a file goes on at the places an earlier one took, within the block held and
// beyond it, forwards and back, and reads the lines there as the earlier one did.
TEST_F(LineFilesTest, ALaterReadingGoesOnAtThePlacesAnEarlierOneTook) {
  for (const char *line_end : {"\r\n", "\r", "\n"}) {
    const auto [lines, bytes] = many_lines(line_end);
    put("in.lst", bytes);
    open_input("in.lst", 1);
    std::vector<LinePlace> places;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      places.push_back(next_line_place(checked_input(1)));
      read_line(1);
    }
    close_all();
    open_input("in.lst", 1);
    const CheckedInput input = checked_input(1);
    // Steps of one line, of a few (within the block), of many (past it), and one back.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < lines.size(); k += 1 + k % 5 + (k % 7 == 0 ? 400 : 0))
      order.push_back(k);
    order.push_back(3);
    order.push_back(lines.size() - 1);
    for (const std::size_t k : order) {
      go_to_line(input, places[k]);
      ASSERT_EQ(read_checked_line(input), lines[k])
          << "line " << k << ", line end " << static_cast<int>(line_end[0]);
    }
    EXPECT_TRUE(at_end(1));
    close_all();
  }
}

// The place carries the line end as decided by then: a reading that goes on at a later line
// reads it by the file's first line end, not by the first one it meets itself.
TEST_F(LineFilesTest, APlaceCarriesTheLineEndDecidedBeforeIt) {
  put("in.lst", "A\rB\nC\n");
  open_input("in.lst", 1);
  read_line(1);
  const LinePlace second = next_line_place(checked_input(1));
  EXPECT_EQ(second.offset, 2);
  EXPECT_EQ(second.line_end, '\r');
  close_all();
  open_input("in.lst", 1);
  go_to_line(checked_input(1), second);
  EXPECT_EQ(read_line(1), "B\nC\n");
  EXPECT_TRUE(at_end(1));
}

// ---- Writing lines

struct ZoneCase {
  const char *what;
  int column;
  std::size_t blanks;
};

class NextZone : public LineFilesTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(NextZone, WritesUpToTheNextEdge) {
  const ZoneCase &c = GetParam();
  open_output("out.txt", 2);
  write_item(2, std::string(static_cast<std::size_t>(c.column), 'x'));
  next_zone(2);
  write_item(2, "|");
  close_all();
  EXPECT_EQ(contents("out.txt"), std::string(static_cast<std::size_t>(c.column), 'x') +
                                     std::string(c.blanks, ' ') + "|");
}

const ZoneCase zone_cases[] = {
    {"at column 0", 0, 14},  {"at column 1", 1, 13},   {"at column 5", 5, 9},
    {"at column 13", 13, 1}, {"at column 14", 14, 14}, {"at column 15", 15, 13},
    {"at column 27", 27, 1}, {"at column 28", 28, 14},
};

INSTANTIATE_TEST_SUITE_P(LineFiles, NextZone, ::testing::ValuesIn(zone_cases),
                         testing::NameFromWhat{});

TEST_F(LineFilesTest, ColumnCountsEveryByteWrittenAndRestartsAtLineEnd) {
  EXPECT_EQ(written([] {
              write_item(2, "\f");
              next_zone(2);
              write_item(2, "");
              write_item(2, "|");
              end_line(2);
              next_zone(2);
              write_number(2, 12);
              next_zone(2);
              write_using(2, "####", 10000);
              next_zone(2);
              write_item(2, "|");
              end_line(2);
            }),
            "\f" + std::string(13, ' ') + "|\r\n" + std::string(14, ' ') + " 12 " +
                std::string(10, ' ') + "%10000" + std::string(8, ' ') + "|\r\n");
}

TEST_F(LineFilesTest, ColumnIsSixteenBits) {
  // 65536 bytes bring the column back to 0, so a full zone follows; 65536 mod 14 would be 2.
  EXPECT_EQ(written([] {
              const std::string half(32768, 'x');
              write_item(2, half);
              write_item(2, half);
              next_zone(2);
            }),
            std::string(65536, 'x') + std::string(14, ' '));
}

TEST_F(LineFilesTest, NumbersInTheirFormsThroughTheFile) {
  EXPECT_EQ(written([] {
              write_number(2, 0);
              write_number(2, 100);
              write_number(2, -5);
              write_number(2, 32767);
              end_line(2);
              write_using(2, "#####", 1);
              write_using(2, "#####", 123);
              write_using(2, "#####", 10000);
              write_using(2, "#####", 32767);
              end_line(2);
              write_using(2, "####", 9999);
              write_using(2, "####", 10000);
              write_using(2, "####", 7);
              end_line(2);
            }),
            " 0  100 -5  32767 \r\n"
            "    1  1231000032767\r\n"
            "9999%10000   7\r\n");
}

TEST_F(LineFilesTest, LargeOutputIsWrittenWhole) {
  std::string expected;
  open_output("out.txt", 2);
  for (int i = 0; expected.size() < 300000; ++i) {
    const std::string item(static_cast<std::size_t>(i * 53 % 997), static_cast<char>('a' + i % 26));
    write_item(2, item);
    end_line(2);
    expected += item + "\r\n";
  }
  close_all();
  EXPECT_EQ(contents("out.txt"), expected);
}

// Items of every short length, each of distinct bytes, across several block ends: a piece
// copied to the wrong place or of the wrong size shows in the bytes.
TEST_F(LineFilesTest, ShortItemsOfEveryLengthAreWrittenWhole) {
  std::string expected;
  open_output("out.txt", 2);
  for (int i = 0; expected.size() < 200000; ++i) {
    std::string item;
    for (int k = 0; k < i % 21; ++k)
      item.push_back(static_cast<char>('A' + (i + k) % 26));
    write_item(2, item);
    expected += item;
  }
  close_all();
  EXPECT_EQ(contents("out.txt"), expected);
}

// A pattern wider than any number's digits: the blanks in front are all written and counted.
TEST_F(LineFilesTest, WidePatternIsWrittenWhole) {
  EXPECT_EQ(written([] {
              write_using(2, std::string(40, '#'), -123);
              next_zone(2);
              write_item(2, "|");
            }),
            std::string(36, ' ') + "-123" + std::string(2, ' ') + "|");
}

TEST_F(LineFilesTest, WhatIsWrittenStaysWhenTheRunEndsWithTheFileOpen) {
  open_output("out.txt", 2);
  write_item(2, "kept");
  end_line(2);
  write_item(2, "no line end");
  close_all_quietly();
  EXPECT_EQ(contents("out.txt"), "kept\r\nno line end");
}

TEST_F(LineFilesTest, OpenOutputEmptiesAnExistingFile) {
  put("old.txt", "old text\r\n");
  const bool has_mode_bits = testing::missing_facility(testing::Facility::mode_bits).empty();
  if (has_mode_bits)
    fs::permissions(at("old.txt"), fs::perms(0640));
  open_output("old.txt", 2);
  close_all();
  EXPECT_EQ(contents("old.txt"), "");
  if (has_mode_bits) {
    // Braced: the assertion expands to an if-else of its own.
    EXPECT_EQ(fs::status(at("old.txt")).permissions(), fs::perms(0640));
  }
  open_input("old.txt", 1);
  EXPECT_TRUE(at_end(1));
  EXPECT_EQ(failure_raised_by([] { read_line(1); }), failure::read_past_end);
}

// ---- Names and failures of opens

TEST_F(LineFilesTest, NamesResolveIgnoringCase) {
  fs::create_directory(at("src"));
  put("src/foo.lst", "listing\r\n");
  open_input("SRC/FOO.LST", 1);
  EXPECT_EQ(read_line(1), "listing");
  close_all();
  open_output("Src/Foo.Lst", 2);
  write_item(2, "new");
  close_all();
  EXPECT_EQ(contents("src/foo.lst"), "new");
  // A new file gets its name as given.
  open_output("SRC/NEW.REF", 2);
  close_all();
  EXPECT_TRUE(fs::exists(at("src/NEW.REF")));
  EXPECT_EQ(std::distance(fs::directory_iterator(at("src")), fs::directory_iterator()), 2);
}

struct FailedOpenCase {
  const char *what;
  std::string path;
  bool for_output;
  int failure_number;
  bool needs_links = false;
};

class FailedOpens : public LineFilesTest, public ::testing::WithParamInterface<FailedOpenCase> {};

TEST_P(FailedOpens, RaiseTheirNumbersAndLeaveTheFileNumberFree) {
  const FailedOpenCase &c = GetParam();
  if (c.needs_links)
    MORVANE_SKIP_WITHOUT(testing::Facility::symbolic_links);
  put("file.txt", "text");
  put("read-only.txt", "keep");
  testing::make_read_only(at("read-only.txt").string());
  fs::create_directory(at("sub"));
  if (c.needs_links)
    fs::create_symlink("loop", at("loop"));
  const int number = failure_raised_by([&] {
    if (c.for_output)
      open_output(c.path, 1);
    else
      open_input(c.path, 1);
  });
  EXPECT_EQ(number, c.failure_number);
  // A failed open leaves the file number free.
  open_input("file.txt", 1);
  close_all();
  EXPECT_EQ(contents("read-only.txt"), "keep");
  EXPECT_FALSE(fs::exists(at("nodir")));
}

const FailedOpenCase failed_open_cases[] = {
    {"loop_of_links", "loop/x.lst", false, failure::path_not_found, true},
    {"empty_path", "", false, failure::bad_path},
    {"empty_path_output", "", true, failure::bad_path},
    {"star", "*.LST", false, failure::bad_path},
    {"question_mark_output", "A?.REF", true, failure::bad_path},
    {"missing_file", "none.lst", false, failure::file_not_found},
    {"missing_directory", "nodir/x.lst", false, failure::path_not_found},
    {"missing_directory_output", "nodir/x.ref", true, failure::path_not_found},
    {"file_as_directory", "file.txt/x.lst", false, failure::path_not_found},
    {"directory_as_input", "sub", false, failure::access_denied},
    {"directory_as_output", "SUB", true, failure::access_denied},
    {"read_only_output", "read-only.txt", true, failure::access_denied},
    {"name_too_long", std::string(300, 'n'), false, failure::bad_path},
};

INSTANTIATE_TEST_SUITE_P(LineFiles, FailedOpens, ::testing::ValuesIn(failed_open_cases),
                         testing::NameFromWhat{});

// What takes the report's name between the open check and the report is never written through
// or waited on.
TEST_F(LineFilesTest, OpenOutputTakesARegularFileOfItsOwnNameAlone) {
  MORVANE_SKIP_WITHOUT(testing::Facility::symbolic_links);
  MORVANE_SKIP_WITHOUT(testing::Facility::fifos);
  put("target.txt", "not the tool's");
  fs::create_symlink("target.txt", at("link.ref"));
  fs::create_symlink("never-made.txt", at("dangling.ref"));
  testing::make_fifo(at("fifo.ref").string());
  for (const char *path : {"link.ref", "LINK.REF", "dangling.ref", "fifo.ref"})
    EXPECT_EQ(failure_raised_by([&] { open_output(path, 2); }), failure::access_denied) << path;
  EXPECT_EQ(contents("target.txt"), "not the tool's");
  EXPECT_FALSE(fs::exists(at("never-made.txt")));
  EXPECT_TRUE(fs::is_symlink(at("link.ref")));
  EXPECT_TRUE(fs::is_fifo(at("fifo.ref")));
}

TEST_F(LineFilesTest, TrialOpenKeepsContentsAndRefusesAsOpenOutputDoes) {
  put("old.ref", "old report");
  put("read-only.ref", "keep");
  testing::make_read_only(at("read-only.ref").string());
  std::vector<const char *> refused = {"read-only.ref"};
  if (testing::missing_facility(testing::Facility::symbolic_links).empty()) {
    fs::create_symlink("old.ref", at("link.ref"));
    refused.push_back("link.ref");
  }
  open_output_keeping_contents("OLD.REF", 1);
  close_all();
  EXPECT_EQ(contents("old.ref"), "old report");
  open_output_keeping_contents("new.ref", 1);
  close_all();
  EXPECT_EQ(contents("new.ref"), "");
  for (const char *path : refused)
    EXPECT_EQ(failure_raised_by([&] { open_output_keeping_contents(path, 1); }),
              failure::access_denied)
        << path;
}

TEST_F(LineFilesTest, DeleteIfLinkLeavesTheTargetAndAnythingElse) {
  MORVANE_SKIP_WITHOUT(testing::Facility::symbolic_links);
  put("target.txt", "not the tool's");
  put("plain.ref", "a report");
  fs::create_symlink("target.txt", at("link.ref"));
  delete_if_link("LINK.REF");
  delete_if_link("plain.ref");
  delete_if_link("none.ref");
  delete_if_link("nodir/none.ref");
  EXPECT_EQ(testing::names_in(directory.string()),
            (std::set<std::string>{"target.txt", "plain.ref"}));
  EXPECT_EQ(contents("target.txt"), "not the tool's");
}

// Rows of numbers written together and one by one, across several block ends, with the column
// they leave shown by a zone after each row: the bytes are the same.
std::vector<Integer> row_values(int row) {
  std::vector<Integer> values;
  for (int k = 0; k < row % 40; ++k)
    values.push_back(static_cast<Integer>((row * 7919 + k * 104729) % 65536 - 32768));
  return values;
}

void write_rows(std::string_view pattern, bool together) {
  for (int row = 0; row < 3000; ++row) {
    const std::vector<Integer> values = row_values(row);
    if (together)
      write_using_each(2, pattern, values);
    else
      for (const Integer value : values)
        write_using(2, pattern, value);
    next_zone(2);
    if (row % 3 == 0)
      end_line(2);
  }
}

// Lines of a head, a number and a tail, written whole or item by item, of lengths that bring
// their ends across several block ends, a pattern wider than a form among them.
void write_numbered_lines(bool whole) {
  for (int line = 0; line < 4000; ++line) {
    const std::string head(static_cast<std::size_t>(line % 19), 'h');
    const std::string tail(static_cast<std::size_t>(line * 31 % 53),
                           static_cast<char>('a' + line % 26));
    const std::string pattern(line % 7 == 0 ? 20 : 4, '#');
    const auto value = static_cast<Integer>(line * 7 - 9000);
    if (whole) {
      write_numbered_line(2, head, pattern, value, tail);
      continue;
    }
    write_item(2, head);
    write_using(2, pattern, value);
    write_item(2, tail);
    end_line(2);
  }
  next_zone(2); // the column starts over after each line
}

// Lines of three texts, the second in the next zone, and a number, written whole or item by
// item; some start behind a first item, which moves the zone edge.
void write_zoned_lines(bool whole) {
  for (int line = 0; line < 4000; ++line) {
    if (line % 5 == 0)
      write_item(2, std::string(static_cast<std::size_t>(line % 23), 'f'));
    const std::string first(static_cast<std::size_t>(line * 13 % 31),
                            static_cast<char>('A' + line % 26));
    const std::string second(static_cast<std::size_t>(line % 6), 'k');
    const auto value = static_cast<Integer>(line * 11 - 20000);
    if (whole) {
      write_zoned_line(2, first, second, "defined in line", value);
      continue;
    }
    write_item(2, first);
    next_zone(2);
    write_item(2, second);
    write_item(2, "defined in line");
    write_number(2, value);
    end_line(2);
  }
}

TEST_F(LineFilesTest, WholeLinesAreWhatTheirItemsWrite) {
  for (void (*write)(bool) : {write_numbered_lines, write_zoned_lines}) {
    open_output("whole.txt", 2);
    write(true);
    close_all();
    open_output("by_items.txt", 2);
    write(false);
    close_all();
    EXPECT_EQ(contents("whole.txt"), contents("by_items.txt"));
    EXPECT_GT(contents("whole.txt").size(), 2 * 65536U);
  }
}

TEST_F(LineFilesTest, WriteUsingEachWritesWhatWriteUsingWritesOneByOne) {
  for (const std::string &pattern :
       std::vector<std::string>{"#####", "####", "#", std::string(16, '#'), std::string(40, '#')}) {
    open_output("each.txt", 2);
    write_rows(pattern, true);
    close_all();
    open_output("one_by_one.txt", 2);
    write_rows(pattern, false);
    close_all();
    EXPECT_EQ(contents("each.txt"), contents("one_by_one.txt")) << pattern;
  }
}

// The position of the failure 61 that rows or lines written into a full disk meet, less 300
// (for an exit status); 200 for any other end.
int write_into_a_full_disk(void (*write)(bool), bool together, int offset) {
  try {
    open_output("out.txt", 2);
    write_item(2, std::string(static_cast<std::size_t>(offset), 'o'));
    write(together);
  } catch (const RunTimeFailure &failure) {
    close_all_quietly();
    return failure.failure_number == failure::disk_full ? failure.failure_position - 300 : 200;
  }
  return 200;
}

void write_reference_rows(bool together) {
  write_rows("#####", together);
}

// Rows of numbers, numbered lines and zoned lines: written together or item by item, they fail at
// the same position and leave the same bytes, whichever item fills the block the disk has no room
// for (the bytes in front move that item).
TEST_F(LineFilesTest, WritesTogetherFailAsTheirItemsOneByOne) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  constexpr long limit = 70000;
  for (void (*write)(bool) : {write_reference_rows, write_numbered_lines, write_zoned_lines}) {
    std::set<int> positions;
    for (int offset = 0; offset < 400; offset += 4) {
      const int one_by_one = testing::run_with_file_size_limit(
          limit, [write, offset] { return write_into_a_full_disk(write, false, offset); });
      const std::string left = contents("out.txt");
      EXPECT_EQ(testing::run_with_file_size_limit(
                    limit, [write, offset] { return write_into_a_full_disk(write, true, offset); }),
                one_by_one)
          << offset;
      EXPECT_EQ(contents("out.txt"), left) << offset;
      EXPECT_EQ(left.size(), static_cast<std::size_t>(limit));
      positions.insert(one_by_one);
    }
    EXPECT_GE(positions.size(), 2U);
    EXPECT_EQ(positions.count(200), 0U);
  }
}

TEST_F(LineFilesTest, FileNumbersAreCheckedBeforeUse) {
  put("in.lst", "A\r\n");
  const std::vector<std::pair<const char *, void (*)()>> cases = {
      {"read_closed", [] { read_line(1); }},
      {"at_end_closed", [] { at_end(2); }},
      {"write_closed", [] { write_item(2, "x"); }},
      {"zone_closed", [] { next_zone(2); }},
      {"number_closed", [] { write_number(2, 1); }},
      {"using_closed", [] { write_using(2, "#", 1); }},
      {"using_each_closed", [] { write_using_each(2, "#", std::vector<Integer>{1}); }},
      {"numbered_line_closed", [] { write_numbered_line(2, "", "#", 1, ""); }},
      {"zoned_line_closed", [] { write_zoned_line(2, "", "", "", 1); }},
      {"end_line_closed", [] { end_line(2); }},
      {"number_zero", [] { read_line(0); }},
      {"checked_closed", [] { checked_input(1); }},
      {"checked_number_zero", [] { checked_input(0); }},
      {"number_three", [] { open_input("in.lst", 3); }},
  };
  for (const auto &[name, action] : cases)
    EXPECT_EQ(failure_raised_by(action), failure::file_not_open) << name;

  open_input("in.lst", 1);
  open_output("out.txt", 2);
  EXPECT_EQ(failure_raised_by([] { read_line(2); }), failure::wrong_direction);
  EXPECT_EQ(failure_raised_by([] { checked_input(2); }), failure::wrong_direction);
  EXPECT_EQ(failure_raised_by([] { at_end(2); }), failure::wrong_direction);
  EXPECT_EQ(failure_raised_by([] { write_item(1, "x"); }), failure::wrong_direction);
  EXPECT_EQ(failure_raised_by([] { end_line(1); }), failure::wrong_direction);
  EXPECT_EQ(failure_raised_by([] { open_input("in.lst", 1); }), failure::file_already_open);
  EXPECT_EQ(failure_raised_by([] { open_output("other.txt", 2); }), failure::file_already_open);
  EXPECT_EQ(failure_raised_by([] {
              NewFile created;
              // Made or not, the new file is refused: its file number is taken.
              static_cast<void>(create_new_file("other.txt", created));
              open_new_output(created, 1);
            }),
            failure::file_already_open);
  EXPECT_FALSE(fs::exists(at("other.txt")));
  close_all();
  open_input("in.lst", 2);
  EXPECT_EQ(read_line(2), "A");
}

TEST_F(LineFilesTest, CreateNewFileNeverTakesAnExistingName) {
  put("taken.txt", "keep");
  put("variant.txt", "keep");
  fs::create_directory(at("dir.txt"));
  std::vector<const char *> taken = {"taken.txt", "VARIANT.TXT", "dir.txt"};
  const bool has_links = testing::missing_facility(testing::Facility::symbolic_links).empty();
  if (has_links) {
    fs::create_symlink("never-made.txt", at("dangling.txt"));
    taken.push_back("dangling.txt");
  }
  for (const char *path : taken) {
    NewFile created;
    EXPECT_EQ(create_new_file(path, created), failure::file_exists) << path;
    EXPECT_FALSE(is_open(created.file)) << path;
  }
  EXPECT_EQ(contents("taken.txt"), "keep");
  EXPECT_EQ(contents("variant.txt"), "keep");
  EXPECT_FALSE(fs::exists(at("never-made.txt")));
  EXPECT_EQ(testing::names_in(directory.string()).count("VARIANT.TXT"), 0u);
  NewFile missing_directory;
  EXPECT_EQ(create_new_file("nodir/NEW.TXT", missing_directory), failure::path_not_found);

  NewFile created;
  ASSERT_EQ(create_new_file("NEW.TXT", created), 0);
  open_new_output(created, 2);
  write_item(2, "new");
  close_all();
  EXPECT_EQ(contents("NEW.TXT"), "new");
}

// ---- Delete and rename

TEST_F(LineFilesTest, DeleteFile) {
  put("gone.txt", "x");
  put("read-only.txt", "keep");
  testing::make_read_only(at("read-only.txt").string());
  fs::create_directory(at("sub"));
  delete_file("GONE.TXT");
  EXPECT_FALSE(fs::exists(at("gone.txt")));
  EXPECT_EQ(failure_raised_by([] { delete_file(""); }), failure::illegal_argument);
  EXPECT_EQ(failure_raised_by([] { delete_file("gone.txt"); }), failure::file_not_found);
  EXPECT_EQ(failure_raised_by([] { delete_file("nodir/x.txt"); }), failure::file_not_found);
  EXPECT_EQ(failure_raised_by([] { delete_file("sub"); }), failure::file_not_found);
  EXPECT_EQ(failure_raised_by([] { delete_file("read-only.txt"); }), failure::access_denied);
  EXPECT_EQ(contents("read-only.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(at("sub")));
}

TEST_F(LineFilesTest, RenameFile) {
  put("a.txt", "A");
  rename_file("A.TXT", "b.txt");
  EXPECT_FALSE(fs::exists(at("a.txt")));
  EXPECT_EQ(contents("b.txt"), "A");
  fs::create_directory(at("sub"));
  rename_file("b.txt", "SUB/C.TXT");
  EXPECT_EQ(contents("sub/C.TXT"), "A");
}

TEST_F(LineFilesTest, RenameOntoAnExistingFileTouchesNothing) {
  put("old.txt", "old");
  put("new.txt", "new");
  EXPECT_EQ(failure_raised_by([] { rename_file("old.txt", "new.txt"); }), failure::file_exists);
  EXPECT_EQ(failure_raised_by([] { rename_file("old.txt", "NEW.TXT"); }), failure::file_exists);
  EXPECT_EQ(contents("old.txt"), "old");
  EXPECT_EQ(contents("new.txt"), "new");
  EXPECT_EQ(testing::names_in(directory.string()), (std::set<std::string>{"new.txt", "old.txt"}));
}

// 127 characters, the longest path a rename takes.
const std::string longest_rename_path = "./" + std::string(125, 'n');

struct RenameCase {
  const char *what;
  std::string old_path;
  std::string new_path;
  int failure_number;
};

class RenameFailures : public LineFilesTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameFailures, RaiseTheirNumbersAndTouchNothing) {
  put("old.txt", "old");
  EXPECT_EQ(failure_raised_by([] { rename_file(GetParam().old_path, GetParam().new_path); }),
            GetParam().failure_number);
  EXPECT_EQ(testing::names_in(directory.string()), std::set<std::string>{"old.txt"});
  EXPECT_EQ(contents("old.txt"), "old");
}

const RenameCase rename_cases[] = {
    {"old_missing", "none.txt", "x.txt", failure::file_not_found},
    {"old_directory_missing", "nodir/old.txt", "x.txt", failure::file_not_found},
    {"new_directory_missing", "old.txt", "nodir/x.txt", failure::path_not_found},
    {"old_too_long", longest_rename_path + "n", "x.txt", failure::bad_path},
    {"new_too_long", "old.txt", longest_rename_path + "n", failure::bad_path},
    {"old_wildcard", "o*.txt", "x.txt", failure::bad_path},
    {"new_wildcard", "old.txt", "x?.txt", failure::bad_path},
};

INSTANTIATE_TEST_SUITE_P(LineFiles, RenameFailures, ::testing::ValuesIn(rename_cases),
                         testing::NameFromWhat{});

TEST_F(LineFilesTest, RenameTakesAPathOf127Characters) {
  put("old.txt", "old");
  rename_file("old.txt", longest_rename_path);
  EXPECT_EQ(contents(longest_rename_path), "old");
}

TEST_F(LineFilesTest, RenameToAnotherFileSystemFails74) {
  const std::string other_root = testing::other_file_system_root();
  if (other_root.empty())
    GTEST_SKIP() << "no second file system on this machine";
  const testing::TempDir other(other_root);
  put("old.txt", "old");
  EXPECT_EQ(failure_raised_by([&] { rename_file("old.txt", other / "new.txt"); }),
            failure::other_drive);
  EXPECT_EQ(contents("old.txt"), "old");
  EXPECT_FALSE(fs::exists(other / "new.txt"));
}

// ---- A full file: the size limit of a child process makes the disk full at a known byte

// The lines that the children write: lines of 200 bytes with their line ends.
std::string test_line(int i) {
  return std::string(198, static_cast<char>('a' + i % 26));
}

std::string test_lines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += test_line(i) + "\r\n";
  return bytes;
}

// 0 when writing `count` lines fails with 61 and the close then raises nothing more; 1 when no
// write fails, 2 for another failure; 3 when the failure comes only at the close.
int write_test_lines(int count) {
  try {
    open_output("out.txt", 2);
    for (int i = 0; i < count; ++i) {
      write_item(2, test_line(i));
      end_line(2);
    }
  } catch (const RunTimeFailure &failure) {
    if (failure.failure_number != failure::disk_full)
      return 2;
    return failure_raised_by(close_all) == 0 ? 0 : 2;
  }
  const int at_close = failure_raised_by(close_all);
  if (at_close == 0)
    return 1;
  return at_close == failure::disk_full ? 3 : 2;
}

struct FullFileCase {
  const char *what;
  int lines;
  long limit;
  int status;
};

class FullFile : public LineFilesTest, public ::testing::WithParamInterface<FullFileCase> {};

TEST_P(FullFile, Fails61LeavingWhatAnUnbufferedWriterLeaves) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  const FullFileCase &c = GetParam();
  const int lines = c.lines;
  EXPECT_EQ(testing::run_with_file_size_limit(c.limit, [lines] { return write_test_lines(lines); }),
            c.status);
  EXPECT_EQ(contents("out.txt"), test_lines(c.lines).substr(0, static_cast<std::size_t>(c.limit)));
}

const FullFileCase full_file_cases[] = {
    {"full_during_writing", 1000, 150001, 0},    {"full_at_a_block_edge", 1000, 65536, 0},
    {"full_at_the_close", 200, 1001, 3},         {"nothing_fits", 200, 0, 3},
    {"limit_exactly_the_size", 1000, 200000, 1},
};

INSTANTIATE_TEST_SUITE_P(LineFiles, FullFile, ::testing::ValuesIn(full_file_cases),
                         testing::NameFromWhat{});

// A run that ends by some other failure: what was written stays, as far as it fits.
int write_then_end_quietly() {
  open_output("out.txt", 2);
  for (int i = 0; i < 200; ++i) {
    write_item(2, test_line(i));
    end_line(2);
  }
  close_all_quietly();
  return 0;
}

TEST_F(LineFilesTest, QuietCloseOfAFullFileLeavesWhatFits) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  EXPECT_EQ(testing::run_with_file_size_limit(30000, write_then_end_quietly), 0);
  EXPECT_EQ(contents("out.txt"), test_lines(200).substr(0, 30000));
}

// 0 when a close that fails on the output file still closes the input file too.
int close_all_closes_every_file() {
  open_input("in.lst", 1);
  open_output("out.txt", 2);
  write_item(2, std::string(100, 'x'));
  if (failure_raised_by(close_all) != failure::disk_full)
    return 1;
  open_input("in.lst", 1);
  open_output("out.txt", 2);
  return read_line(1) == "A" ? 0 : 2;
}

// 0 when a failure raised with output held reports the write-out's failure in its place, or
// itself when the held output fits.
int failure_after_held_output(bool fits) {
  open_output("out.txt", 2);
  write_item(2, std::string(1000, 'x'));
  const RunTimeFailure raised{failure::overflow, 201};
  const RunTimeFailure reported = close_all_after_failure(raised);
  if (fits)
    return reported.failure_number == failure::overflow && reported.failure_position == 201 ? 0 : 1;
  return reported.failure_number == failure::disk_full ? 0 : 1;
}

TEST_F(LineFilesTest, HeldOutputThatCannotBeWrittenOutIsTheFailure) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  EXPECT_EQ(testing::run_with_file_size_limit(500, [] { return failure_after_held_output(false); }),
            0);
  EXPECT_EQ(contents("out.txt"), std::string(500, 'x'));
  EXPECT_EQ(testing::run_with_file_size_limit(5000, [] { return failure_after_held_output(true); }),
            0);
  EXPECT_EQ(contents("out.txt"), std::string(1000, 'x'));
}

TEST_F(LineFilesTest, CloseAllClosesEveryFileWhenAWriteOutFails) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  put("in.lst", "A\r\n");
  EXPECT_EQ(testing::run_with_file_size_limit(10, close_all_closes_every_file), 0);
}

} // namespace
} // namespace morvane
