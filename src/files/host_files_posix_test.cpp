#include "files/host_files_posix.h"

#include "files/file_replace.h"
#include "files/line_files.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace morvane {
namespace {

using testing::PrintTo;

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
}

struct ErrorCase {
  const char *what;
  int error_number;
  int failure_number;
};

class FailureNumbers : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FailureNumbers, FollowTheErrorsMeaning) {
  EXPECT_EQ(failure_number_of_error(GetParam().error_number, "x"), GetParam().failure_number);
}

const ErrorCase error_cases[] = {
    {"EACCES", EACCES, failure::access_denied},
    {"EPERM", EPERM, failure::access_denied},
    {"EISDIR", EISDIR, failure::access_denied},
    {"ENOSPC", ENOSPC, failure::disk_full},
    {"EFBIG", EFBIG, failure::disk_full},
    {"EXDEV", EXDEV, failure::other_drive},
    {"EMFILE", EMFILE, failure::no_file_handle},
    {"ENFILE", ENFILE, failure::no_file_handle},
    {"EROFS", EROFS, failure::write_protected},
    {"EIO", EIO, failure::device_failure},
    {"ENAMETOOLONG", ENAMETOOLONG, failure::bad_path},
    {"EINVAL", EINVAL, failure::device_failure},
    {"EEXIST", EEXIST, failure::file_exists},
    {"ENOTEMPTY", ENOTEMPTY, failure::file_exists},
    {"EBUSY", EBUSY, failure::write_protected},
    {"ELOOP", ELOOP, failure::path_not_found},
};

INSTANTIATE_TEST_SUITE_P(HostFilesPosix, FailureNumbers, ::testing::ValuesIn(error_cases),
                         testing::NameFromWhat{});

// A listing may pass 2 GiB, on a 32-bit host too: the file opens, says what it is and reads at
// its far end. The file is sparse, so it takes no room where the file system allows holes.
TEST_F(HostFilesPosixTest, AFileOfMoreThan2GiBOpensAndReadsToItsEnd) {
  constexpr off_t far_end = off_t{3} << 30;
  constexpr std::string_view mark = "END\r\n";
  {
    const int fd = ::open((directory / "large.lst").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const ssize_t written = pwrite(fd, mark.data(), mark.size(), far_end);
    const int error_number = errno;
    ::close(fd);
    if (written < 0 && (error_number == EFBIG || error_number == ENOSPC))
      GTEST_SKIP() << "this file system holds no file of 3 GiB: " << std::strerror(error_number);
    ASSERT_EQ(written, static_cast<ssize_t>(mark.size())) << std::strerror(error_number);
  }
  HostFile file;
  ASSERT_EQ(host_open_for_reading("large.lst", file), 0);
  HostStatus status;
  EXPECT_EQ(host_status(file, status), 0);
  EXPECT_TRUE(status.is_regular_file);
  std::string bytes(16, '?');
  std::size_t count = 0;
  EXPECT_EQ(host_read_at(file, std::int64_t{far_end} - 2, bytes.data(), bytes.size(), count), 0);
  EXPECT_EQ(bytes.substr(0, count), std::string("\0\0", 2) + std::string(mark));
  EXPECT_EQ(host_close(file), 0);
}

// A time stamp after 2038 is no failure to open or look at a file, on a 32-bit host too.
TEST_F(HostFilesPosixTest, AFileDatedAfter2038OpensAndSaysWhatItIs) {
  if (sizeof(time_t) < 8)
    GTEST_SKIP() << "this host's time_t ends in 2038: no file can be dated 2040 here";
  constexpr long long seconds_to_2040 = 2'208'988'800;
  timespec year_2040[2] = {};
  year_2040[0].tv_sec = year_2040[1].tv_sec = static_cast<time_t>(seconds_to_2040);
  ASSERT_EQ(utimensat(AT_FDCWD, (directory / "exact.lst").c_str(), year_2040, 0), 0)
      << std::strerror(errno);
  HostFile file;
  ASSERT_EQ(host_open_for_reading("exact.lst", file), 0);
  HostStatus status;
  EXPECT_EQ(host_status(file, status), 0);
  EXPECT_TRUE(status.is_regular_file);
  EXPECT_EQ(host_close(file), 0);
  EXPECT_EQ(host_path_status("exact.lst", Links::not_followed, status), 0);
  EXPECT_TRUE(status.is_regular_file);
}

// The two ways of renaming without replacing: the C library's own, where it has one, and a new
// link with the old name's removal, as on a host without one. Both must behave alike.
struct RenameWay {
  const char *what;
  bool by_link;
};

class RenameWaysTest : public HostFilesPosixTest, public ::testing::WithParamInterface<RenameWay> {
protected:
  void SetUp() override {
    HostFilesPosixTest::SetUp();
    set_rename_by_link(GetParam().by_link);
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

const RenameWay rename_ways[] = {{"by library", false}, {"by link", true}};

INSTANTIATE_TEST_SUITE_P(ByLibraryAndByLink, RenameWaysTest, ::testing::ValuesIn(rename_ways),
                         testing::NameFromWhat{});

// The two ways of putting a renumbered listing in place: by an exchange of names, where the
// file system has one, and by moving the listing aside first, as on a FUSE folder or under
// Node. Both leave the same files.
struct ReplaceWay {
  const char *what;
  bool exchange_refused;
};

void PrintTo(const ReplaceWay &way, std::ostream *out) {
  *out << way.what;
}

class ReplaceWaysTest : public HostFilesPosixTest,
                        public ::testing::WithParamInterface<ReplaceWay> {
protected:
  void SetUp() override {
    HostFilesPosixTest::SetUp();
    set_exchange_refused(GetParam().exchange_refused);
  }

  void TearDown() override {
    set_exchange_refused(false);
    reset_files();
  }

  // Writes `text` through a scratch file in the working directory and puts it in place of
  // `target` as read just now.
  static void replace(const std::string &target, const std::string &text) {
    open_input(target, 1);
    const HostStatus read = input_status(1);
    close_all();
    NewFile scratch{HostFile{}, open_scratch_output("", 2)};
    write_item(2, text);
    scratch.file = detach_output(2);
    replace_file(scratch, target, read);
  }
};

TEST_P(ReplaceWaysTest, PutTheNewTextInPlaceKeepingTheModeAndLeaveNoOtherName) {
  fs::create_directory(directory / "sub");
  for (const std::string target : {"prog.lst", "sub/prog.lst"}) {
    testing::write_file(directory / target, "old listing");
    fs::permissions(directory / target, fs::perms(0640));
    // Scratch names taken beside the listing are passed over and left as they are.
    testing::write_file(directory / "sub/TEMP.TXT", "keep");
    replace(target, "new listing");
    EXPECT_EQ(testing::read_file(directory / target), "new listing") << target;
    EXPECT_EQ(fs::status(directory / target).permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(testing::read_file(directory / "sub/TEMP.TXT"), "keep");
  }
  EXPECT_EQ(testing::names_in(directory.string()),
            (std::set<std::string>{"exact.lst", "prog.lst", "src", "sub"}));
  EXPECT_EQ(testing::names_in((directory / "sub").string()),
            (std::set<std::string>{"TEMP.TXT", "prog.lst"}));
}

TEST_P(ReplaceWaysTest, ReplaceALinkByARegularFileAndLeaveItsTargetAlone) {
  testing::write_file(directory / "src/real.lst", "old listing");
  fs::create_symlink("src/real.lst", directory / "prog.lst");
  replace("prog.lst", "new listing");
  EXPECT_FALSE(fs::is_symlink(directory / "prog.lst"));
  EXPECT_EQ(testing::read_file(directory / "prog.lst"), "new listing");
  EXPECT_EQ(testing::read_file(directory / "src/real.lst"), "old listing");
  EXPECT_EQ(testing::names_in(directory.string()),
            (std::set<std::string>{"exact.lst", "prog.lst", "src"}));
}

const ReplaceWay replace_ways[] = {{"by exchange", false}, {"by moving aside", true}};

INSTANTIATE_TEST_SUITE_P(ByExchangeAndByMovingAside, ReplaceWaysTest,
                         ::testing::ValuesIn(replace_ways), testing::NameFromWhat{});

} // namespace
} // namespace morvane
