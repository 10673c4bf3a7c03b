// The programs these tests start keep copies of what they remove in the user's data folder:
// point it into the build tree, so no test writes to the real one.
#include <cstdlib>
#include <filesystem>

namespace {

const bool kPrivateDataHome = [] {
  std::filesystem::create_directories(DW_SCRATCH_DIR "/data");
  return ::setenv("XDG_DATA_HOME", DW_SCRATCH_DIR "/data", 1) == 0;
}();

}  // namespace
