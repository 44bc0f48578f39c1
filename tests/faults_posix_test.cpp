// Whole runs under real faults: a full disk behind held output, unusual file creation masks,
// links, FIFOs and devices named like the report, a busy listing, interruptions by signal, and
// every scratch name taken.

#include "support/case_names.h"
#include "support/e2e.h"
#include "support/exec_tool_posix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::testing {
namespace {

using testing::PrintTo;

using Files = std::map<std::string, std::string>;

std::string unable_to_open(std::string_view name) {
  return banner() + "\nUnable to open " + std::string(name) + "\n\n";
}

// Numbers restarting as after an included file, so the listing is renumbered.
const std::string out_of_order_listing =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START"),
                listing_line(1, "INNER DW 0"), listing_line(2, "MOV AX,INNER")}) +
    summary_line();

const std::string labelled_listing =
    crlf_lines({listing_line(1, "START MOV AX,BX"), listing_line(2, "JMP START")}) + summary_line();
const std::string labelled_report = "START         Code defined in line 1 \r\n    2\r\n\r\n";
const std::string labelled_console = banner() + counting_line(1) + ordinary_tail;

mode_t mode_of(const std::string &path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode;
}

bool exists(const std::string &path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

// What an undisturbed run on `listing` (as FOO.LST) shows and leaves, for comparison.
struct Reference {
  RunResult run;
  Files files;
};

Reference reference_run(const std::string &listing) {
  TempDir dir;
  write_file(dir / "FOO.LST", listing);
  Reference reference{run_tool(dir.path, {"foo"}), {}};
  reference.files = files_in(dir.path);
  return reference;
}

// ---- Held output

// An LF-only listing: labels A at line 2 and B at line 1, then 1,600 lines of 18 blanks and "1",
// then `rest`.
std::string lf_listing(const std::string &rest) {
  std::string listing = listing_line(2, "A DW 0") + "\n" + listing_line(1, "B DW 0") + "\n";
  for (int k = 0; k < 1600; ++k)
    listing += std::string(18, ' ') + "1\n";
  return listing + rest;
}

// The renumbered lines of `lf_listing` before `rest`, as written to the scratch file.
std::string lf_listing_renumbered_head() {
  std::string text = listing_line(1, "A DW 0") + "\r\n" + listing_line(2, "B DW 0") + "\r\n";
  for (int k = 3; k <= 1602; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%4d", k);
    text += std::string(18, ' ') + number + "\r\n";
  }
  return text;
}

const std::string minus_one_e9_line = listing_line("-1E9", "NOP") + "\n";
const std::string lf_summary_line = "    0 Error(s) detected\n";
const std::string line_too_long = std::string(32751, 'x') + "\n";

struct HeldOutputCase {
  const char *what;
  std::string rest; // what follows the 1,600 lines
  long size_limit;  // 0: none
  int failure_number;
  int failure_position;
  std::string scratch; // what TEMP.TXT holds afterwards
};

class HeldOutput : public ::testing::TestWithParam<HeldOutputCase> {};

TEST_P(HeldOutput, FailureIsTheOneAnItemByItemWriterMeetsFirst) {
  const HeldOutputCase &held = GetParam();
  TempDir dir;
  const std::string listing = lf_listing(held.rest);
  write_file(dir / "FOO.LST", listing);
  const RunResult run = run_tool(dir.path, {"foo"}, held.size_limit);
  EXPECT_EQ(run.console, renumbering_console("FOO.LST", 2) + "\n" +
                             failure_line(held.failure_number, held.failure_position));
  EXPECT_EQ(run.exit_status, held.failure_number);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", listing}, {"TEMP.TXT", held.scratch}}));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HeldOutput,
    ::testing::Values(
        // 32,111 bytes; the renumbered lines before the -1E9 line do not fit in 32 KiB.
        HeldOutputCase{"overflow_behind_a_full_disk", minus_one_e9_line + lf_summary_line, 32768,
                       61, 326, lf_listing_renumbered_head().substr(0, 32768)},
        HeldOutputCase{"overflow_with_room", minus_one_e9_line + lf_summary_line, 0, 6, 201,
                       lf_listing_renumbered_head()},
        // Lines after the summary line are first read by the renumbering.
        HeldOutputCase{"long_line_behind_a_full_disk", lf_summary_line + line_too_long, 32768, 61,
                       326, lf_listing_renumbered_head().substr(0, 32768)},
        HeldOutputCase{"long_line_with_room", lf_summary_line + line_too_long, 0, 15, 354,
                       lf_listing_renumbered_head() + "    0 Error(s) detected\r\n"}),
    NameFromWhat());

TEST(HeldOutput, ExampleListingIs32111Bytes) {
  EXPECT_EQ(lf_listing(minus_one_e9_line + lf_summary_line).size(), 32111U);
}

// ---- File creation mask

RunResult run_with_umask(mode_t mask, const std::string &directory) {
  const mode_t before = umask(mask);
  RunResult run = run_tool(directory, {"foo"});
  umask(before);
  return run;
}

struct MaskCase {
  const char *what;
  mode_t mask;
};

class CreationMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CreationMask, RunsAsUnderTheUsualMaskTwiceOver) {
  // The second run finds the listing renumbered by the first.
  Reference expected = reference_run(out_of_order_listing);
  TempDir dir;
  write_file(dir / "FOO.LST", out_of_order_listing);
  write_file(dir / "FOO.REF", "old report");
  for (int run_number = 1; run_number <= 2; ++run_number) {
    const RunResult run = run_with_umask(GetParam().mask, dir.path);
    EXPECT_EQ(run.console, expected.run.console) << run_number;
    EXPECT_EQ(run.exit_status, 0) << run_number;
    EXPECT_EQ(files_in(dir.path), expected.files) << run_number;
    EXPECT_EQ(mode_of(dir / "FOO.REF") & 0600, 0600U) << run_number;
    EXPECT_EQ(mode_of(dir / "FOO.LST") & 07777, 0644U) << run_number;
    expected = reference_run(expected.files.at("FOO.LST"));
  }
}

TEST_P(CreationMask, OpenCheckLeavesNothingBehind) {
  const std::string listing = crlf_lines({listing_line(1, "; no label")}) + summary_line();
  TempDir dir;
  write_file(dir / "FOO.LST", listing);
  const RunResult run = run_with_umask(GetParam().mask, dir.path);
  EXPECT_EQ(run.console, banner() + counting_line(0) +
                             "\nFOO.LST contains no labels, cross reference not neccessary.\n\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", listing}}));
}

TEST_P(CreationMask, ScratchLeftByAFailureIsTheOwners) {
  const Reference reference = reference_run(out_of_order_listing);
  TempDir dir;
  write_file(dir / "FOO.LST", out_of_order_listing);
  chmod((dir / "FOO.LST").c_str(), 0444);
  const RunResult run = run_with_umask(GetParam().mask, dir.path);
  EXPECT_EQ(run.exit_status, 75);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", out_of_order_listing},
                                       {"TEMP.TXT", reference.files.at("FOO.LST")}}));
  EXPECT_EQ(mode_of(dir / "TEMP.TXT") & 0600, 0600U);
}

INSTANTIATE_TEST_SUITE_P(Faults, CreationMask,
                         ::testing::Values(MaskCase{"umask 0222", 0222},
                                           MaskCase{"umask 0777", 0777}),
                         NameFromWhat());

// ---- Entries named like the report

struct LinkCase {
  const char *what;
  const char *target_text; // nullptr: the link dangles
  mode_t target_mode;
};

class ReportNamedByALink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ReportNamedByALink, LinkGoesAndItsTargetIsUntouched) {
  const LinkCase &link = GetParam();
  TempDir dir;
  TempDir elsewhere;
  const std::string target = elsewhere / "target";
  if (link.target_text != nullptr) {
    write_file(target, link.target_text);
    chmod(target.c_str(), link.target_mode);
  }
  write_file(dir / "FOO.LST", labelled_listing);
  ASSERT_EQ(symlink(target.c_str(), (dir / "FOO.REF").c_str()), 0);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, labelled_console);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path),
            (Files{{"FOO.LST", labelled_listing}, {"FOO.REF", labelled_report}}));
  EXPECT_TRUE(S_ISREG(mode_of(dir / "FOO.REF")));
  if (link.target_text == nullptr) {
    EXPECT_FALSE(exists(target));
    return;
  }
  EXPECT_EQ(read_file(target), link.target_text);
  EXPECT_EQ(mode_of(target) & 07777, link.target_mode);
}

INSTANTIATE_TEST_SUITE_P(Faults, ReportNamedByALink,
                         ::testing::Values(LinkCase{"to_a_file", "not the tool's", 0644},
                                           LinkCase{"to_a_read_only_file", "not the tool's either",
                                                    0444},
                                           LinkCase{"dangling", nullptr, 0}),
                         NameFromWhat());

TEST(ReportNamedByALink, LinkToADeviceGoesAndTheDeviceStays) {
  TempDir dir;
  write_file(dir / "FOO.LST", labelled_listing);
  ASSERT_EQ(symlink("/dev/null", (dir / "FOO.REF").c_str()), 0);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, labelled_console);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path),
            (Files{{"FOO.LST", labelled_listing}, {"FOO.REF", labelled_report}}));
  EXPECT_TRUE(S_ISCHR(mode_of("/dev/null")));
}

// The report's name given to the listing itself, by a symbolic or a hard link: the open check
// removes that name and the listing loses nothing.
struct NamingCase {
  const char *what;
  bool symbolic;
};

class ReportNamingTheListing : public ::testing::TestWithParam<NamingCase> {};

TEST_P(ReportNamingTheListing, ListingIsKeptWhole) {
  const bool symbolic = GetParam().symbolic;
  TempDir dir;
  write_file(dir / "FOO.LST", labelled_listing);
  const std::string listing = dir / "FOO.LST";
  const std::string report = dir / "FOO.REF";
  ASSERT_EQ(symbolic ? symlink("FOO.LST", report.c_str()) : link(listing.c_str(), report.c_str()),
            0);
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, labelled_console);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(files_in(dir.path),
            (Files{{"FOO.LST", labelled_listing}, {"FOO.REF", labelled_report}}));
}

INSTANTIATE_TEST_SUITE_P(Faults, ReportNamingTheListing,
                         ::testing::Values(NamingCase{"hard link", false},
                                           NamingCase{"symbolic link", true}),
                         NameFromWhat());

// A run in `dir`, whose report name a FIFO or device of `file_type` has taken: "Unable to open"
// at once (an open that blocked would end by the run's alarm instead), the entry kept.
void expect_unable_to_open_and_kept(const TempDir &dir, mode_t file_type) {
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, unable_to_open("FOO.REF"));
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(mode_of(dir / "FOO.REF") & S_IFMT, file_type);
  EXPECT_EQ(read_file(dir / "FOO.LST"), labelled_listing);
}

TEST(OpenChecks, FifoNamedLikeTheReportIsUnableToOpenAtOnce) {
  TempDir dir;
  write_file(dir / "FOO.LST", labelled_listing);
  ASSERT_EQ(mkfifo((dir / "FOO.REF").c_str(), 0644), 0);
  expect_unable_to_open_and_kept(dir, S_IFIFO);
}

TEST(OpenChecks, DeviceNamedLikeTheReportIsUnableToOpen) {
  TempDir dir;
  write_file(dir / "FOO.LST", labelled_listing);
  // The null device, made afresh under the report's name.
  if (mknod((dir / "FOO.REF").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
    GTEST_SKIP() << "no device can be made here: " << std::strerror(errno);
  expect_unable_to_open_and_kept(dir, S_IFCHR);
}

// ---- Runs started here, for faults that need the tool's process itself

// How the test holds a started run at a moment of its own, so that nothing depends on how fast
// either process runs.
enum class Hold {
  none,
  // The console is a pipe of one page whose free room is given: the tool's console writes go
  // through until the next one would pass it, and that one waits until the test has read the
  // whole page (console_until).
  console,
  // The tool runs traced and stops at each of its system calls (run_until_traced); a host
  // whose tests cannot trace a process skips such a test (children_can_be_traced).
  system_calls,
};

// The tool started in `directory` on `argument`, stopped before it has run a single instruction of
// its own (before its preparation, even); its console goes to `console_fd`.
struct Started {
  pid_t pid = -1;
  int console_fd = -1;
  Hold hold = Hold::none;
  std::size_t filler = 0;        // bytes of the held console's pipe in front of the tool's own
  std::size_t unread_filler = 0; // of those, the bytes the test has not read yet
  std::string console;           // what the test has read of the tool's console so far
};

// What the child does before it becomes the tool.
enum class Preparation { none, listing_is_a_mount_point, hangup_ignored };

// In the child: the listing made a mount point of `source`, in a mount namespace of its own;
// false when this process may not.
bool mount_over_listing(const std::string &source) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(source.c_str(), "FOO.LST", nullptr, MS_BIND, nullptr) == 0;
}

constexpr int preparation_failed = 125;

// Shrinks the console pipe to one page and fills it up to `room` free bytes; the bytes written,
// or -1 when the pipe cannot be shrunk.
long fill_console_pipe(int write_end, std::size_t room) {
  const int page = fcntl(write_end, F_SETPIPE_SZ, 1);
  if (page <= 0 || static_cast<std::size_t>(page) <= room)
    return -1;
  const std::string filler(static_cast<std::size_t>(page) - room, '.');
  return write(write_end, filler.data(), filler.size()) == static_cast<ssize_t>(filler.size())
             ? static_cast<long>(filler.size())
             : -1;
}

struct StartOptions {
  Preparation preparation = Preparation::none;
  Hold hold = Hold::none;
  std::size_t console_room = 0; // for Hold::console
  std::string mount_source = {};
  std::string argument = "foo";
};

Started start_tool(const std::string &directory, const StartOptions &options) {
  int out[2];
  if (pipe(out) != 0)
    return {};
  Started started;
  started.hold = options.hold;
  if (options.hold == Hold::console) {
    const long filler = fill_console_pipe(out[1], options.console_room);
    if (filler < 0)
      return {};
    started.filler = static_cast<std::size_t>(filler);
    started.unread_filler = started.filler;
  }
  const pid_t child = fork();
  if (child < 0)
    return {};
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    if (options.hold == Hold::system_calls && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
      _exit(preparation_failed);
    raise(SIGSTOP);
    if (chdir(directory.c_str()) != 0)
      _exit(preparation_failed);
    if (options.preparation == Preparation::listing_is_a_mount_point &&
        !mount_over_listing(options.mount_source))
      _exit(preparation_failed);
    if (options.preparation == Preparation::hangup_ignored)
      std::signal(SIGHUP, SIG_IGN);
    exec_tool(options.argument);
  }
  close(out[1]);
  int status = 0;
  waitpid(child, &status, WUNTRACED);
  started.pid = child;
  started.console_fd = out[0];
  if (options.hold == Hold::system_calls)
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  return started;
}

Started start_tool(const std::string &directory, Preparation preparation,
                   const std::string &mount_source = {}) {
  return start_tool(directory, StartOptions{preparation, Hold::none, 0, mount_source});
}

// True while the started run has not ended; it is left to be waited for.
bool still_running(const Started &started) {
  siginfo_t info{};
  return waitid(P_PID, static_cast<id_t>(started.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

// Lets a run held by its console go on until it has written `text`, the console_room bytes of
// its start; it can write no more until the test reads on. The pipe is watched, not read, until
// it holds all of `text`: a pipe read empty would give the tool a fresh page. Then every byte but
// the last is read, to check them.
bool console_until(Started &started, const std::string &text) {
  kill(started.pid, SIGCONT);
  const std::size_t full = started.filler + text.size();
  for (int held = 0; static_cast<std::size_t>(held) < full;) {
    if (ioctl(started.console_fd, FIONREAD, &held) != 0 || !still_running(started))
      return false;
    sched_yield();
  }
  std::string bytes(full - 1, '\0');
  for (std::size_t got = 0; got < bytes.size();) {
    const ssize_t part = read(started.console_fd, bytes.data() + got, bytes.size() - got);
    if (part <= 0)
      return false;
    got += static_cast<std::size_t>(part);
  }
  started.console = bytes.substr(started.filler);
  started.unread_filler = 0;
  return started.console == text.substr(0, text.size() - 1);
}

// The console of a started run and its raw wait status, once it has ended.
struct Finished {
  std::string console;
  int wait_status = 0;
};

Finished finish(Started started) {
  if (started.hold == Hold::system_calls)
    ptrace(PTRACE_DETACH, started.pid, nullptr, nullptr);
  kill(started.pid, SIGCONT);
  Finished finished{started.console, 0};
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = read(started.console_fd, buffer, sizeof buffer)) > 0)
    bytes.append(buffer, static_cast<std::size_t>(got));
  close(started.console_fd);
  finished.console += bytes.substr(std::min(started.unread_filler, bytes.size()));
  waitpid(started.pid, &finished.wait_status, 0);
  return finished;
}

TEST(BusyListing, ListingThatIsAMountPointFails70AndStaysWhole) {
  const Reference reference = reference_run(out_of_order_listing);
  TempDir dir;
  TempDir elsewhere;
  write_file(dir / "FOO.LST", out_of_order_listing);
  write_file(elsewhere / "FOO.LST", out_of_order_listing);
  const Finished run =
      finish(start_tool(dir.path, Preparation::listing_is_a_mount_point, elsewhere / "FOO.LST"));
  if (WIFEXITED(run.wait_status) && WEXITSTATUS(run.wait_status) == preparation_failed)
    GTEST_SKIP() << "no mount namespace of its own for this process";
  EXPECT_EQ(run.console, renumbering_console("FOO.LST", 2) + "\n" + failure_line(70, 425));
  ASSERT_TRUE(WIFEXITED(run.wait_status));
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 70);
  EXPECT_EQ(read_file(elsewhere / "FOO.LST"), out_of_order_listing);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", out_of_order_listing},
                                       {"TEMP.TXT", reference.files.at("FOO.LST")}}));
}

// ---- Interrupted runs

// About 31 MB: START on line 2, a mention of it on line 1, then 30,000 long numbered lines.
std::string large_listing() {
  std::vector<std::string> lines = {listing_line(2, "START NOP"), listing_line(1, "JMP START")};
  const std::string comment = "MOV AX,BX ; " + std::string(1000, 'x');
  for (int k = 3; k < 30003; ++k)
    lines.push_back(listing_line(k % 9999 + 1, comment));
  return crlf_lines(lines) + summary_line();
}

// A moment of a run, told by the file it watches (the scratch file or the report) or by the
// console it has written: the run is held there, and whatever is done to it then (a signal sent)
// waits for it.
enum class Moment {
  scratch_made,
  scratch_a_third,
  scratch_two_thirds,
  listing_replaced, // "Reading label definitions" is written: the scratch file is gone
};

struct InterruptCase {
  const char *what;
  int signal_number;
  Moment moment;
  bool foreign_scratch; // a TEMP.TXT that is not this run's is there before it
  Preparation preparation;
};

off_t size_of(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// True once the stopped run has reached `moment` of the scratch file `watched`.
bool has_reached(Moment moment, const std::string &watched, off_t listing_size) {
  const off_t size = size_of(watched);
  switch (moment) {
  case Moment::scratch_made:
    return size >= 0;
  case Moment::scratch_a_third:
    return size >= listing_size / 3;
  case Moment::scratch_two_thirds:
    return size >= listing_size / 3 * 2;
  case Moment::listing_replaced:
    return false;
  }
  return false;
}

// Lets the traced run go on from one system call to the next until it reaches `moment`,
// leaving it stopped there; false when it ended first. Signals it receives on the way are passed
// on, but for the stop it started with and the trap of its exec.
bool run_until_traced(const Started &started, Moment moment, const std::string &watched,
                      off_t listing_size) {
  int passed_on = 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, started.pid, nullptr, passed_on) != 0)
      return false;
    int status = 0;
    waitpid(started.pid, &status, 0);
    if (!WIFSTOPPED(status))
      return false;
    const int stop = WSTOPSIG(status);
    passed_on = stop == (SIGTRAP | 0x80) || stop == SIGTRAP || stop == SIGSTOP ? 0 : stop;
    if (stop == (SIGTRAP | 0x80) && has_reached(moment, watched, listing_size))
      return true;
  }
}

// The whole console of an undisturbed run on `large_listing`, up to "Reading label definitions".
std::string console_to_the_definitions() {
  return renumbering_console("FOO.LST", 1) + "Reading label definitions\n";
}

// True when this process may trace a child of its own (qemu-user offers no ptrace).
bool children_can_be_traced() {
  static const bool can = [] {
    const pid_t child = fork();
    if (child == 0)
      _exit(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return can;
}

#define MORVANE_SKIP_UNTRACEABLE()                                                                 \
  if (!children_can_be_traced())                                                                   \
  GTEST_SKIP() << "this host cannot trace the tool's system calls (qemu-user has no ptrace)"

class InterruptedRun : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(InterruptedRun, RemovesItsScratchAndEndsByTheSignal) {
  const InterruptCase &interrupt = GetParam();
  const bool by_console = interrupt.moment == Moment::listing_replaced;
  if (!by_console)
    MORVANE_SKIP_UNTRACEABLE();
  const std::string listing = large_listing();
  const std::string renumbered = reference_run(listing).files.at("FOO.LST");
  TempDir dir;
  write_file(dir / "FOO.LST", listing);
  if (interrupt.foreign_scratch)
    write_file(dir / "TEMP.TXT", "not this run's");
  const std::string scratch = dir / (interrupt.foreign_scratch ? "TEMP1.TXT" : "TEMP.TXT");

  const std::string held_console = console_to_the_definitions();
  Started started = start_tool(
      dir.path, StartOptions{interrupt.preparation, by_console ? Hold::console : Hold::system_calls,
                             held_console.size()});
  ASSERT_GT(started.pid, 0);
  const bool reached = by_console ? console_until(started, held_console)
                                  : run_until_traced(started, interrupt.moment, scratch,
                                                     static_cast<off_t>(listing.size()));
  kill(started.pid, interrupt.signal_number);
  const Finished run = finish(started);
  ASSERT_TRUE(reached) << "the run ended before the moment came: " << run.console;

  if (interrupt.preparation == Preparation::hangup_ignored) {
    ASSERT_TRUE(WIFEXITED(run.wait_status));
    EXPECT_EQ(WEXITSTATUS(run.wait_status), 0);
  } else {
    ASSERT_TRUE(WIFSIGNALED(run.wait_status)) << run.console;
    EXPECT_EQ(WTERMSIG(run.wait_status), interrupt.signal_number);
  }
  const bool replaced = interrupt.moment == Moment::listing_replaced ||
                        interrupt.preparation == Preparation::hangup_ignored;
  EXPECT_TRUE(read_file(dir / "FOO.LST") == (replaced ? renumbered : listing));
  Files files = files_in(dir.path);
  files.erase("FOO.LST");
  files.erase("FOO.REF"); // a report begun stays, as after any failure
  if (interrupt.foreign_scratch)
    EXPECT_EQ(files, (Files{{"TEMP.TXT", "not this run's"}}));
  else
    EXPECT_TRUE(files.empty()) << files.begin()->first;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InterruptedRun,
    ::testing::Values(InterruptCase{"term_once_the_scratch_is_made", SIGTERM, Moment::scratch_made,
                                    false, Preparation::none},
                      InterruptCase{"term_a_third_through", SIGTERM, Moment::scratch_a_third, false,
                                    Preparation::none},
                      InterruptCase{"term_two_thirds_through", SIGTERM, Moment::scratch_two_thirds,
                                    false, Preparation::none},
                      InterruptCase{"term_after_the_listing_is_replaced", SIGTERM,
                                    Moment::listing_replaced, false, Preparation::none},
                      InterruptCase{"term_keeps_a_scratch_not_its_own", SIGTERM,
                                    Moment::scratch_a_third, true, Preparation::none},
                      InterruptCase{"int_a_third_through", SIGINT, Moment::scratch_a_third, false,
                                    Preparation::none},
                      InterruptCase{"hup_a_third_through", SIGHUP, Moment::scratch_a_third, false,
                                    Preparation::none},
                      InterruptCase{"hup_ignored_from_the_start_stays_ignored", SIGHUP,
                                    Moment::scratch_a_third, false, Preparation::hangup_ignored}),
    NameFromWhat());

TEST(InterruptedRun, OnAnotherFileSystemRemovesBothScratchFiles) {
  MORVANE_SKIP_UNTRACEABLE();
  const std::string listing = large_listing();
  TempDir dir;
  TempDir there("/dev/shm");
  struct stat here_status {};
  struct stat there_status {};
  stat(dir.path.c_str(), &here_status);
  stat(there.path.c_str(), &there_status);
  if (here_status.st_dev == there_status.st_dev)
    GTEST_SKIP() << "/dev/shm is on the file system of " << dir.path;
  write_file(there / "FOO.LST", listing);
  Started started = start_tool(
      dir.path, StartOptions{Preparation::none, Hold::system_calls, 0, {}, there / "foo"});
  ASSERT_GT(started.pid, 0);
  // The text is being copied beside the listing: both scratch files are there.
  const bool reached = run_until_traced(started, Moment::scratch_made, there / "TEMP.TXT",
                                        static_cast<off_t>(listing.size()));
  const bool first_there = exists(dir / "TEMP.TXT");
  kill(started.pid, SIGTERM);
  const Finished run = finish(started);
  ASSERT_TRUE(reached) << "the run ended before the moment came";
  EXPECT_TRUE(first_there);
  ASSERT_TRUE(WIFSIGNALED(run.wait_status));
  EXPECT_EQ(WTERMSIG(run.wait_status), SIGTERM);
  EXPECT_TRUE(read_file(there / "FOO.LST") == listing);
  EXPECT_EQ(files_in(there.path).size(), 1U);
  EXPECT_TRUE(files_in(dir.path).empty());
}

TEST(ReportNamedByALink, LinkPlantedAfterTheOpenCheckIsNotWrittenThrough) {
  const std::string listing = large_listing();
  TempDir dir;
  TempDir elsewhere;
  write_file(dir / "FOO.LST", listing);
  write_file(dir / "FOO.REF", "old report");
  write_file(elsewhere / "target", "not the tool's");
  // "Counting labels" follows the open check, which removed the old report; the new one is
  // made after "Reading label references".
  const std::string held_console = banner() + "Counting labels";
  Started started =
      start_tool(dir.path, StartOptions{Preparation::none, Hold::console, held_console.size()});
  ASSERT_GT(started.pid, 0);
  const bool reached = console_until(started, held_console);
  const int planted =
      reached ? symlink((elsewhere / "target").c_str(), (dir / "FOO.REF").c_str()) : 0;
  const int planting_error = errno;
  const Finished run = finish(started);
  ASSERT_TRUE(reached) << "the run ended before the moment came: " << run.console;
  ASSERT_EQ(planted, 0) << std::strerror(planting_error);
  EXPECT_TRUE(run.console.ends_with(ordinary_tail + "\n" + failure_line(75, 319))) << run.console;
  ASSERT_TRUE(WIFEXITED(run.wait_status));
  EXPECT_EQ(WEXITSTATUS(run.wait_status), 75);
  EXPECT_EQ(read_file(elsewhere / "target"), "not the tool's");
  EXPECT_TRUE(S_ISLNK(mode_of(dir / "FOO.REF")));
}

// ---- Scratch names

TEST(ScratchNames, EveryNameUpToTemp9999TakenGivesTemp10000AndTouchesNone) {
  const Reference reference = reference_run(out_of_order_listing);
  TempDir dir;
  write_file(dir / "FOO.LST", out_of_order_listing);
  Files expected = reference.files;
  for (int number = 0; number <= 9999; ++number) {
    const std::string name = number == 0 ? "TEMP.TXT" : "TEMP" + std::to_string(number) + ".TXT";
    write_file(dir / name, "taken " + std::to_string(number));
    expected[name] = "taken " + std::to_string(number);
  }
  const RunResult run = run_tool(dir.path, {"foo"});
  EXPECT_EQ(run.console, reference.run.console);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(files_in(dir.path) == expected);
  EXPECT_FALSE(exists(dir / "TEMP10000.TXT"));
}

} // namespace
} // namespace morvane::testing
