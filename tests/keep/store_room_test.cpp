#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <string>

#include "keep/keep_store_fixture.h"
#include "keep/store_room.h"
#include "platform/linux/ext4_image.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::WriteBytes;
using ::testing::HasSubstr;

TEST(StoreRoomTest, LeavesFivePercentOrOneGibibyte) {
  constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
  EXPECT_EQ(RoomToLeave(1000), 50u);
  EXPECT_EQ(RoomToLeave(10 * kGiB), 512ull * 1024 * 1024);
  EXPECT_EQ(RoomToLeave(2000 * kGiB), kGiB);
  // Exactly the reserve left is enough; one byte less is not.
  EXPECT_NO_THROW(CheckRoomFor(950, {1000, 1000, 1}));
  EXPECT_THROW(CheckRoomFor(951, {1000, 1000, 1}), platform::PlatformError);
  EXPECT_THROW(CheckRoomFor(5000, {1000, 1000, 1}), platform::PlatformError);
}

// A store on a small disk that already holds a filler: a copy that would leave 4 % is refused
// before anything is written, one that leaves 14 % goes ahead.
class StoreOnASmallDiskTest : public KeepStoreTest {
 protected:
  void SetUp() override {
    const std::string disk = scratch / "disk";
    MakeFolder(disk);
    mount_.emplace(disk, "4m");
    if (!mount_->Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    store = disk + "/Kept";
    WriteBytes(disk + "/filler", std::string(2 * 1024 * 1024, 'f'));
    struct statvfs st {};
    ASSERT_EQ(::statvfs(disk.c_str(), &st), 0);
    total_ = st.f_blocks * st.f_frsize;
    free_ = st.f_bavail * st.f_frsize;
    disk_ = disk;
  }

  // Bytes of a file whose copy leaves `percent` of the disk free.
  std::size_t Leaving(int percent) const { return free_ - total_ * percent / 100; }

  std::uint64_t FreeNow() const {
    struct statvfs st {};
    ::statvfs(disk_.c_str(), &st);
    return st.f_bavail * st.f_frsize;
  }

  std::optional<dw::testing::TmpfsMount> mount_;
  std::string disk_;
  std::uint64_t total_ = 0;
  std::uint64_t free_ = 0;
};

TEST_F(StoreOnASmallDiskTest, ACopyThatWouldLeaveTooLittleIsRefusedBeforeWriting) {
  WriteBytes(drive + "/big.exe", std::string(Leaving(4), 'b'));
  Keeper keeper(Services());
  std::string message;
  try {
    keeper.Keep(root, "E:", "big.exe", "E:\\big.exe", false, scan::KeptKind::kRuled);
  } catch (const platform::PlatformError& e) {
    message = e.what();
  }
  EXPECT_THAT(message, HasSubstr("A copy needs "));
  EXPECT_THAT(message, HasSubstr("would leave only "));
  EXPECT_EQ(FreeNow(), free_);  // nothing was written
  EXPECT_TRUE(StoreNames().empty());
  EXPECT_TRUE(files.Exists(drive + "/big.exe"));
}

TEST_F(StoreOnASmallDiskTest, ACopyThatLeavesEnoughGoesAhead) {
  WriteBytes(drive + "/big.exe", std::string(Leaving(14), 'b'));
  EXPECT_EQ(KeepAndRemove("big.exe", false), "1");
  EXPECT_FALSE(files.Exists(drive + "/big.exe"));
  EXPECT_GE(FreeNow(), total_ / 20);
}

// Tiny files take a whole block each on the store's disk: what the rule counts is that room, not
// their bytes, so the copy that would fill the disk is refused before anything is written.
TEST_F(StoreOnASmallDiskTest, ManyTinyFilesCountTheBlocksTheyTake) {
  struct statvfs st {};
  ASSERT_EQ(::statvfs(disk_.c_str(), &st), 0);
  const std::uint64_t block = st.f_bsize;
  const std::uint64_t freeBlocks = free_ / block;
  const struct {
    const char* what;
    std::uint64_t files;
    bool refused;
  } cases[] = {
      {"a third of the free blocks", freeBlocks / 3, false},
      {"more files than free blocks", freeBlocks + 50, true},
      {"just short of the free blocks", freeBlocks - 10, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dw::testing::RemoveAll(drive + "/Recycler");
    dw::testing::RemoveAll(store);
    MakeFolder(drive + "/Recycler");
    for (std::uint64_t i = 0; i < c.files; ++i) {
      WriteBytes(drive + "/Recycler/" + std::to_string(i), "x");
    }
    const std::uint64_t before = FreeNow();
    Keeper keeper(Services());
    std::string message;
    try {
      keeper.Keep(root, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
    } catch (const platform::PlatformError& e) {
      message = e.what();
    }
    if (c.refused) {
      EXPECT_THAT(message, HasSubstr("would leave only "));
      EXPECT_EQ(FreeNow(), before);  // nothing was written
    } else {
      EXPECT_EQ(message, "");
      EXPECT_GE(FreeNow(), total_ / 20);
    }
  }
}

}  // namespace
}  // namespace dw::keep
