#include "text/file_replace.h"

#include "text/failure.h"
#include "text/line_files.h"
#include "text/paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;

template <typename Action> int failure_of(Action action) {
  try {
    action();
  } catch (const RunTimeFailure &failure) {
    return failure.failure_number;
  }
  return 0;
}

fs::path fresh_directory(const char *parent) {
  std::string name = std::string(parent) + "/morvane-replace-XXXXXX";
  EXPECT_NE(mkdtemp(name.data()), nullptr);
  return name;
}

void put(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string contents(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const fs::path &directory) {
  std::set<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

mode_t permissions_of(const fs::path &path) {
  struct stat status {};
  EXPECT_EQ(stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

class FileReplaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    directory = fresh_directory("/tmp");
    directory_fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory_fd, 0);
    set_working_directory(directory_fd);
  }

  void TearDown() override {
    close_all_quietly();
    set_working_directory(AT_FDCWD);
    close(directory_fd);
    fs::remove_all(directory);
    if (!other.empty())
      fs::remove_all(other);
  }

  // Writes `text` through a scratch file made in `in` and closes it; the scratch path.
  static Text write_scratch(std::string_view in, const std::string &text) {
    const Text path = open_scratch_output(in, 2);
    write_item(2, text);
    // `replace_file` takes a closed scratch file: the text has to be complete, and a host may
    // refuse to rename an open file.
    close_all();
    return path;
  }

  // A fresh directory on another file system than the working directory.
  fs::path other_file_system() {
    other = fresh_directory("/dev/shm");
    struct stat here {};
    struct stat there {};
    stat(directory.c_str(), &here);
    stat(other.c_str(), &there);
    EXPECT_NE(here.st_dev, there.st_dev);
    return other;
  }

  fs::path directory;
  fs::path other;
  int directory_fd = -1;
};

TEST_F(FileReplaceTest, ScratchIsTempTxtWhenFree) {
  EXPECT_EQ(write_scratch("", "text"), "TEMP.TXT");
  EXPECT_EQ(contents(directory / "TEMP.TXT"), "text");
}

TEST_F(FileReplaceTest, ScratchLeavesEveryExistingEntryUntouched) {
  const struct {
    const char *name;
    void (*make)(const fs::path &taken);
  } cases[] = {
      {"file", [](const fs::path &taken) { put(taken, "keep"); }},
      {"directory", [](const fs::path &taken) { fs::create_directory(taken); }},
      {"dangling_link",
       [](const fs::path &taken) { fs::create_symlink(taken.parent_path() / "target", taken); }},
      {"case_variant",
       [](const fs::path &taken) { put(taken.parent_path() / "temp.txt", "keep"); }},
  };
  for (const auto &c : cases) {
    for (const char *in : {"", "sub"}) {
      const fs::path place = directory / in;
      fs::create_directories(place);
      c.make(place / "TEMP.TXT");
      put(place / "TEMP1.TXT", "keep");
      const std::set<std::string> before = names_in(place);
      const Text expected = std::string(in).empty() ? "TEMP2.TXT" : std::string(in) + "/TEMP2.TXT";
      EXPECT_EQ(write_scratch(in, "new"), expected) << c.name << " in " << in;
      EXPECT_EQ(contents(directory / expected), "new");
      std::set<std::string> after = names_in(place);
      after.erase("TEMP2.TXT");
      EXPECT_EQ(after, before) << c.name;
      EXPECT_FALSE(fs::exists(place / "target")) << c.name;
      EXPECT_EQ(contents(place / "TEMP1.TXT"), "keep");
      for (const std::string &name : names_in(place))
        fs::remove_all(place / name);
    }
  }
}

TEST_F(FileReplaceTest, ReplacesInPlaceKeepingTheMode) {
  put(directory / "prog.lst", "old listing");
  chmod((directory / "prog.lst").c_str(), 0640);
  const Text scratch = write_scratch("", "new listing");
  replace_file(scratch, "PROG.LST");
  EXPECT_EQ(contents(directory / "prog.lst"), "new listing");
  EXPECT_EQ(permissions_of(directory / "prog.lst"), 0640u);
  EXPECT_EQ(names_in(directory), std::set<std::string>{"prog.lst"});
}

TEST_F(FileReplaceTest, ReadOnlyTargetFails75KeepingBoth) {
  put(directory / "prog.lst", "old listing");
  chmod((directory / "prog.lst").c_str(), 0444);
  const Text scratch = write_scratch("", "new listing");
  EXPECT_EQ(failure_of([&] { replace_file(scratch, "prog.lst"); }), failure::access_denied);
  EXPECT_EQ(contents(directory / "prog.lst"), "old listing");
  EXPECT_EQ(permissions_of(directory / "prog.lst"), 0444u);
  EXPECT_EQ(contents(directory / "TEMP.TXT"), "new listing");
}

TEST_F(FileReplaceTest, MissingOrDirectoryTargetFailsKeepingTheScratch) {
  fs::create_directory(directory / "sub");
  const Text scratch = write_scratch("", "new listing");
  EXPECT_EQ(failure_of([&] { replace_file(scratch, "none.lst"); }), failure::file_not_found);
  EXPECT_EQ(failure_of([&] { replace_file(scratch, "nodir/x.lst"); }), failure::path_not_found);
  EXPECT_EQ(failure_of([&] { replace_file(scratch, "sub"); }), failure::access_denied);
  EXPECT_EQ(contents(directory / "TEMP.TXT"), "new listing");
  EXPECT_TRUE(fs::is_directory(directory / "sub"));
}

TEST_F(FileReplaceTest, ReplacesOnAnotherFileSystem) {
  const fs::path there = other_file_system();
  put(there / "prog.lst", "old listing");
  chmod((there / "prog.lst").c_str(), 0604);
  // The second scratch beside the target keeps clear of a TEMP.TXT there.
  put(there / "temp.txt", "keep");
  const std::string text(200000, 'n');
  const Text scratch = write_scratch("", text);
  replace_file(scratch, (there / "PROG.LST").string());
  EXPECT_EQ(contents(there / "prog.lst"), text);
  EXPECT_EQ(permissions_of(there / "prog.lst"), 0604u);
  EXPECT_EQ(names_in(there), (std::set<std::string>{"prog.lst", "temp.txt"}));
  EXPECT_EQ(contents(there / "temp.txt"), "keep");
  EXPECT_TRUE(names_in(directory).empty());
}

TEST_F(FileReplaceTest, FullDiskOnAnotherFileSystemLeavesTheTargetAndTheScratch) {
  const fs::path there = other_file_system();
  put(there / "prog.lst", "old listing");
  const std::string text(100000, 'n');
  const Text scratch = write_scratch("", text);
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit file_size{50000, 50000};
    setrlimit(RLIMIT_FSIZE, &file_size);
    _exit(failure_of([&] { replace_file(scratch, (there / "prog.lst").string()); }));
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), failure::disk_full);
  EXPECT_EQ(contents(there / "prog.lst"), "old listing");
  EXPECT_EQ(names_in(there), std::set<std::string>{"prog.lst"});
  EXPECT_EQ(contents(directory / "TEMP.TXT"), text);
}

} // namespace
} // namespace morvane
