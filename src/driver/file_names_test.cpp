#include "driver/file_names.h"

#include "driver/run_state.h"
#include "files/host_files.h"
#include "listing/scanner.h"
#include "report/report.h"
#include "support/case_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane {
namespace {

using testing::PrintTo;

struct TailCase {
  const char *what;
  std::vector<const char *> arguments;
  const char *tail;
};

class CommandTailFrom : public ::testing::TestWithParam<TailCase> {};

TEST_P(CommandTailFrom, JoinsArgumentsWithOneBlankBetweenThem) {
  EXPECT_EQ(command_tail_from(GetParam().arguments), GetParam().tail);
}

const TailCase tail_cases[] = {
    {"no arguments", {}, ""},
    {"one word", {"foo"}, "foo"},
    {"two words", {"foo", "bar"}, "foo bar"},
    {"blanks inside an argument kept", {"  foo ", "bar"}, "  foo  bar"},
    {"one empty argument", {""}, ""},
    {"empty arguments still separated", {"", "foo", ""}, " foo "},
};

INSTANTIATE_TEST_SUITE_P(FileNames, CommandTailFrom, ::testing::ValuesIn(tail_cases),
                         testing::NameFromWhat{});

// A command tail and its listing name; the report name has ".REF" in place of ".LST". A
// backslash or a drive's ":" parts a path on Windows alone, so such a tail has a name of each.
struct StemCase {
  const char *what;
  const char *tail;
  const char *listing;
  const char *windows_listing = nullptr; // where it differs on Windows
};

bool backslash_parts_paths() {
  return host_path_separators().find('\\') != std::string_view::npos;
}

class DeriveFileNames : public ::testing::TestWithParam<StemCase> {
protected:
  void TearDown() override { reset_run_state(); }
};

TEST_P(DeriveFileNames, CutTheUpperCasedTailBeforeTheFirstDotOfItsLastComponent) {
  const StemCase &stem = GetParam();
  driver_values.command_tail = stem.tail;
  derive_file_names();
  const std::string listing = backslash_parts_paths() && stem.windows_listing != nullptr
                                  ? stem.windows_listing
                                  : stem.listing;
  EXPECT_EQ(listing_name, listing);
  EXPECT_EQ(report_name, listing.substr(0, listing.size() - 4) + ".REF");
}

const StemCase stem_cases[] = {
    {"plain", "foo", "FOO.LST"},
    {"extension dropped", "foo.asm", "FOO.LST"},
    {"listing named in full", "FOO.LST", "FOO.LST"},
    {"two extensions", "foo.tar.asm", "FOO.LST"},
    {"current directory", "./foo", "./FOO.LST"},
    {"parent directory with an extension", "../src/foo.asm", "../SRC/FOO.LST"},
    {"dot in a directory name", "my.project/foo", "MY.PROJECT/FOO.LST"},
    {"dot in a directory and an extension", "my.project/foo.asm", "MY.PROJECT/FOO.LST"},
    {"name beginning with a dot", "src/.foo", "SRC/.LST"},
    {"leading dot leaves no stem", ".foo", ".LST"},
    {"trailing separator", "src/", "SRC/.LST"},
    {"trailing blank kept", "foo ", "FOO .LST"},
    {"second word kept", "foo bar", "FOO BAR.LST"},
    {"directory kept", "src/prog", "SRC/PROG.LST"},
    {"empty", "", ".LST"},
    {"backslashes", "..\\src\\foo", ".LST", "..\\SRC\\FOO.LST"},
    {"dot in a folder after a drive", "c:\\my.dir\\foo", "C:\\MY.LST", "C:\\MY.DIR\\FOO.LST"},
    {"dot in a user's folder", "C:\\Users\\first.last\\foo", "C:\\USERS\\FIRST.LST",
     "C:\\USERS\\FIRST.LAST\\FOO.LST"},
    {"drive relative", "c:foo.asm", "C:FOO.LST"},
    {"dot right after a drive", "c:.foo", "C:.LST"},
};

INSTANTIATE_TEST_SUITE_P(FileNames, DeriveFileNames, ::testing::ValuesIn(stem_cases),
                         testing::NameFromWhat{});

} // namespace
} // namespace morvane
