#include "text/host_files_posix.h"

#include "support/e2e.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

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
  // Initialized from work_dir, so it must stay declared after it.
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
  };
  for (const auto &c : cases)
    EXPECT_EQ(failure_number_of_error(c.error_number, "x"), c.failure_number) << c.error_number;
}

} // namespace
} // namespace morvane
