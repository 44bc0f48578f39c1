#include "listing/renumber.h"

#include "listing/reader.h"
#include "text/failure.h"
#include "text/line_files.h"
#include "text/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace morvane {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view code_columns = "0012 8B C3        ";
static_assert(code_columns.size() == 18);

const std::string summary_line = "    0 Warning(s)   0 Error(s) detected";

// A listing line with `field` right-aligned in characters 19 to 22 and `source` from 24.
std::string listing_line(std::string_view field, std::string_view source) {
  std::string line(code_columns);
  line.append(field.size() < 4 ? 4 - field.size() : 0, ' ');
  line.append(field);
  line.push_back(' ');
  line.append(source);
  return line;
}

// `number` as the renumbering writes it: right-aligned in 4 places, or "%" and its digits.
std::string new_field(int number) {
  const std::string digits = std::to_string(number);
  if (digits.size() > 4) {
    return "%" + digits;
  }
  return std::string(4 - digits.size(), ' ') + digits;
}

std::string crlf_lines(const std::vector<std::string> &lines) {
  std::string text;
  for (const std::string &line : lines) {
    text += line + "\r\n";
  }
  return text;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string make_directory(const char *prefix) {
  std::string pattern = std::string(prefix) + "/morvane-renumber-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    return {};
  }
  return pattern;
}

std::vector<std::string> entries_of(const std::string &directory) {
  std::vector<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A listing of `count` numbered lines, all numbered 1, then the summary line.
std::string listing_of_ones(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) {
    text += listing_line("1", "NOP") + "\r\n";
  }
  return text + summary_line + "\r\n";
}

// The same listing renumbered, its first `count` numbered lines only.
std::string renumbered_ones(int count) {
  std::string text;
  for (int number = 1; number <= count; ++number) {
    text += std::string(code_columns) + new_field(number) + " NOP\r\n";
  }
  return text;
}

// The listing and the working directory, where the scratch file is made, in a fresh directory.
class RenumberTest : public ::testing::Test {
protected:
  void SetUp() override {
    directory_ = make_directory("/tmp");
    ASSERT_FALSE(directory_.empty());
    directory_fd_ = open(directory_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory_fd_, 0);
    set_working_directory(directory_fd_);
    listing_name = directory_ + "/PROG.LST";
    leave_counting_values();
  }

  void TearDown() override {
    close_all_quietly();
    set_working_directory(AT_FDCWD);
    close(directory_fd_);
    fs::remove_all(directory_);
  }

  // What the counting pass left, which the renumbering must keep.
  static void leave_counting_values() {
    scanner = ScannerValues{};
    scanner.line_number = 33;
    scanner.highest_line_number = 40;
    scanner.out_of_order_count = 3;
    scanner.label_count = 12;
    scanner.is_label = true;
    scanner.first_word = "LAST";
    scanner.rest_text = "DB 1 ";
  }

  static void expect_counting_values_kept() {
    EXPECT_EQ(scanner.line_number, 33);
    EXPECT_EQ(scanner.highest_line_number, 40);
    EXPECT_EQ(scanner.out_of_order_count, 3);
    EXPECT_EQ(scanner.label_count, 12);
    EXPECT_TRUE(scanner.is_label);
    EXPECT_EQ(scanner.first_word, "LAST");
    EXPECT_EQ(scanner.rest_text, "DB 1 ");
  }

  // The failure number of renumber_listing, 0 when it succeeds. Whatever was written before a
  // failure is written out, as the end of a run does.
  static int renumber_failure() {
    try {
      renumber_listing();
    } catch (const RunTimeFailure &failure) {
      close_all_quietly();
      return failure.failure_number;
    }
    return 0;
  }

  std::string scratch_text() const { return read_file(directory_ + "/TEMP.TXT"); }

  std::string directory_;
  int directory_fd_ = -1;
};

struct CopyCase {
  const char *name;
  std::string listing;
  std::string expected;
};

TEST_F(RenumberTest, RewritesTheListingByteForByte) {
  const std::string code(code_columns);
  const CopyCase cases[] = {
      {"numbers_restart_after_include",
       crlf_lines({"Listing of PROG.ASM     Page 1", listing_line("1", "A DB 1"),
                   listing_line("2", "INCLUDE DEFS.ASM"), listing_line("1", "B EQU 5"),
                   listing_line("2", "; end of DEFS"), listing_line("3", "NOP"), summary_line}),
       crlf_lines({"Listing of PROG.ASM     Page 1", listing_line("1", "A DB 1"),
                   listing_line("2", "INCLUDE DEFS.ASM"), listing_line("3", "B EQU 5"),
                   listing_line("4", "; end of DEFS"), listing_line("5", "NOP"), summary_line})},
      {"duplicate_numbers",
       crlf_lines({listing_line("5", "A DB 1"), listing_line("5", "B DB 1"),
                   listing_line("5", "C DB 1"), summary_line}),
       crlf_lines({listing_line("1", "A DB 1"), listing_line("2", "B DB 1"),
                   listing_line("3", "C DB 1"), summary_line})},
      {"fields_from_minus_half_to_half_kept",
       crlf_lines({listing_line("0.4", "A"), listing_line("-0.3", "B"), listing_line("0.5", "C"),
                   listing_line("-0.5", "D"), listing_line("0", "E"), listing_line("", "F"),
                   listing_line("-3", "G"), listing_line("-0.6", "H"), listing_line("0.6", "I"),
                   summary_line}),
       crlf_lines({listing_line("0.4", "A"), listing_line("-0.3", "B"), listing_line("0.5", "C"),
                   listing_line("-0.5", "D"), listing_line("0", "E"), listing_line("", "F"),
                   listing_line("1", "G"), listing_line("2", "H"), listing_line("3", "I"),
                   summary_line})},
      {"short_lines",
       crlf_lines({"", "123456789012345678", code + "9", code + "99", code + "999", code + "9999",
                   code + "  99X", summary_line}),
       crlf_lines({"", "123456789012345678", code + "   1", code + "   2", code + "   3",
                   code + "   4", code + "   5X", summary_line})},
      {"character_23_and_on_unchanged",
       crlf_lines({code + "  77\tSTART:\t  MOV AX,BX  ; go  ", summary_line}),
       crlf_lines({code + "   1\tSTART:\t  MOV AX,BX  ; go  ", summary_line})},
      {"numbered_summary_line_copied",
       crlf_lines({listing_line("7", "A DB 1"), listing_line("8", "END ; 0 Error(s) detected")}),
       crlf_lines({listing_line("1", "A DB 1"), listing_line("8", "END ; 0 Error(s) detected")})},
      {"lines_after_summary_copied",
       crlf_lines({listing_line("9", "A DB 1"), summary_line, listing_line("40", "X DB 1"),
                   listing_line("-1E9", "Y"), "", "abc", listing_line("3", "Z")}),
       crlf_lines({listing_line("1", "A DB 1"), summary_line, listing_line("40", "X DB 1"),
                   listing_line("-1E9", "Y"), "", "abc", listing_line("3", "Z")})},
      {"marker_at_position_1_or_2_is_an_ordinary_line",
       crlf_lines({"Error(s) detected   12 X", " Error(s) detected  13", summary_line}),
       crlf_lines({"Error(s) detected    1 X", " Error(s) detected   2", summary_line})},
      {"summary_line_without_line_end", crlf_lines({listing_line("4", "A DB 1")}) + summary_line,
       crlf_lines({listing_line("1", "A DB 1"), summary_line})},
      {"last_line_without_line_end", crlf_lines({summary_line}) + "trailer",
       crlf_lines({summary_line, "trailer"})},
      {"end_marker_after_summary",
       crlf_lines({listing_line("4", "A DB 1"), summary_line, "after"}) + "\x1A" + "junk\r\n",
       crlf_lines({listing_line("1", "A DB 1"), summary_line, "after"})},
      {"line_ends_as_read",
       listing_line("3", "X DB 1") + "\r" + listing_line("3", "M DB 'a\nb'") + "\r\r\n" +
           summary_line + "\r",
       crlf_lines(
           {listing_line("1", "X DB 1"), listing_line("2", "M DB 'a\nb'"), "", summary_line})},
  };
  for (const CopyCase &c : cases) {
    SCOPED_TRACE(c.name);
    leave_counting_values();
    write_file(listing_name, c.listing);
    renumber_listing();
    EXPECT_EQ(read_file(listing_name), c.expected);
    EXPECT_EQ(entries_of(directory_), std::vector<std::string>{"PROG.LST"});
    EXPECT_GE(scanner.summary_position, 3);
    expect_counting_values_kept();
  }
}

TEST_F(RenumberTest, TenThousandthLineGetsTheOverflowForm) {
  std::string listing;
  std::string expected;
  for (int number = 1; number <= 10001; ++number) {
    const std::string source = "L" + std::to_string(number) + " DB 1";
    listing += listing_line(std::to_string(number % 100 + 1), source) + "\r\n";
    expected += std::string(code_columns) + new_field(number) + " " + source + "\r\n";
  }
  write_file(listing_name, listing + summary_line + "\r\n");
  renumber_listing();
  const std::string renumbered = read_file(listing_name);
  EXPECT_EQ(renumbered, expected + summary_line + "\r\n");
  EXPECT_NE(renumbered.find(std::string(code_columns) + "9999 L9999 DB 1\r\n"), std::string::npos);
  EXPECT_NE(renumbered.find(std::string(code_columns) + "%10000 L10000 DB 1\r\n"),
            std::string::npos);
}

TEST_F(RenumberTest, NumberPast32767IsOverflowAndLeavesTheListing) {
  const std::string listing = listing_of_ones(32768);
  write_file(listing_name, listing);
  EXPECT_EQ(renumber_failure(), failure::overflow);
  EXPECT_EQ(read_file(listing_name), listing);
  EXPECT_EQ(scratch_text(), renumbered_ones(32767));
}

TEST_F(RenumberTest, FieldTooLargeToConvertIsOverflowAndLeavesTheListing) {
  const std::string listing =
      crlf_lines({listing_line("1", "A DB 1"), listing_line("-1E9", "B DB 1"), summary_line});
  write_file(listing_name, listing);
  EXPECT_EQ(renumber_failure(), failure::overflow);
  EXPECT_EQ(read_file(listing_name), listing);
  EXPECT_EQ(scratch_text(), crlf_lines({listing_line("1", "A DB 1")}));
}

TEST_F(RenumberTest, FullDiskLeavesTheListingAndTheLinesWritten) {
  constexpr rlim_t scratch_limit = 1000;
  const std::string listing = listing_of_ones(200);
  write_file(listing_name, listing);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
    const rlimit limit{scratch_limit, scratch_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(renumber_failure());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), failure::disk_full);
  EXPECT_EQ(read_file(listing_name), listing);
  const std::string scratch = scratch_text();
  EXPECT_EQ(scratch.size(), scratch_limit);
  EXPECT_EQ(scratch, renumbered_ones(200).substr(0, scratch.size()));
}

TEST_F(RenumberTest, ReadOnlyListingIsAccessDeniedAndTheScratchIsComplete) {
  fs::create_directory(directory_ + "/SRC");
  listing_name = directory_ + "/SRC/PROG.LST";
  const std::string listing = listing_of_ones(3);
  write_file(listing_name, listing);
  chmod(listing_name.c_str(), 0444);
  EXPECT_EQ(renumber_failure(), failure::access_denied);
  EXPECT_EQ(read_file(listing_name), listing);
  EXPECT_EQ(scratch_text(), renumbered_ones(3) + summary_line + "\r\n");
}

TEST_F(RenumberTest, ExistingScratchFileIsLeftAlone) {
  write_file(directory_ + "/TEMP.TXT", "notes kept here\r\n");
  write_file(listing_name, listing_of_ones(3));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(3) + summary_line + "\r\n");
  EXPECT_EQ(read_file(directory_ + "/TEMP.TXT"), "notes kept here\r\n");
  EXPECT_EQ(entries_of(directory_), (std::vector<std::string>{"PROG.LST", "TEMP.TXT"}));
}

TEST_F(RenumberTest, ScratchNamesTakenByOtherEntriesAreLeftAlone) {
  fs::create_directory(directory_ + "/TEMP.TXT");
  fs::create_symlink("missing.txt", directory_ + "/TEMP1.TXT");
  write_file(directory_ + "/temp2.txt", "lower case\r\n");
  write_file(listing_name, listing_of_ones(3));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(3) + summary_line + "\r\n");
  EXPECT_TRUE(fs::is_empty(directory_ + "/TEMP.TXT"));
  EXPECT_EQ(fs::read_symlink(directory_ + "/TEMP1.TXT"), "missing.txt");
  EXPECT_EQ(read_file(directory_ + "/temp2.txt"), "lower case\r\n");
  EXPECT_EQ(entries_of(directory_),
            (std::vector<std::string>{"PROG.LST", "TEMP.TXT", "TEMP1.TXT", "temp2.txt"}));
}

TEST_F(RenumberTest, ScratchThatIsALinkLeavesItsTargetAlone) {
  write_file(directory_ + "/target.txt", "target of a link\r\n");
  fs::create_symlink("target.txt", directory_ + "/TEMP.TXT");
  write_file(listing_name, listing_of_ones(3));
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(3) + summary_line + "\r\n");
  EXPECT_EQ(read_file(directory_ + "/target.txt"), "target of a link\r\n");
  EXPECT_EQ(fs::read_symlink(directory_ + "/TEMP.TXT"), "target.txt");
  EXPECT_EQ(entries_of(directory_),
            (std::vector<std::string>{"PROG.LST", "TEMP.TXT", "target.txt"}));
}

TEST_F(RenumberTest, ListingNamedInOtherCaseIsReplacedUnderItsOwnName) {
  write_file(directory_ + "/prog.lst", listing_of_ones(2));
  renumber_listing();
  EXPECT_EQ(read_file(directory_ + "/prog.lst"), renumbered_ones(2) + summary_line + "\r\n");
  EXPECT_EQ(entries_of(directory_), std::vector<std::string>{"prog.lst"});
}

TEST_F(RenumberTest, ListingOnAnotherFileSystemThanTheScratch) {
  const std::string other = make_directory("/dev/shm");
  if (other.empty()) {
    GTEST_SKIP() << "no /dev/shm";
  }
  const int other_fd = open(other.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(other_fd, 0);
  set_working_directory(other_fd);
  write_file(listing_name, listing_of_ones(2));
  chmod(listing_name.c_str(), 0640);
  renumber_listing();
  EXPECT_EQ(read_file(listing_name), renumbered_ones(2) + summary_line + "\r\n");
  EXPECT_EQ(entries_of(directory_), std::vector<std::string>{"PROG.LST"});
  EXPECT_TRUE(entries_of(other).empty());
  EXPECT_EQ(fs::status(listing_name).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  set_working_directory(directory_fd_);
  close(other_fd);
  fs::remove_all(other);
}

} // namespace
} // namespace morvane
