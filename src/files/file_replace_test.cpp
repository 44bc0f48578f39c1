#include "files/file_replace.h"

#include "files/host_files.h"
#include "files/line_files.h"
#include "support/failures.h"
#include "support/file_size_limit.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using testing::failure_raised_by;
using testing::names_in;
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
  void TearDown() override {
    close_all_quietly();
    forget_scratch_files();
  }

  // Writes `text` through a scratch file made in `in` and closes it; the scratch path.
  static Text write_scratch(std::string_view in, const std::string &text) {
    const Text path = open_scratch_output(in, 2);
    write_item(2, text);
    close_all();
    return path;
  }

  // A fresh directory on another file system than the working directory; the test has checked
  // that the host offers one.
  fs::path other_file_system() { return other.emplace(testing::other_file_system_root()).path; }

  testing::WorkDir work_dir;
  const fs::path directory{work_dir.path()};
  std::optional<testing::TempDir> other;
};

TEST_F(FileReplaceTest, ScratchIsTempTxtWhenFree) {
  EXPECT_EQ(write_scratch("", "text"), "TEMP.TXT");
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "text");
}

TEST_F(FileReplaceTest, ScratchLeavesEveryExistingEntryUntouched) {
  const struct {
    const char *name;
    void (*make)(const fs::path &taken);
    bool is_link;
  } cases[] = {
      {"file", [](const fs::path &taken) { write_file(taken, "keep"); }, false},
      {"directory", [](const fs::path &taken) { fs::create_directory(taken); }, false},
      {"dangling_link",
       [](const fs::path &taken) { fs::create_symlink(taken.parent_path() / "target", taken); },
       true},
      {"case_variant",
       [](const fs::path &taken) { write_file(taken.parent_path() / "temp.txt", "keep"); }, false},
  };
  const bool has_links = testing::missing_facility(testing::Facility::symbolic_links).empty();
  for (const auto &c : cases) {
    if (c.is_link && !has_links)
      continue;
    for (const char *in : {"", "sub"}) {
      const fs::path place = directory / in;
      fs::create_directories(place);
      c.make(place / "TEMP.TXT");
      write_file(place / "TEMP1.TXT", "keep");
      const std::set<std::string> before = names_in(place);
      const std::string sub = in;
      const Text expected =
          sub.empty() ? "TEMP2.TXT" : sub + host_path_separators().front() + "TEMP2.TXT";
      EXPECT_EQ(write_scratch(in, "new"), expected) << c.name << " in " << in;
      EXPECT_EQ(read_file(directory / expected), "new");
      std::set<std::string> after = names_in(place);
      after.erase("TEMP2.TXT");
      EXPECT_EQ(after, before) << c.name;
      EXPECT_FALSE(fs::exists(place / "target")) << c.name;
      EXPECT_EQ(read_file(place / "TEMP1.TXT"), "keep");
      for (const std::string &name : names_in(place))
        fs::remove_all(place / name);
    }
  }
}

TEST_F(FileReplaceTest, InterruptionRemovesTheScratchOfThisRunAlone) {
  write_file(directory / "TEMP.TXT", "not this run's");
  write_file(directory / "prog.lst", "old listing");
  const Text scratch = write_scratch("", "new listing");
  EXPECT_EQ(scratch, "TEMP1.TXT");
  remove_scratch_files_at_interruption();
  EXPECT_EQ(names_in(directory), (std::set<std::string>{"TEMP.TXT", "prog.lst"}));
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "not this run's");
}

TEST_F(FileReplaceTest, ScratchPutInPlaceIsNoLongerThisRunsToRemove) {
  write_file(directory / "prog.lst", "old listing");
  replace_file(write_scratch("", "new listing"), "prog.lst");
  // Another process takes the name meanwhile.
  write_file(directory / "TEMP.TXT", "not this run's");
  remove_scratch_files_at_interruption();
  EXPECT_EQ(read_file(directory / "prog.lst"), "new listing");
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "not this run's");
}

TEST_F(FileReplaceTest, ScratchForgottenAtTheRunsEndStays) {
  write_scratch("", "left by a failure");
  forget_scratch_files();
  remove_scratch_files_at_interruption();
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "left by a failure");
}

TEST_F(FileReplaceTest, ReplacesInPlaceKeepingTheMode) {
  write_file(directory / "prog.lst", "old listing");
  if (has_mode_bits())
    fs::permissions(directory / "prog.lst", fs::perms(0640));
  const Text scratch = write_scratch("", "new listing");
  replace_file(scratch, "PROG.LST");
  EXPECT_EQ(read_file(directory / "prog.lst"), "new listing");
  if (has_mode_bits()) {
    // Braced: the assertion expands to an if-else of its own.
    EXPECT_EQ(permissions_of(directory / "prog.lst"), 0640u);
  }
  EXPECT_EQ(names_in(directory), std::set<std::string>{"prog.lst"});
}

TEST_F(FileReplaceTest, ReadOnlyTargetFails75KeepingBoth) {
  write_file(directory / "prog.lst", "old listing");
  testing::make_read_only((directory / "prog.lst").string());
  const unsigned read_only = permissions_of(directory / "prog.lst");
  const Text scratch = write_scratch("", "new listing");
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, "prog.lst"); }), failure::access_denied);
  EXPECT_EQ(read_file(directory / "prog.lst"), "old listing");
  EXPECT_EQ(permissions_of(directory / "prog.lst"), read_only);
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "new listing");
}

TEST_F(FileReplaceTest, MissingOrDirectoryTargetFailsKeepingTheScratch) {
  fs::create_directory(directory / "sub");
  const Text scratch = write_scratch("", "new listing");
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, "none.lst"); }), failure::file_not_found);
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, "nodir/x.lst"); }),
            failure::path_not_found);
  EXPECT_EQ(failure_raised_by([&] { replace_file(scratch, "sub"); }), failure::access_denied);
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), "new listing");
  EXPECT_TRUE(fs::is_directory(directory / "sub"));
}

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
  const Text scratch = write_scratch("", text);
  replace_file(scratch, (there / "PROG.LST").string());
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
  const Text scratch = write_scratch("", text);
  const auto replace_there = [&] {
    return failure_raised_by([&] { replace_file(scratch, (there / "prog.lst").string()); });
  };
  EXPECT_EQ(testing::run_with_file_size_limit(50000, replace_there), failure::disk_full);
  EXPECT_EQ(read_file(there / "prog.lst"), "old listing");
  EXPECT_EQ(names_in(there), std::set<std::string>{"prog.lst"});
  EXPECT_EQ(read_file(directory / "TEMP.TXT"), text);
}

} // namespace
} // namespace morvane
