// Whole runs whose renumbering is raced by another program: the scratch file's name taken by a
// link or a FIFO, the listing saved anew between its read and its replacement. Each run is traced
// system call by system call, so that the other program acts at an exact step of the run. And
// runs by users other than the listing's owner, whose renumbered listing hands no one new rights.

#include "support/case_names.h"
#include "support/e2e.h"
#include "support/exec_tool_posix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <optional>
#include <set>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::testing {
namespace {

using testing::PrintTo;

using Files = std::map<std::string, std::string>;

// Numbers restarting as after an included file, so the listing is renumbered.
const std::string out_of_order_listing =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START"),
                listing_line(1, "INNER DW 0"), listing_line(2, "MOV AX,INNER")}) +
    summary_line();
const std::string renumbered_listing =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START"),
                listing_line(3, "INNER DW 0"), listing_line(4, "MOV AX,INNER")}) +
    summary_line();

constexpr int preparation_failed = 125;

struct stat status_of(const std::string &path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status;
}

off_t size_of(const std::string &path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

// Who a child runs the tool as; nothing for this process's own user.
struct Account {
  uid_t uid;
  gid_t gid;
  std::vector<gid_t> groups;
};

// In a forked child: becomes `directory`'s process of the tool on `argument`, as `account`, its
// console on `console_fd`; traced from its first instruction when `traced`. Never returns.
[[noreturn]] void become_tool(const std::string &directory, const std::string &argument,
                              int console_fd, const std::optional<Account> &account, bool traced) {
  dup2(console_fd, STDOUT_FILENO);
  close(console_fd);
  if (chdir(directory.c_str()) != 0)
    _exit(preparation_failed);
  if (account && (setgroups(account->groups.size(), account->groups.data()) != 0 ||
                  setgid(account->gid) != 0 || setuid(account->uid) != 0))
    _exit(preparation_failed);
  if (traced && ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
    _exit(preparation_failed);
  exec_tool(argument);
}

// A run of the tool in a child process: its console pipe, and how it ended once it has.
struct Child {
  pid_t pid = -1;
  int console_fd = -1;
  int pending_signal = 0; // a signal the tracer holds back, to be delivered when it goes on
  bool ended = false;
  int wait_status = 0;
};

Child start_child(const std::string &directory, const std::string &argument,
                  const std::optional<Account> &account, bool traced) {
  int out[2];
  if (pipe(out) != 0)
    return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(out[0]);
    become_tool(directory, argument, out[1], account, traced);
  }
  close(out[1]);
  Child child{pid, out[0]};
  if (!traced)
    return child;
  // Stopped at its exec, or ended because it could not be traced.
  waitpid(pid, &child.wait_status, 0);
  if (!WIFSTOPPED(child.wait_status)) {
    child.ended = true;
    return child;
  }
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  return child;
}

// Lets the traced run go on to its next stop at a system call, entering or leaving it; false
// once it has ended.
bool next_system_call(Child &child) {
  while (!child.ended) {
    ptrace(PTRACE_SYSCALL, child.pid, nullptr, child.pending_signal);
    child.pending_signal = 0;
    waitpid(child.pid, &child.wait_status, 0);
    if (WIFEXITED(child.wait_status) || WIFSIGNALED(child.wait_status)) {
      child.ended = true;
      break;
    }
    const int signal_number = WSTOPSIG(child.wait_status);
    if (signal_number == (SIGTRAP | 0x80))
      return true;
    child.pending_signal = signal_number;
  }
  return false;
}

// Lets the run go on untraced to its end; its console.
std::string finish(Child &child) {
  // A run that is not traced refuses the detach, and simply goes on.
  if (!child.ended)
    ptrace(PTRACE_DETACH, child.pid, nullptr, child.pending_signal);
  std::string console;
  char buffer[4096];
  ssize_t got;
  while ((got = read(child.console_fd, buffer, sizeof buffer)) > 0)
    console.append(buffer, static_cast<std::size_t>(got));
  close(child.console_fd);
  if (!child.ended)
    waitpid(child.pid, &child.wait_status, 0);
  child.ended = true;
  return console;
}

// Goes on to the first stop at which the scratch file `scratch` holds the whole renumbered text:
// every line has been read and written, and the replacement is next. False when the run ended
// first.
bool run_until_scratch_is_whole(Child &child, const std::string &scratch) {
  const auto whole = static_cast<off_t>(renumbered_listing.size());
  while (next_system_call(child))
    if (size_of(scratch) == whole)
      return true;
  return false;
}

// Goes on `steps` stops further; false when this step is the last one worth trying: the run
// has ended, or the scratch file `scratch` has gone (put in place or deleted), so that the
// replacement is over.
bool go_on_steps(Child &child, const std::string &scratch, int steps) {
  bool went_on = true;
  for (int k = 0; k < steps && went_on; ++k)
    went_on = next_system_call(child);
  return went_on && size_of(scratch) >= 0;
}

// Why this process cannot trace a run, "" when it can: tried on a run of its own.
std::string why_no_tracing() {
  static const std::string why = [] {
    TempDir dir;
    Child child = start_child(dir.path, "foo", std::nullopt, true);
    finish(child);
    const bool refused =
        WIFEXITED(child.wait_status) && WEXITSTATUS(child.wait_status) == preparation_failed;
    return refused ? std::string("this process may not trace another (an emulator, a sandbox)")
                   : std::string();
  }();
  return why;
}

#define SKIP_WITHOUT_TRACING()                                                                     \
  if (const std::string why = why_no_tracing(); !why.empty())                                      \
  GTEST_SKIP() << why

// Runs `words` and waits for it: true when it ended with status 0.
bool command_succeeds(const std::vector<std::string> &words) {
  std::vector<char *> argv;
  for (const std::string &word : words)
    argv.push_back(const_cast<char *>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A FUSE folder over a fresh directory, made by bindfs from Debian's packages: a file system
// that refuses to exchange two names (and to rename without replacing), as FUSE file systems
// commonly do. Unmounted when the value goes away; `why_not` tells why none could be mounted.
struct FuseFolder {
  TempDir under;
  TempDir path;
  std::string why_not;
  FuseFolder() {
    // bindfs returns once the folder is mounted, and serves it from a process of its own.
    if (!command_succeeds({"bindfs", "--no-allow-other", under.path, path.path}))
      why_not = "bindfs cannot mount a FUSE folder here (no bindfs, no /dev/fuse, or no right)";
    else if (status_of(path.path).st_dev == status_of(under.path).st_dev)
      why_not = "the FUSE folder did not show as a file system of its own";
  }
  ~FuseFolder() {
    if (why_not.empty())
      static_cast<void>(command_succeeds({"fusermount", "-u", "-z", path.path}));
  }
  FuseFolder(const FuseFolder &) = delete;
  FuseFolder &operator=(const FuseFolder &) = delete;
};

// Where a race's run and its listing are made: in the temporary files' own file system, or in
// the FUSE folder `fuse`, whose file system cannot exchange names.
std::string race_parent(const std::optional<FuseFolder> &fuse) {
  return fuse ? fuse->path.path : temp_root();
}

#define SKIP_WITHOUT_FUSE(fuse)                                                                    \
  if ((fuse) && !(fuse)->why_not.empty())                                                          \
  GTEST_SKIP() << (fuse)->why_not

// ---- The scratch file's name taken

enum class Planted { symbolic_link, fifo };

struct RaceCase {
  const char *what;
  Planted planted;
  bool listing_elsewhere; // on another file system, so that the text is copied there
  bool on_fuse;           // the run's directory and the listing in a FUSE folder
};

// What another program puts at the scratch file's name, by a rename over it as one step.
void plant(Planted planted, const std::string &scratch, const std::string &victim) {
  const std::string made = scratch + ".planted";
  if (planted == Planted::symbolic_link)
    ASSERT_EQ(symlink(victim.c_str(), made.c_str()), 0);
  else
    ASSERT_EQ(mkfifo(made.c_str(), 0666), 0);
  ASSERT_EQ(rename(made.c_str(), scratch.c_str()), 0);
}

class ScratchNameTaken : public ::testing::TestWithParam<RaceCase> {};

// At every step from the moment the scratch file holds the whole text until it has gone, and
// once after, the scratch's name is taken by a link to a file the run must never touch, or by a
// FIFO.
TEST_P(ScratchNameTaken, AtAnyStepChangesNoFileButTheToolsOwnAndHangsNothing) {
  SKIP_WITHOUT_TRACING();
  const RaceCase &race = GetParam();
  if (race.listing_elsewhere && other_file_system_root().empty())
    GTEST_SKIP() << "no second file system on this machine";
  std::optional<FuseFolder> fuse;
  if (race.on_fuse)
    fuse.emplace();
  SKIP_WITHOUT_FUSE(fuse);
  bool refused = false;
  bool replaced = false;
  int step = 0;
  for (bool run_went_on = true; run_went_on; ++step) {
    const TempDir dir(race_parent(fuse));
    TempDir elsewhere;
    std::optional<TempDir> other;
    if (race.listing_elsewhere)
      other.emplace(other_file_system_root());
    const std::string listing = race.listing_elsewhere ? *other / "FOO.LST" : dir / "FOO.LST";
    write_file(listing, out_of_order_listing);
    const std::string victim = elsewhere / "secret";
    write_file(victim, "secret");
    chmod(victim.c_str(), 0600);

    Child child = start_child(dir.path, listing.substr(0, listing.size() - 4), std::nullopt, true);
    ASSERT_TRUE(run_until_scratch_is_whole(child, dir / "TEMP.TXT"));
    run_went_on = go_on_steps(child, dir / "TEMP.TXT", step);
    plant(race.planted, dir / "TEMP.TXT", victim);
    const std::string console = finish(child);

    ASSERT_TRUE(WIFEXITED(child.wait_status)) << "step " << step << ": " << console;
    const int exit_status = WEXITSTATUS(child.wait_status);
    EXPECT_TRUE(exit_status == 0 || exit_status == 70) << "step " << step << ": " << console;
    EXPECT_EQ(read_file(victim), "secret") << "step " << step;
    EXPECT_EQ(status_of(victim).st_mode & 07777, 0600U) << "step " << step;
    EXPECT_TRUE(S_ISREG(status_of(listing).st_mode)) << "step " << step;
    const std::string text = read_file(listing);
    EXPECT_TRUE(text == out_of_order_listing || text == renumbered_listing) << "step " << step;
    refused = refused || text == out_of_order_listing;
    replaced = replaced || text == renumbered_listing;
  }
  // The steps ran from before the replacement to after it. Across file systems the text is
  // copied from the open scratch file, so that no entry at its name keeps the listing from
  // being replaced.
  EXPECT_TRUE(refused || race.listing_elsewhere);
  EXPECT_TRUE(replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Races, ScratchNameTaken,
    ::testing::Values(
        RaceCase{"by a symbolic link", Planted::symbolic_link, false, false},
        RaceCase{"by a fifo", Planted::fifo, false, false},
        RaceCase{"by a symbolic link, the listing elsewhere", Planted::symbolic_link, true, false},
        RaceCase{"by a fifo, the listing elsewhere", Planted::fifo, true, false},
        RaceCase{"by a symbolic link, on a FUSE folder", Planted::symbolic_link, false, true},
        RaceCase{"by a fifo, on a FUSE folder", Planted::fifo, false, true}),
    NameFromWhat());

// ---- The listing saved anew

struct SaveCase {
  const char *what;
  void (*save)(const std::string &listing);
  std::string saved; // the listing as the other program leaves it
};

const std::string edited_listing =
    crlf_lines({listing_line(1, "START NOP"), listing_line(2, "JMP START")}) + summary_line();

// As an editor saves: a new file written beside it takes the name.
void save_by_rename(const std::string &listing) {
  write_file(listing + ".new", edited_listing);
  ASSERT_EQ(rename((listing + ".new").c_str(), listing.c_str()), 0);
}

void append_in_place(const std::string &listing) {
  const int fd = open(listing.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\r\n", 2), 2);
  close(fd);
}

// The same bytes written again in place, a second later as the file's time tells.
void rewrite_in_place(const std::string &listing) {
  struct stat status = status_of(listing);
  write_file(listing, out_of_order_listing);
  const timespec times[2] = {status.st_atim, {status.st_mtim.tv_sec + 1, status.st_mtim.tv_nsec}};
  ASSERT_EQ(utimensat(AT_FDCWD, listing.c_str(), times, 0), 0);
}

class ListingSavedMeanwhile : public ::testing::TestWithParam<SaveCase> {};

TEST_P(ListingSavedMeanwhile, IsLeftAsSavedAndTheScratchKeepsTheRenumberedText) {
  SKIP_WITHOUT_TRACING();
  const SaveCase &save = GetParam();
  TempDir dir;
  write_file(dir / "FOO.LST", out_of_order_listing);
  Child child = start_child(dir.path, "foo", std::nullopt, true);
  ASSERT_TRUE(run_until_scratch_is_whole(child, dir / "TEMP.TXT"));
  save.save(dir / "FOO.LST");
  const std::string console = finish(child);
  EXPECT_EQ(console, renumbering_console("FOO.LST", 2) + "\n" + failure_line(9, 426));
  ASSERT_TRUE(WIFEXITED(child.wait_status));
  EXPECT_EQ(WEXITSTATUS(child.wait_status), 9);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", save.saved}, {"TEMP.TXT", renumbered_listing}}));
}

INSTANTIATE_TEST_SUITE_P(
    Races, ListingSavedMeanwhile,
    ::testing::Values(SaveCase{"by an editor's rename", save_by_rename, edited_listing},
                      SaveCase{"grown in place", append_in_place, out_of_order_listing + "\r\n"},
                      SaveCase{"rewritten in place", rewrite_in_place, out_of_order_listing}),
    NameFromWhat());

// Goes on from the moment the scratch file holds the whole text to the first stop at which it
// has gone, put in place of the listing. False when the run ended first.
bool run_until_listing_is_replaced(Child &child, const std::string &scratch) {
  if (!run_until_scratch_is_whole(child, scratch))
    return false;
  while (next_system_call(child))
    if (size_of(scratch) < 0)
      return true;
  return false;
}

TEST(ListingReplaced, SavedAnewIsNotReadByTheLaterPasses) {
  SKIP_WITHOUT_TRACING();
  TempDir dir;
  write_file(dir / "FOO.LST", out_of_order_listing);
  Child child = start_child(dir.path, "foo", std::nullopt, true);
  ASSERT_TRUE(run_until_listing_is_replaced(child, dir / "TEMP.TXT"));
  save_by_rename(dir / "FOO.LST");
  const std::string console = finish(child);
  EXPECT_EQ(console, renumbering_console("FOO.LST", 2) + "Reading label definitions\n\n" +
                         failure_line(9, 503));
  ASSERT_TRUE(WIFEXITED(child.wait_status));
  EXPECT_EQ(WEXITSTATUS(child.wait_status), 9);
  EXPECT_EQ(files_in(dir.path), (Files{{"FOO.LST", edited_listing}}));
}

// ---- A save at any step of the replace

struct SaveStepCase {
  const char *what;
  bool on_fuse; // the run's directory and the listing in a FUSE folder
};

void PrintTo(const SaveStepCase &c, std::ostream *out) {
  *out << c.what;
}

class ListingSavedAtAnyStep : public ::testing::TestWithParam<SaveStepCase> {};

// At every step from the moment the scratch file holds the whole text until it has gone, and
// once after, an editor saves the listing by its own rename. Whatever the step, the save is the
// listing afterwards and the run ends with failure 9: before the replace is done TEMP.TXT keeps
// the renumbered text, after it the passes find another file than the one put in place.
TEST_P(ListingSavedAtAnyStep, IsTheListingAfterwards) {
  SKIP_WITHOUT_TRACING();
  std::optional<FuseFolder> fuse;
  if (GetParam().on_fuse)
    fuse.emplace();
  SKIP_WITHOUT_FUSE(fuse);
  bool kept_scratch = false;
  bool after_replace = false;
  int step = 0;
  for (bool run_went_on = true; run_went_on; ++step) {
    const TempDir dir(race_parent(fuse));
    write_file(dir / "FOO.LST", out_of_order_listing);
    Child child = start_child(dir.path, "foo", std::nullopt, true);
    ASSERT_TRUE(run_until_scratch_is_whole(child, dir / "TEMP.TXT"));
    run_went_on = go_on_steps(child, dir / "TEMP.TXT", step);
    save_by_rename(dir / "FOO.LST");
    const std::string console = finish(child);

    ASSERT_TRUE(WIFEXITED(child.wait_status)) << "step " << step << ": " << console;
    EXPECT_EQ(WEXITSTATUS(child.wait_status), 9) << "step " << step << ": " << console;
    Files files = files_in(dir.path);
    EXPECT_EQ(files["FOO.LST"], edited_listing) << "step " << step << ": " << console;
    files.erase("FOO.LST");
    const bool kept = files == Files{{"TEMP.TXT", renumbered_listing}};
    EXPECT_TRUE(kept || files.empty()) << "step " << step << ": " << console;
    kept_scratch = kept_scratch || kept;
    after_replace = after_replace || files.empty();
  }
  // The steps ran from before the replacement to after it.
  EXPECT_TRUE(kept_scratch);
  EXPECT_TRUE(after_replace);
}

INSTANTIATE_TEST_SUITE_P(Races, ListingSavedAtAnyStep,
                         ::testing::Values(SaveStepCase{"names exchanged", false},
                                           SaveStepCase{"on a FUSE folder", true}),
                         NameFromWhat());

// ---- Owners

constexpr uid_t nobody = 65534;
constexpr uid_t another_user = 65533;
constexpr gid_t users_group = 100;

struct OwnerCase {
  const char *what;
  std::optional<Account> runner; // nothing: this process, the super-user
  uid_t listing_owner;
  gid_t listing_group;
  mode_t listing_mode;
  uid_t owner_after;
  gid_t group_after;
  mode_t mode_after;
};

class RenumberedListingOwner : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(RenumberedListingOwner, KeepsTheListingsOwnerOrLosesTheSetIdBits) {
  const OwnerCase &owner = GetParam();
  if (geteuid() != 0)
    GTEST_SKIP() << "only the super-user may give a listing to another user";
  TempDir dir;
  // The runner makes its scratch file and report in the directory.
  chmod(dir.path.c_str(), 0777);
  const std::string listing = dir / "FOO.LST";
  write_file(listing, out_of_order_listing);
  ASSERT_EQ(chown(listing.c_str(), owner.listing_owner, owner.listing_group), 0);
  ASSERT_EQ(chmod(listing.c_str(), owner.listing_mode), 0);
  Child child = start_child(dir.path, "foo", owner.runner, false);
  const std::string console = finish(child);
  if (WIFEXITED(child.wait_status) && WEXITSTATUS(child.wait_status) == 127)
    GTEST_SKIP() << "the tool cannot be started as user " << owner.runner->uid
                 << " from where it was built";
  ASSERT_TRUE(WIFEXITED(child.wait_status)) << console;
  EXPECT_EQ(WEXITSTATUS(child.wait_status), 0) << console;
  EXPECT_EQ(read_file(listing), renumbered_listing);
  const struct stat after = status_of(listing);
  EXPECT_EQ(after.st_uid, owner.owner_after);
  EXPECT_EQ(after.st_gid, owner.group_after);
  EXPECT_EQ(after.st_mode & 07777, owner.mode_after);
}

INSTANTIATE_TEST_SUITE_P(
    Owners, RenumberedListingOwner,
    ::testing::Values(OwnerCase{"another user's by the super-user", std::nullopt, nobody, nobody,
                                06755, nobody, nobody, 06755},
                      OwnerCase{"the super-user's own", std::nullopt, 0, 0, 07755, 0, 0, 07755},
                      OwnerCase{"a user's own", Account{nobody, nobody, {}}, nobody, nobody, 06755,
                                nobody, nobody, 06755},
                      OwnerCase{"another user's by a user", Account{nobody, nobody, {}},
                                another_user, another_user, 06755, nobody, nobody, 0755},
                      OwnerCase{"another user's in a group the user shares",
                                Account{nobody, nobody, {users_group}}, another_user, users_group,
                                06775, nobody, users_group, 0775}),
    NameFromWhat());

} // namespace
} // namespace morvane::testing
