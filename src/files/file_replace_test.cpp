#include "files/file_replace.h"

#include "driver/run_state.h"
#include "files/host_files.h"
#include "files/line_files.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "support/file_size_limit.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using testing::failure_raised_by;
using testing::names_in;
using testing::PrintTo;
using testing::read_file;
using testing::write_file;

unsigned permissions_of(const fs::path &path) {
  return static_cast<unsigned>(fs::status(path).permissions() & fs::perms::mask);
}

bool has_mode_bits() {
  return testing::missing_facility(testing::Facility::mode_bits).empty();
}

// Every test works in a fresh directory, which is the working directory of its paths.
class FileReplaceTest : public ::testing::Test {
protected:
  void TearDown() override { reset_run_state(); }

  // Writes `text` through a scratch file made in `in`; the scratch file, detached and still
  // open, as the renumbering leaves it for the replace.
  static NewFile write_scratch(std::string_view in, const std::string &text) {
    NewFile scratch{HostFile{}, open_scratch_output(in, 2)};
    write_item(2, text);
    scratch.file = detach_output(2);
    return scratch;
  }

  // What the renumbering knows of `path` when it reads it; nothing for a file it cannot open.
  static HostStatus as_read(std::string_view path) {
    HostStatus status;
    testing::failure_from([&] {
      open_input(path, 1);
      status = input_status(1);
    });
    close_all();
    return status;
  }

  // Puts `scratch` in place of `target` as read just now.
  static void replace(NewFile &scratch, std::string_view target) {
    replace_file(scratch, target, as_read(target));
  }

  // A fresh directory on another file system than the working directory; the test has checked
  // that the host offers one.
  fs::path other_file_system() { return other.emplace(testing::other_file_system_root()).path; }

  testing::WorkDir work_dir;
  const fs::path directory{work_dir.path()};
  std::optional<testing::TempDir> other;
};

TEST_F(FileReplaceTest, ScratchIsTempTxtWhenFree) {
  NewFile scratch = write_scratch("", "text");
  EXPECT_EQ(host_close(scratch.file), 0);
  EXPECT_EQ(scratch.resolved_path, "TEMP.TXT");
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "text");
}

// An entry that has taken the first scratch name.
struct TakenNameCase {
  const char *what;
  void (*make)(const fs::path &taken);
  bool is_link;
  const char *in; // the scratch file's directory, "" for the working one
};

class ScratchNames : public FileReplaceTest, public ::testing::WithParamInterface<TakenNameCase> {};

TEST_P(ScratchNames, LeaveEveryExistingEntryUntouched) {
  const TakenNameCase &taken = GetParam();
  if (taken.is_link)
    MORVANE_SKIP_WITHOUT(testing::Facility::symbolic_links);
  const fs::path place = directory / taken.in;
  fs::create_directories(place);
  taken.make(place / "TEMP.TXT");
  write_file(place / "TEMP1.TXT", "keep");
  const std::set<std::string> before = names_in(place);
  const std::string sub = taken.in;
  const Text expected =
      sub.empty() ? "TEMP2.TXT" : sub + host_path_separators().front() + "TEMP2.TXT";
  NewFile scratch = write_scratch(taken.in, "new");
  EXPECT_EQ(host_close(scratch.file), 0);
  EXPECT_EQ(scratch.resolved_path, expected);
  EXPECT_EQ(read_file(directory / expected), "new");
  std::set<std::string> after = names_in(place);
  after.erase("TEMP2.TXT");
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs::exists(place / "target"));
  EXPECT_EQ(read_file(place / "TEMP1.TXT"), "keep");
}

void make_taken_file(const fs::path &taken) {
  write_file(taken, "keep");
}

void make_taken_directory(const fs::path &taken) {
  fs::create_directory(taken);
}

void make_dangling_link(const fs::path &taken) {
  fs::create_symlink(taken.parent_path() / "target", taken);
}

void make_case_variant(const fs::path &taken) {
  write_file(taken.parent_path() / "temp.txt", "keep");
}

const TakenNameCase taken_name_cases[] = {
    {"a file here", make_taken_file, false, ""},
    {"a file in a folder", make_taken_file, false, "sub"},
    {"a directory here", make_taken_directory, false, ""},
    {"a directory in a folder", make_taken_directory, false, "sub"},
    {"a dangling link here", make_dangling_link, true, ""},
    {"a dangling link in a folder", make_dangling_link, true, "sub"},
    {"a case variant here", make_case_variant, false, ""},
    {"a case variant in a folder", make_case_variant, false, "sub"},
};

INSTANTIATE_TEST_SUITE_P(FileReplace, ScratchNames, ::testing::ValuesIn(taken_name_cases),
                         testing::NameFromWhat{});

TEST_F(FileReplaceTest, InterruptionRemovesTheScratchOfThisRunAlone) {
  write_file(directory / "TEMP.TXT", "not this run's");
  write_file(directory / "prog.lst", "old listing");
  NewFile scratch = write_scratch("", "new listing");
  EXPECT_EQ(scratch.resolved_path, "TEMP1.TXT");
  remove_scratch_files_at_interruption();
  EXPECT_EQ(host_close(scratch.file), 0);
  EXPECT_EQ(names_in(directory), (std::set<std::string>{"TEMP.TXT", "prog.lst"}));
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "not this run's");
}

TEST_F(FileReplaceTest, InterruptionLeavesAnEntryThatTookTheScratchName) {
  NewFile scratch = write_scratch("", "new listing");
  // Closed, as after a failure, so that the name may be taken on every host.
  EXPECT_EQ(host_close(scratch.file), 0);
  write_file(directory / "other", "put there by another program");
  fs::rename(directory / "other", directory / "TEMP.TXT");
  remove_scratch_files_at_interruption();
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "put there by another program");
}

TEST_F(FileReplaceTest, ScratchPutInPlaceIsNoLongerThisRunsToRemove) {
  write_file(directory / "prog.lst", "old listing");
  NewFile scratch = write_scratch("", "new listing");
  replace(scratch, "prog.lst");
  EXPECT_FALSE(is_open(scratch.file));
  // Another process takes the name meanwhile.
  write_file(directory / "TEMP.TXT", "not this run's");
  remove_scratch_files_at_interruption();
  EXPECT_EQ(read_file(directory / "prog.lst"), "new listing");
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "not this run's");
}

TEST_F(FileReplaceTest, ScratchForgottenAtTheRunsEndStays) {
  NewFile scratch = write_scratch("", "left by a failure");
  EXPECT_EQ(host_close(scratch.file), 0);
  forget_scratch_files();
  remove_scratch_files_at_interruption();
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "left by a failure");
}

TEST_F(FileReplaceTest, ReplacesInPlaceKeepingTheMode) {
  write_file(directory / "prog.lst", "old listing");
  if (has_mode_bits())
    fs::permissions(directory / "prog.lst", fs::perms(0640));
  NewFile scratch = write_scratch("", "new listing");
  replace(scratch, "PROG.LST");
  EXPECT_EQ(read_file(directory / "prog.lst"), "new listing");
  if (has_mode_bits()) {
    // Braced: the assertion expands to an if-else of its own.
    EXPECT_EQ(permissions_of(directory / "prog.lst"), 0640u);
  }
  EXPECT_EQ(names_in(directory), std::set<std::string>{"prog.lst"});
}

// The replace compares the file it holds open with what a name holds now: the open file's
// status must be its own, not that of whatever its old name holds by then.
TEST_F(FileReplaceTest, AnOpenFilesStatusIsItsOwnAfterAnotherFileTookItsName) {
  NewFile scratch = write_scratch("", "new listing");
  fs::rename(directory / "TEMP.TXT", directory / "moved.txt");
  write_file(directory / "TEMP.TXT", "another file");
  HostStatus open;
  HostStatus named;
  HostStatus moved;
  ASSERT_EQ(host_status(scratch.file, open), 0);
  ASSERT_EQ(host_path_status("TEMP.TXT", Links::not_followed, named), 0);
  ASSERT_EQ(host_path_status("moved.txt", Links::not_followed, moved), 0);
  EXPECT_EQ(open.identity, moved.identity);
  EXPECT_NE(open.identity, named.identity);
  EXPECT_EQ(open.size, 11);
  EXPECT_FALSE(host_names_open_file("TEMP.TXT", scratch.file));
  EXPECT_TRUE(host_names_open_file("moved.txt", scratch.file));
  EXPECT_EQ(host_close(scratch.file), 0);
}

TEST_F(FileReplaceTest, ReadOnlyTargetFails75KeepingBoth) {
  write_file(directory / "prog.lst", "old listing");
  testing::make_read_only((directory / "prog.lst").string());
  const unsigned read_only = permissions_of(directory / "prog.lst");
  NewFile scratch = write_scratch("", "new listing");
  EXPECT_EQ(failure_raised_by([&] { replace(scratch, "prog.lst"); }), failure::access_denied);
  EXPECT_FALSE(is_open(scratch.file));
  EXPECT_EQ(read_file(directory / "prog.lst"), "old listing");
  EXPECT_EQ(permissions_of(directory / "prog.lst"), read_only);
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "new listing");
}

// A target that is not what was read, or cannot be replaced at all.
struct TargetCase {
  const char *what;
  const char *target;
  void (*change)(const fs::path &directory); // after the read, before the replace
  int failure_number;
};

class ReplaceTargets : public FileReplaceTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ReplaceTargets, FailKeepingTheScratchAndTouchingNothing) {
  const TargetCase &target = GetParam();
  fs::create_directory(directory / "sub");
  write_file(directory / "prog.lst", "old listing");
  const HostStatus read = as_read(target.target);
  target.change(directory);
  std::map<std::string, std::string> expected = testing::files_in(directory.string());
  NewFile scratch = write_scratch("", "new listing");
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, target.target, read); }),
            target.failure_number);
  EXPECT_FALSE(is_open(scratch.file));
  expected["TEMP.TXT"] = "new listing";
  EXPECT_EQ(testing::files_in(directory.string()), expected);
  EXPECT_TRUE(fs::is_directory(directory / "sub"));
}

void unchanged(const fs::path &) {}

// As an editor saves: a new file written beside it takes the name.
void saved_by_another_program(const fs::path &directory) {
  write_file(directory / "prog.new", "old listing");
  fs::rename(directory / "prog.new", directory / "prog.lst");
}

void grown(const fs::path &directory) {
  std::ofstream(directory / "prog.lst", std::ios::binary | std::ios::app) << " and more";
}

// Written again with the same text; the time of the change tells it.
void rewritten_later(const fs::path &directory) {
  const auto written = fs::last_write_time(directory / "prog.lst");
  write_file(directory / "prog.lst", "old listing");
  fs::last_write_time(directory / "prog.lst", written + std::chrono::seconds(1));
}

void removed(const fs::path &directory) {
  fs::remove(directory / "prog.lst");
}

const TargetCase target_cases[] = {
    {"missing", "none.lst", unchanged, failure::file_not_found},
    {"in a missing directory", "nodir/x.lst", unchanged, failure::path_not_found},
    {"saved by another program since it was read", "prog.lst", saved_by_another_program,
     failure::index_out_of_range},
    {"grown since it was read", "prog.lst", grown, failure::index_out_of_range},
    {"rewritten since it was read", "prog.lst", rewritten_later, failure::index_out_of_range},
    {"removed since it was read", "prog.lst", removed, failure::file_not_found},
};

INSTANTIATE_TEST_SUITE_P(FileReplace, ReplaceTargets, ::testing::ValuesIn(target_cases),
                         testing::NameFromWhat{});

TEST_F(FileReplaceTest, ReplacesOnAnotherFileSystem) {
  if (testing::other_file_system_root().empty())
    GTEST_SKIP() << "no second file system on this machine";
  const fs::path there = other_file_system();
  write_file(there / "prog.lst", "old listing");
  if (has_mode_bits())
    fs::permissions(there / "prog.lst", fs::perms(0604));
  // The second scratch beside the target keeps clear of a TEMP.TXT there.
  write_file(there / "temp.txt", "keep");
  const std::string text(200000, 'n');
  NewFile scratch = write_scratch("", text);
  replace(scratch, (there / "PROG.LST").string());
  EXPECT_EQ(read_file(there / "prog.lst"), text);
  if (has_mode_bits()) {
    // Braced: the assertion expands to an if-else of its own.
    EXPECT_EQ(permissions_of(there / "prog.lst"), 0604u);
  }
  EXPECT_EQ(names_in(there), (std::set<std::string>{"prog.lst", "temp.txt"}));
  EXPECT_EQ(read_file(there / "temp.txt"), "keep");
  EXPECT_TRUE(names_in(directory).empty());
}

TEST_F(FileReplaceTest, FullDiskOnAnotherFileSystemLeavesTheTargetAndTheScratch) {
  MORVANE_SKIP_WITHOUT(testing::Facility::file_size_limit);
  if (testing::other_file_system_root().empty())
    GTEST_SKIP() << "no second file system on this machine";
  const fs::path there = other_file_system();
  write_file(there / "prog.lst", "old listing");
  const std::string text(100000, 'n');
  NewFile scratch = write_scratch("", text);
  const std::string target = (there / "prog.lst").string();
  const HostStatus read = as_read(target);
  const auto replace_there = [&] {
    return failure_raised_by([&] { replace_file(scratch, target, read); });
  };
  EXPECT_EQ(testing::run_with_file_size_limit(50000, replace_there), failure::disk_full);
  EXPECT_EQ(read_file(there / "prog.lst"), "old listing");
  EXPECT_EQ(names_in(there), std::set<std::string>{"prog.lst"});
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), text);
}

} // namespace
} // namespace morvane
