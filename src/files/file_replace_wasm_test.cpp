// The replace under Node stopped at each of its file calls in turn, another program acting
// there: the stops of tests/support/system_call_stops_wasm.js, as the POSIX whole-run tests trace
// the native tool at its system calls (tests/replace_races_posix_test.cpp).

#include "files/file_replace.h"

#include "files/host_files.h"
#include "files/line_files.h"
#include "support/case_names.h"
#include "support/failures.h"
#include "support/temp_dir.h"
#include "support/work_dir.h"
#include "text/failure.h"

#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

namespace morvane {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// From the next counted file call on, the `at`th (from 0) is preceded by a rename of `from`
// over `to`.
EM_JS(void, stop_at_file_call, (int at, const char *from, const char *to), {
  Module['systemCallStops'] =
      {count : 0, at : at, from : UTF8ToString(from), to : UTF8ToString(to)};
});

// How many file calls were counted since `stop_at_file_call`, which stops no more.
EM_JS(int, file_calls_counted, (), {
  const count = Module['systemCallStops'].count;
  delete Module['systemCallStops'];
  return count;
});

const std::string old_text = "old listing";
const std::string new_text = "new listing";
const std::string saved_text = "saved by an editor";

// What another program does at a stop: it renames an entry of its own over a name.
enum class Planted { symbolic_link, hard_link, save };

struct RaceCase {
  const char *what;
  Planted planted;  // a link to a file the run must never touch, or a save of the listing
  const char *over; // the name it takes
};

void PrintTo(const RaceCase &c, std::ostream *out) {
  *out << c.what;
}

class ReplaceStopped : public ::testing::TestWithParam<RaceCase> {
protected:
  void TearDown() override { reset_files(); }
};

// At every file call of the replace, a link to a file the run must never touch takes the
// scratch file's name, or an editor saves the listing by its own rename. The listing keeps its
// old or its new text, or the save; the file linked to is never changed; the run's own names
// are all gone unless the scratch keeps the new text after a failure.
TEST_P(ReplaceStopped, AtAnyFileCallKeepsTheListingOrTheSave) {
  const RaceCase &race = GetParam();
  const bool is_save = race.planted == Planted::save;
  const testing::TempDir elsewhere;
  testing::write_file(elsewhere / "secret", "secret");
  int stops_reached = 0;
  for (int at = 0;; ++at) {
    const testing::WorkDir work_dir;
    const fs::path directory = work_dir.path();
    testing::write_file(directory / "prog.lst", old_text);
    const fs::path planted = directory / "planted";
    if (is_save)
      testing::write_file(planted, saved_text);
    else if (race.planted == Planted::symbolic_link)
      fs::create_symlink(elsewhere / "secret", planted);
    else // by linkat, which the file layer's library gives Node's own links
      ASSERT_EQ(linkat(AT_FDCWD, (elsewhere / "secret").c_str(), AT_FDCWD, planted.c_str(), 0), 0);
    HostStatus read;
    open_input("prog.lst", 1);
    read = input_status(1);
    close_all();
    NewFile scratch{HostFile{}, open_scratch_output("", 2)};
    write_item(2, new_text);
    scratch.file = detach_output(2);

    stop_at_file_call(at, planted.c_str(), (directory / race.over).c_str());
    const int failure_number =
        testing::failure_raised_by([&] { replace_file(scratch, "prog.lst", read); });
    if (file_calls_counted() <= at)
      break;
    ++stops_reached;

    Files files = testing::files_in(directory.string());
    const std::string listing = files["prog.lst"];
    files.erase("prog.lst");
    EXPECT_EQ(testing::read_file(elsewhere / "secret"), "secret") << "call " << at;
    if (is_save) {
      EXPECT_EQ(listing, saved_text) << "call " << at;
      EXPECT_TRUE(failure_number == 0 || failure_number == failure::index_out_of_range)
          << "call " << at << ": failure " << failure_number;
      const Files left = failure_number == 0 ? Files{} : Files{{"TEMP.TXT", new_text}};
      EXPECT_EQ(files, left) << "call " << at;
    } else {
      EXPECT_TRUE(listing == old_text || listing == new_text) << "call " << at;
      EXPECT_TRUE(failure_number == 0 || failure_number == failure::write_protected)
          << "call " << at << ": failure " << failure_number;
      // The link stays where it was put, and nothing else is left. Put there in the instant
      // between the last look at the scratch's name and its removal, which no POSIX call makes
      // one step, it goes with the name: a link of the tool's own name, never what it points at.
      const std::string link_text =
          race.planted == Planted::symbolic_link ? "-> " + (elsewhere / "secret") : "secret";
      const Files link = {{"TEMP.TXT", link_text}};
      EXPECT_TRUE(files == link || (files.empty() && listing == new_text)) << "call " << at;
    }
  }
  // Every call of the replace was stopped at, before its first look to after its last step.
  EXPECT_GT(stops_reached, 10);
}

const RaceCase race_cases[] = {
    {"the scratch file's name taken by a symbolic link", Planted::symbolic_link, "TEMP.TXT"},
    {"the scratch file's name taken by a hard link", Planted::hard_link, "TEMP.TXT"},
    {"the listing saved by an editor's rename", Planted::save, "prog.lst"},
};

INSTANTIATE_TEST_SUITE_P(FileReplace, ReplaceStopped, ::testing::ValuesIn(race_cases),
                         testing::NameFromWhat{});

} // namespace
} // namespace morvane
