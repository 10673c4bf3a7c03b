// scan.log stays line-whole on the real Linux backend: each new line starts on a line of its own,
// and a write that a full disk cuts short leaves nothing behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/linux/append_lock.h"
#include "platform/linux/ext4_image.h"
#include "platform/linux/linux_file_system.h"
#include "platform/linux/scratch_folder.h"
#include "platform/platform_error.h"
#include "scan/scan_history.h"
#include "scan/scan_log_append_cases.h"

namespace dw::platform::linux_backend {
namespace {

// Where the file system keeps no locks, lines are appended without one; any other failure of
// the lock is still an error.
TEST(AppendLock, GoesOnWithoutALockOnlyWhereLocksAreUnavailable) {
  for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL}) EXPECT_TRUE(LockUnavailable(error));
  for (const int error : {EBADF, EINTR, EWOULDBLOCK, EIO}) EXPECT_FALSE(LockUnavailable(error));
  EXPECT_THROW(LockForAppend(-1), PlatformError);  // EBADF
}

using namespace std::string_literals;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PutBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(ScanLogLinesTest, ANewLineStartsOnItsOwnLineWhateverTheFileEndsWith) {
  testing::ScratchFolder dir;
  LinuxFileSystem fs;
  for (const auto& c : testing::ScanLogAppendCases()) {
    const std::string log = dir / "scan.log";
    ::unlink(log.c_str());
    if (c.before) PutBytes(log, *c.before);
    scan::AppendToScanLog(fs, log, "new");
    const std::string after = Bytes(log);
    EXPECT_EQ(after, c.after) << c.label;
    EXPECT_EQ(scan::HistoryItems(after).back(), "new") << c.label;
  }
}

// A tmpfs of four pages. scan.log fills all but ten bytes of its last page and a filler file
// takes every other page, so an append writes ten bytes and then meets a full disk.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
    mountPoint_ = dir_ / "disk";
    ::mkdir(mountPoint_.c_str(), 0755);
    disk_ = std::make_unique<testing::TmpfsMount>(mountPoint_, "16k");
    if (!disk_->Mounted()) GTEST_FAIL() << disk_->Error();
    log = mountPoint_ + "/scan.log";
    before = std::string(4084, 'x') + "\r\n";
    PutBytes(log, before);
    filler_ = mountPoint_ + "/filler";
    const int fd = ::open(filler_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string page(4096, 'f');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    ::close(fd);
  }
  void FreeSpace() { ::unlink(filler_.c_str()); }

  std::string log, before;

 private:
  testing::ScratchFolder dir_;
  std::string mountPoint_, filler_;
  std::unique_ptr<testing::TmpfsMount> disk_;
};

TEST_F(FullDisk, AFailedAppendLeavesNoFragmentAndTheNextLineIsWhole) {
  const std::string line =
      "USB was scanned on 8/31/2021 3:05:09 PM and no viruses/threats were found.";
  // The disk really does take part of a write before it is full.
  {
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::write(fd, line.data(), line.size()), 10);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(before.size())), 0);
    ::close(fd);
  }

  LinuxFileSystem fs;
  try {
    scan::AppendToScanLog(fs, log, line);
    ADD_FAILURE() << "the append on a full disk did not fail";
  } catch (const PlatformError& e) {
    EXPECT_STREQ(e.what(), "No space left on device");
  }
  EXPECT_EQ(Bytes(log), before);

  FreeSpace();
  scan::AppendToScanLog(fs, log, line);
  EXPECT_EQ(Bytes(log), before + line + "\r\n");
}

}  // namespace
}  // namespace dw::platform::linux_backend
