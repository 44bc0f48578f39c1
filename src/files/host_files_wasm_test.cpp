// The file calls of the WebAssembly host (host_files_wasm.js) under Node, reading a directory that
// another program changes meanwhile or that holds a name Node cannot give.

#include "files/host_files.h"
#include "files/paths.h"
#include "support/case_names.h"
#include "support/temp_dir.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace morvane {
namespace {

// Node's next reading of a directory is followed at once by a rename of `from` to `to`: the
// entry goes after its name was read and before the file layer has handed it out.
EM_JS(void, rename_after_next_directory_reading, (const char *from, const char *to), {
  const fs = require('fs');
  const reading = fs.readdirSync;
  const from_path = UTF8ToString(from);
  const to_path = UTF8ToString(to);
  fs.readdirSync = function() {
    fs.readdirSync = reading;
    const names = reading.apply(fs, arguments);
    fs.renameSync(from_path, to_path);
    return names;
  };
});

// A file in `directory` whose name is "x" and the byte FFh, which is no UTF-8: made through Node,
// as emscripten hands Node every name as UTF-8 text.
EM_JS(void, make_file_of_byte_name, (const char *directory), {
  const name = Buffer.concat([ Buffer.from(UTF8ToString(directory) + '/x'), Buffer.from([0xff]) ]);
  require('fs').writeFileSync(name, 'x');
});

// Removes that file again, which no call of emscripten's can name.
EM_JS(void, remove_file_of_byte_name, (const char *directory), {
  const name = Buffer.concat([ Buffer.from(UTF8ToString(directory) + '/x'), Buffer.from([0xff]) ]);
  require('fs').unlinkSync(name);
});

// What else is in the directory read: an entry that another program moves away while it is
// read, or a name that Node gives as text that names no entry.
enum class Other { gone_while_read, byte_name };

struct OtherCase {
  const char *what;
  Other other;
};

void PrintTo(const OtherCase &c, std::ostream *out) {
  *out << c.what;
}

// A directory of twenty names, "prog.lst" and the other entry.
class DirectoryReading : public ::testing::TestWithParam<OtherCase> {
protected:
  testing::TempDir dir;
  testing::TempDir elsewhere;
  std::vector<Text> kept;

  void SetUp() override {
    for (int k = 0; k < 20; ++k)
      kept.push_back("file" + std::to_string(k));
    kept.push_back("prog.lst");
    for (const Text &name : kept)
      testing::write_file(dir / name, name);
    if (GetParam().other == Other::byte_name) {
      make_file_of_byte_name(dir.path.c_str());
      return;
    }
    testing::write_file(dir / "gone", "gone");
    rename_after_next_directory_reading((dir / "gone").c_str(), (elsewhere / "gone").c_str());
  }

  void TearDown() override {
    if (GetParam().other == Other::byte_name)
      remove_file_of_byte_name(dir.path.c_str());
  }
};

TEST_P(DirectoryReading, ListsEveryOtherName) {
  std::vector<Text> names = host_directory_names(dir.path);
  std::sort(names.begin(), names.end());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names, kept);
}

// A listing whose name differs in case is found, whatever else its directory holds.
TEST_P(DirectoryReading, FindsACaseVariant) {
  EXPECT_EQ(resolve_path(dir / "PROG.LST"), dir / "prog.lst");
}

const OtherCase other_cases[] = {
    {"an entry gone while the directory is read", Other::gone_while_read},
    {"a name that is no UTF-8", Other::byte_name},
};

INSTANTIATE_TEST_SUITE_P(HostFiles, DirectoryReading, ::testing::ValuesIn(other_cases),
                         testing::NameFromWhat{});

} // namespace
} // namespace morvane
