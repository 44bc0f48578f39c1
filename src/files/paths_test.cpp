#include "files/paths.h"

#include "files/host_files.h"
#include "support/case_names.h"
#include "support/host_faults.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace morvane {
namespace {

using testing::PrintTo;

namespace fs = std::filesystem;

struct MatchCase {
  const char *what;
  const char *a;
  const char *b;
  bool match;
};

class NamesMatchIgnoringCase : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NamesMatchIgnoringCase, ComparesCapitals) {
  EXPECT_EQ(names_match_ignoring_case(GetParam().a, GetParam().b), GetParam().match);
}

const MatchCase match_cases[] = {
    {"small and capital", "foo.lst", "FOO.LST", true},
    {"mixed", "Foo.Lst", "fOO.lST", true},
    {"both empty", "", "", true},
    {"lengths differ", "foo", "foo.lst", false},
    {"a letter differs", "foo.lst", "FOO.LSU", false},
    {"accented letters", "\x84\x94\x81\x82\xa4\x86\x87", "\x8e\x99\x9a\x90\xa5\x8f\x80", true},
    {"the byte 91h has no capital", "\x91", "\x92", false},
    {"brackets are no letters", "[", "{", false},
    {"at sign and grave are no letters", "@", "`", false},
};

INSTANTIATE_TEST_SUITE_P(Paths, NamesMatchIgnoringCase, ::testing::ValuesIn(match_cases),
                         testing::NameFromWhat{});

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

struct ResolveCase {
  const char *what;
  std::string path; // "@" stands for the working directory's absolute path
  std::string resolved;
};

class ResolvePath : public ResolvePathTest, public ::testing::WithParamInterface<ResolveCase> {
protected:
  std::string absolute(const std::string &path) const {
    return path.starts_with('@') ? directory.string() + path.substr(1) : path;
  }
};

TEST_P(ResolvePath, FindsEachComponentIgnoringCase) {
  EXPECT_EQ(resolve_path(absolute(GetParam().path)), absolute(GetParam().resolved));
}

const ResolveCase resolve_cases[] = {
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
    {"absolute", "@/SRC/FOO.LST", "@/src/foo.lst"},
    {"root_only", "/", "/"},
};

INSTANTIATE_TEST_SUITE_P(Paths, ResolvePath, ::testing::ValuesIn(resolve_cases),
                         testing::NameFromWhat{});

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
