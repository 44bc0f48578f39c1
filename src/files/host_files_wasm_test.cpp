// The file calls of the WebAssembly host (host_files_wasm.js) under Node, while another program
// changes the directory they read.

#include "files/host_files.h"
#include "files/paths.h"
#include "support/temp_dir.h"

#include <emscripten/emscripten.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// A directory of twenty names and one more that another program moves away while it is read.
struct ChangingDirectory {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  std::vector<Text> kept;

  ChangingDirectory() {
    for (int k = 0; k < 20; ++k)
      kept.push_back("file" + std::to_string(k));
    kept.push_back("prog.lst");
    for (const Text &name : kept)
      testing::write_file(dir / name, name);
    testing::write_file(dir / "gone", "gone");
    rename_after_next_directory_reading((dir / "gone").c_str(), (elsewhere / "gone").c_str());
  }
};

TEST(DirectoryReading, EntryGoneWhileReadLeavesEveryOtherName) {
  ChangingDirectory changing;
  std::vector<Text> names = host_directory_names(changing.dir.path);
  std::sort(names.begin(), names.end());
  std::sort(changing.kept.begin(), changing.kept.end());
  EXPECT_EQ(names, changing.kept);
}

// A listing whose name differs in case is found, whatever else leaves its directory meanwhile.
TEST(DirectoryReading, EntryGoneWhileReadLeavesACaseVariantFound) {
  ChangingDirectory changing;
  EXPECT_EQ(resolve_path(changing.dir / "PROG.LST"), changing.dir / "prog.lst");
}

} // namespace
} // namespace morvane
