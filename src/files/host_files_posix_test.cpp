#include "files/host_files_posix.h"

#include "files/line_files.h"
#include "support/failures.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

namespace morvane {
namespace {

namespace fs = std::filesystem;

// A fresh working directory with a file and a directory.
class HostFilesPosixTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directory(directory / "src");
    testing::write_file(directory / "exact.lst", "x");
  }

  testing::WorkDir work_dir;
  const fs::path directory{work_dir.path()};
};

TEST_F(HostFilesPosixTest, FailureNumbersTellAMissingDirectory) {
  EXPECT_EQ(failure_number_of_error(ENOENT, "none.lst"), failure::file_not_found);
  EXPECT_EQ(failure_number_of_error(ENOENT, "src/none.lst"), failure::file_not_found);
  EXPECT_EQ(failure_number_of_error(ENOENT, "none/x.lst"), failure::path_not_found);
  EXPECT_EQ(failure_number_of_error(ENOENT, "exact.lst/x.lst"), failure::path_not_found);
  EXPECT_EQ(failure_number_of_error(ENOTDIR, "exact.lst/x.lst"), failure::path_not_found);
  const struct {
    int error_number;
    int failure_number;
  } cases[] = {
      {EACCES, failure::access_denied},  {EPERM, failure::access_denied},
      {EISDIR, failure::access_denied},  {ENOSPC, failure::disk_full},
      {EFBIG, failure::disk_full},       {EXDEV, failure::other_drive},
      {EMFILE, failure::no_file_handle}, {ENFILE, failure::no_file_handle},
      {EROFS, failure::write_protected}, {EIO, failure::device_failure},
      {ENAMETOOLONG, failure::bad_path}, {EINVAL, failure::device_failure},
      {EEXIST, failure::file_exists},    {ENOTEMPTY, failure::file_exists},
      {EBUSY, failure::write_protected}, {ELOOP, failure::path_not_found},
  };
  for (const auto &c : cases)
    EXPECT_EQ(failure_number_of_error(c.error_number, "x"), c.failure_number) << c.error_number;
}

// The two ways of renaming without replacing: the C library's own, where it has one, and a new
// link with the old name's removal, as on a host without one. Both must behave alike.
class RenameWaysTest : public HostFilesPosixTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    HostFilesPosixTest::SetUp();
    set_rename_by_link(GetParam());
  }

  void TearDown() override { set_rename_by_link(false); }

  void put(const std::string &name, std::string_view bytes) {
    testing::write_file((directory / name).string(), bytes);
  }

  std::string contents(const std::string &name) {
    return testing::read_file((directory / name).string());
  }
};

TEST_P(RenameWaysTest, TakesAFreeName) {
  put("a.txt", "A");
  rename_file("A.TXT", "b.txt");
  EXPECT_EQ(contents("b.txt"), "A");
  rename_file("b.txt", "SRC/C.TXT");
  EXPECT_EQ(contents("src/C.TXT"), "A");
  EXPECT_EQ(testing::names_in(directory.string()), (std::set<std::string>{"exact.lst", "src"}));
}

TEST_P(RenameWaysTest, ATakenNameFails58AndTouchesNothing) {
  put("old.txt", "old");
  put("new.txt", "new");
  for (const char *taken : {"new.txt", "NEW.TXT", "exact.lst", "src"})
    EXPECT_EQ(testing::failure_raised_by([&] { rename_file("old.txt", taken); }),
              failure::file_exists)
        << taken;
  EXPECT_EQ(contents("old.txt"), "old");
  EXPECT_EQ(contents("new.txt"), "new");
  EXPECT_EQ(contents("exact.lst"), "x");
  EXPECT_EQ(testing::names_in(directory.string()),
            (std::set<std::string>{"exact.lst", "new.txt", "old.txt", "src"}));
  EXPECT_TRUE(testing::names_in((directory / "src").string()).empty());
}

TEST_P(RenameWaysTest, OtherFailuresTouchNothing) {
  put("old.txt", "old");
  const testing::TempDir other("/dev/shm");
  const std::string elsewhere = other.path + "/new.txt";
  using testing::failure_raised_by;
  EXPECT_EQ(failure_raised_by([] { rename_file("none.txt", "x.txt"); }), failure::file_not_found);
  EXPECT_EQ(failure_raised_by([] { rename_file("old.txt", "nodir/x.txt"); }),
            failure::path_not_found);
  EXPECT_EQ(failure_raised_by([&] { rename_file("old.txt", elsewhere); }), failure::other_drive);
  EXPECT_EQ(contents("old.txt"), "old");
  EXPECT_EQ(testing::names_in(directory.string()),
            (std::set<std::string>{"exact.lst", "old.txt", "src"}));
  EXPECT_TRUE(testing::names_in(other.path).empty());
}

INSTANTIATE_TEST_SUITE_P(ByLibraryAndByLink, RenameWaysTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &way) {
                           return way.param ? "by_link" : "by_library";
                         });

} // namespace
} // namespace morvane
