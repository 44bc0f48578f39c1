#include "files/paths.h"

#include "files/host_files.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvane {
namespace {

namespace fs = std::filesystem;

TEST(NamesMatchIgnoringCase, ComparesCapitals) {
  const struct {
    const char *a;
    const char *b;
    bool match;
  } cases[] = {
      {"foo.lst", "FOO.LST", true},
      {"Foo.Lst", "fOO.lST", true},
      {"", "", true},
      {"foo", "foo.lst", false},
      {"foo.lst", "FOO.LSU", false},
      {"\x84\x94\x81\x82\xa4\x86\x87", "\x8e\x99\x9a\x90\xa5\x8f\x80", true},
      {"\x91", "\x92", false}, // the byte 91h has no capital
      {"[", "{", false},
      {"@", "`", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(names_match_ignoring_case(c.a, c.b), c.match) << c.a << " / " << c.b;
}

// A fresh working directory with files and directories whose names differ in case.
class ResolvePathTest : public ::testing::Test {
protected:
  void SetUp() override {
    MORVANE_SKIP_WITHOUT(testing::Facility::case_sensitive_names);
    for (const char *sub : {"src", "src/deep", "twins"})
      fs::create_directory(directory / sub);
    for (const char *file : {"src/foo.lst", "src/deep/bar.lst", "twins/fOO.lst", "twins/Foo.lst",
                             "exact.lst", "EXACT.LST", "\x84rger.lst"})
      testing::write_file(directory / file, "x");
    fs::create_symlink("never-made", directory / "dangling");
  }

  testing::WorkDir work_dir;
  const fs::path directory{work_dir.path()};
};

TEST_F(ResolvePathTest, FindsEachComponentIgnoringCase) {
  const struct {
    const char *name;
    std::string path;
    std::string resolved;
  } cases[] = {
      {"exact_kept", "src/foo.lst", "src/foo.lst"},
      {"case_variant_found", "SRC/FOO.LST", "src/foo.lst"},
      {"every_level", "Src/DEEP/Bar.LST", "src/deep/bar.lst"},
      {"missing_name_as_given", "SRC/NEW.LST", "src/NEW.LST"},
      {"after_a_missing_directory_as_given", "NONE/SRC/FOO.LST", "NONE/SRC/FOO.LST"},
      {"first_in_byte_order", "TWINS/FOO.LST", "twins/Foo.lst"},
      {"exact_before_variant", "exact.lst", "exact.lst"},
      {"exact_before_variant_upper", "EXACT.LST", "EXACT.LST"},
      {"dots_kept", "./SRC/../SRC/FOO.LST", "./src/../src/foo.lst"},
      {"empty_components_kept", "SRC//FOO.LST", "src//foo.lst"},
      {"trailing_slash_kept", "SRC/", "src/"},
      {"dangling_link_exists", "dangling", "dangling"},
      {"dangling_link_variant", "DANGLING", "dangling"},
      {"empty_path", "", ""},
      {"absolute", directory.string() + "/SRC/FOO.LST", directory.string() + "/src/foo.lst"},
      {"root_only", "/", "/"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(resolve_path(c.path), c.resolved) << c.name;
}

// Letters beyond ASCII fold as code page 437 folds them, in names of bytes that are no UTF-8.
TEST_F(ResolvePathTest, FindsAnAccentedCapitalsSmallLetter) {
  MORVANE_SKIP_WITHOUT(testing::Facility::byte_names);
  EXPECT_EQ(resolve_path("\x8eRGER.LST"), "\x84rger.lst");
}

TEST_F(ResolvePathTest, AbsolutePathsResolveFromTheRoot) {
  // mkdtemp made a lower-case name under /tmp; no "/TMP" exists beside "/tmp".
  ASSERT_FALSE(fs::exists("/TMP"));
  Text upper = "/TMP/" + directory.filename().string() + "/SRC/FOO.LST";
  EXPECT_EQ(resolve_path(upper), directory.string() + "/src/foo.lst");
}

TEST_F(ResolvePathTest, RelativePathsResolveInTheWorkingDirectory) {
  EXPECT_EQ(resolve_path("SRC/FOO.LST"), "src/foo.lst");
  ASSERT_EQ(set_working_directory((directory / "src").string()), 0);
  EXPECT_EQ(resolve_path("DEEP/BAR.LST"), "deep/bar.lst");
  EXPECT_EQ(resolve_path("SRC/FOO.LST"), "SRC/FOO.LST");
  ASSERT_EQ(set_working_directory(directory.string()), 0);
  EXPECT_EQ(resolve_path("SRC/FOO.LST"), "src/foo.lst");
}

TEST_F(ResolvePathTest, AMissingWorkingDirectoryIsRefusedAndTheOldOneKept) {
  EXPECT_EQ(set_working_directory((directory / "none").string()), failure::file_not_found);
  EXPECT_EQ(set_working_directory((directory / "none/deeper").string()), failure::path_not_found);
  EXPECT_EQ(resolve_path("SRC/FOO.LST"), "src/foo.lst");
}

} // namespace
} // namespace morvane
