#include "platform/linux/scan_log_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/linux/scratch_folder.h"

namespace dw::platform::linux_backend {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ScanLogLocationTest, AWritableApplicationFolderKeepsTheHistory) {
  dw::testing::ScratchFolder app;
  EXPECT_EQ(ScanLogPath(app.Path()), app / "scan.log");
}

TEST(ScanLogLocationTest, OtherwiseTheUsersDataFolderIsUsedAndCreated) {
  dw::testing::ScratchFolder home;
  const std::string unusable = home / "not-there";  // no folder: nothing can be written there
  {
    ScopedEnv data("XDG_DATA_HOME", home / "data");
    EXPECT_EQ(ScanLogPath(unusable), home / "data/Quillane/Corvantis Drive Warden Kit/scan.log");
    struct stat st {};
    EXPECT_EQ(::stat((home / "data/Quillane/Corvantis Drive Warden Kit").c_str(), &st), 0);
  }
  {
    ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    ScopedEnv user("HOME", home.Path());
    EXPECT_EQ(ScanLogPath(unusable),
              home / ".local/share/Quillane/Corvantis Drive Warden Kit/scan.log");
  }
}

TEST(ScanLogLocationTest, TheApplicationFolderIsTheTestProgramsOwn) {
  EXPECT_EQ(ApplicationFolder(), std::string(DW_TEST_BINARY_DIR));
}

}  // namespace
}  // namespace dw::platform::linux_backend
