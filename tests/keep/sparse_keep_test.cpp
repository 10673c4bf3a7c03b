// Files with holes on the real Linux backend: a folder on the build tree's disk (ext4 keeps
// holes) stands for the drive. Only their data runs are read, stored and written back.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <tuple>

#include "keep/keep_store_fixture.h"
#include "keep/store_layout.h"
#include "platform/linux/linux_opened_root.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;
using platform::DataExtent;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr std::uint64_t kGiB = 1ull << 30;
// Far more than the few blocks a test plants, far less than the files' lengths.
constexpr std::uint64_t kLittle = 1 << 20;

std::uint64_t HeldBytes(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(st.st_blocks) * 512;
}

std::uint64_t Length(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return UINT64_MAX;
  return static_cast<std::uint64_t>(st.st_size);
}

// A file of `size` bytes holding only `blocks` (offset, bytes); the rest is holes.
void MakeSparse(const std::string& path, std::uint64_t size,
                const std::vector<std::pair<std::uint64_t, std::string>>& blocks) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << std::strerror(errno);
  for (const auto& [offset, bytes] : blocks) {
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
              static_cast<ssize_t>(bytes.size()));
  }
  ::close(fd);
}

// Where a file's data lies, asked of the file system directly.
std::vector<DataExtent> DataMap(const std::string& path) {
  std::vector<DataExtent> map;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return map;
  const auto size = static_cast<off_t>(Length(path));
  for (off_t at = 0; at < size;) {
    const off_t data = ::lseek(fd, at, SEEK_DATA);
    if (data < 0) break;
    const off_t hole = ::lseek(fd, data, SEEK_HOLE);
    map.push_back({static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole - data)});
    at = hole;
  }
  ::close(fd);
  return map;
}

// The bytes of each data run, read where the file system says they are.
std::vector<std::string> DataBytes(const std::string& path) {
  std::vector<std::string> runs;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return runs;
  for (const DataExtent& extent : DataMap(path)) {
    std::string bytes(extent.length, '\0');
    if (::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(extent.offset)) !=
        static_cast<ssize_t>(bytes.size())) {
      bytes = "(short read)";
    }
    runs.push_back(std::move(bytes));
  }
  ::close(fd);
  return runs;
}

// SHA-256 of the whole file as any reader sees it; holes read as zeros and are hashed as zeros
// without going through the file system, which reads gigabytes of them slowly.
std::string FullSha256(const std::string& path) {
  platform::linux_backend::LinuxSha256 sha;
  const std::string zeros(kLittle, '\0');
  std::uint64_t at = 0;
  const auto hashZeros = [&](std::uint64_t upTo) {
    for (; at < upTo; at += std::min<std::uint64_t>(zeros.size(), upTo - at)) {
      sha.Update(zeros.data(), std::min<std::uint64_t>(zeros.size(), upTo - at));
    }
  };
  const auto map = DataMap(path);
  const auto bytes = DataBytes(path);
  for (std::size_t i = 0; i < map.size(); ++i) {
    hashZeros(map[i].offset);
    sha.Update(bytes[i].data(), bytes[i].size());
    at += bytes[i].size();
  }
  hashZeros(Length(path));
  return HexDigest(sha.Finish());
}

std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

class SparseKeepTest : public KeepStoreTest {
 protected:
  void SetUp() override {
    MakeSparse(drive + "/probe", 64 * kLittle, {{kLittle, "x"}});
    if (HeldBytes(drive + "/probe") >= kLittle) {
      GTEST_SKIP() << "the build folder's file system keeps no holes";
    }
    ::unlink((drive + "/probe").c_str());
    opened = std::make_unique<platform::linux_backend::LinuxOpenedRoot>(drive);
    MakeFolder(back);
  }

  std::string KeepAndRemoveFile(const std::string& name) {
    Keeper keeper(Services());
    keeper.Keep(*opened, "E:", name, "E:\\" + name, false, scan::KeptKind::kRuled);
    opened->RemoveFile(name);
    return keeper.LastId();
  }

  // The store's record of the first file of a kept entry.
  ManifestItem FirstFile(const std::string& id) {
    for (ManifestItem& item : ParseManifest(ReadBytes(store + "/" + id + "/manifest.json")).items) {
      if (item.kind == ManifestItem::Kind::kFile) return item;
    }
    return {};
  }

  std::uint64_t StoreHeldBytes(const std::string& id) {
    std::uint64_t held = 0;
    for (const std::string& name : files.List(store + "/" + id)) {
      held += HeldBytes(store + "/" + id + "/" + name);
    }
    return held;
  }

  std::unique_ptr<platform::linux_backend::LinuxOpenedRoot> opened;
  std::string back = scratch / "back";
};

TEST_F(SparseKeepTest, ATwoGigabyteSparseFileIsKeptAsItsDataAndComesBackWithItsHoles) {
  const std::string original = drive + "/Autorun.inf";
  MakeSparse(original, 2 * kGiB,
             {{0, "[autorun]\r\nopen=worm.exe\r\n" + RandomBytes(5000, 1)},
              {kGiB + 12345, RandomBytes(70000, 2)},
              {2 * kGiB - 100, std::string(100, 'e')}});
  const auto map = DataMap(original);
  ASSERT_EQ(map.size(), 3u);
  const std::string hash = FullSha256(original);
  const auto data = DataBytes(original);

  const std::string id = KeepAndRemoveFile("Autorun.inf");
  ASSERT_FALSE(id.empty());
  EXPECT_FALSE(files.Exists(original));

  // The store holds the data runs, one after the other, and where each goes.
  const ManifestItem kept = FirstFile(id);
  ASSERT_TRUE(kept.extents.has_value());
  EXPECT_EQ(*kept.extents, map);
  EXPECT_EQ(kept.size, static_cast<std::int64_t>(2 * kGiB));
  EXPECT_EQ(Length(store + "/" + id + "/" + kept.content), StoredLength(kept));
  EXPECT_LT(StoreHeldBytes(id), kLittle);
  KeptStore keptStore(Services());
  EXPECT_EQ(keptStore.List().at(0).size, static_cast<std::int64_t>(2 * kGiB));

  ASSERT_EQ(keptStore.Restore(id, back), RestoreOutcome::kRestored);
  const std::string restored = back + "/Autorun.inf";
  EXPECT_EQ(Length(restored), 2 * kGiB);
  EXPECT_LT(HeldBytes(restored), kLittle);
  EXPECT_EQ(DataMap(restored), map);
  EXPECT_EQ(DataBytes(restored), data);
  EXPECT_EQ(FullSha256(restored), hash);
}

// A folder mixing holes only, data at the very end, data at the very start and a plain file:
// each comes back as it was, and only a file with holes is recorded by its runs.
TEST_F(SparseKeepTest, AFolderOfSparseAndPlainFilesComesBackAsItWas) {
  const std::string folder = drive + "/Recycler";
  MakeFolder(folder);
  MakeSparse(folder + "/holes only", kGiB, {});
  MakeSparse(folder + "/tail", 3 * kGiB + 7, {{3 * kGiB - 4000, RandomBytes(4007, 3)}});
  MakeSparse(folder + "/head", 512 * kLittle, {{0, RandomBytes(9000, 4)}});
  WriteBytes(folder + "/plain.exe", RandomBytes(300000, 5));
  // Files with the same length, data runs and data bytes hold the same bytes.
  std::map<std::string,
           std::tuple<std::uint64_t, std::vector<DataExtent>, std::vector<std::string>>>
      before;
  for (const std::string& name : files.List(folder)) {
    const std::string path = folder + "/" + name;
    before[name] = {Length(path), DataMap(path), DataBytes(path)};
  }

  Keeper keeper(Services());
  keeper.Keep(*opened, "E:", "Recycler", "E:\\Recycler", true, scan::KeptKind::kRuled);
  opened->RemoveFolderTree("Recycler");
  const std::string id = keeper.LastId();
  EXPECT_LT(StoreHeldBytes(id), kLittle);
  for (const ManifestItem& item :
       ParseManifest(ReadBytes(store + "/" + id + "/manifest.json")).items) {
    if (item.kind != ManifestItem::Kind::kFile) continue;
    EXPECT_EQ(item.extents.has_value(), item.path != "plain.exe") << item.path;
    if (item.path == "holes only") {
      EXPECT_THAT(*item.extents, IsEmpty());
    }
  }

  ASSERT_EQ(KeptStore(Services()).Restore(id, back), RestoreOutcome::kRestored);
  for (const auto& [name, was] : before) {
    const std::string path = back + "/Recycler/" + name;
    EXPECT_EQ(std::make_tuple(Length(path), DataMap(path), DataBytes(path)), was) << name;
  }
  EXPECT_EQ(HeldBytes(back + "/Recycler/holes only"), 0u);
}

// The free-space rule counts what a copy writes: a 1 TB file holding a few blocks fits a store
// of 1 MB, where its length alone would be refused.
TEST_F(SparseKeepTest, TheRoomACopyNeedsIsItsDataNotItsLength) {
  const std::string small = scratch / "small";
  MakeFolder(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  store = small + "/Kept";
  const std::string original = drive + "/Autorun.inf";
  MakeSparse(original, 1024 * kGiB, {{0, "[autorun]"}, {700 * kGiB, RandomBytes(20000, 6)}});
  const auto data = DataBytes(original);
  std::string message;
  std::string id;
  try {
    id = KeepAndRemoveFile("Autorun.inf");
  } catch (const platform::PlatformError& e) {
    message = e.what();
  }
  RestoreOutcome outcome = RestoreOutcome::kDriveAbsent;
  if (!id.empty()) outcome = KeptStore(Services()).Restore(id, back);
  ::umount2(small.c_str(), MNT_DETACH);

  EXPECT_EQ(message, "");
  EXPECT_FALSE(files.Exists(original));
  ASSERT_EQ(outcome, RestoreOutcome::kRestored);
  EXPECT_EQ(Length(back + "/Autorun.inf"), 1024 * kGiB);
  EXPECT_EQ(DataBytes(back + "/Autorun.inf"), data);
}

// Runs that were changed by hand never make a restore write: they are refused as a damaged
// manifest, or as a copy that does not match them, and nothing is left at the destination.
TEST_F(SparseKeepTest, ChangedRunsAreRefusedAndNothingIsRestored) {
  MakeSparse(drive + "/Autorun.inf", 64 * kLittle,
             {{0, RandomBytes(5000, 7)}, {32 * kLittle, RandomBytes(5000, 8)}});
  const std::string id = KeepAndRemoveFile("Autorun.inf");
  const std::string manifestPath = store + "/" + id + "/manifest.json";
  const std::string good = ReadBytes(manifestPath);
  const ManifestItem kept = FirstFile(id);
  ASSERT_TRUE(kept.extents.has_value());
  ASSERT_EQ(kept.extents->size(), 2u);
  const nlohmann::json first = {kept.extents->at(0).offset, kept.extents->at(0).length};
  const std::uint64_t second = kept.extents->at(1).offset;
  const std::uint64_t length = kept.extents->at(1).length;

  const struct {
    const char* what;
    nlohmann::json runs;
    const char* message;
  } cases[] = {
      {"a run moved past the end", {first, {64 * kLittle - 100, length}}, "cannot be read"},
      {"a run longer, so the store holds too little",
       {first, {second, length + 4096}},
       "does not match its recorded hash"},
      {"a run left out, so the store holds too much", {first}, "does not match"},
      {"runs out of order", {{second, length}, first}, "cannot be read"},
  };
  KeptStore keptStore(Services());
  for (const auto& c : cases) {
    nlohmann::json manifest = nlohmann::json::parse(good);
    manifest["items"][0]["extents"] = c.runs;
    ::unlink(manifestPath.c_str());
    WriteBytes(manifestPath, manifest.dump());
    try {
      keptStore.Restore(id, back);
      ADD_FAILURE() << c.what;
    } catch (const platform::PlatformError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
    EXPECT_THAT(files.List(back), IsEmpty()) << c.what;
  }
  ::unlink(manifestPath.c_str());
  WriteBytes(manifestPath, good);
  EXPECT_EQ(keptStore.Restore(id, back), RestoreOutcome::kRestored);
}

// The manifest keeps each file's runs and gives them back; older manifests, which have none,
// read as before; runs that cannot describe the file are refused.
TEST(SparseManifestTest, RunsGoThereAndBackAndBadOnesAreRefused) {
  Manifest manifest;
  manifest.name = "Recycler";
  manifest.items.resize(3);
  manifest.items[0].kind = ManifestItem::Kind::kFolder;
  manifest.items[1].path = "sparse";
  manifest.items[1].size = static_cast<std::int64_t>(4 * kGiB);
  manifest.items[1].content = "000001";
  manifest.items[1].extents = std::vector<DataExtent>{{0, 4096}, {3 * kGiB, 8192}};
  manifest.items[2].path = "plain";
  manifest.items[2].size = 10;
  manifest.items[2].content = "000002";
  const std::string text = ManifestJson(manifest);
  const Manifest back = ParseManifest(text);
  EXPECT_EQ(back.items[1].extents, manifest.items[1].extents);
  EXPECT_EQ(StoredLength(back.items[1]), 4096u + 8192u);
  EXPECT_FALSE(back.items[2].extents.has_value());
  EXPECT_EQ(StoredLength(back.items[2]), 10u);
  EXPECT_EQ(nlohmann::json::parse(text)["items"][2].count("extents"), 0u);

  nlohmann::json tooMany = nlohmann::json::array();
  for (std::uint64_t i = 0; i <= platform::kMostDataExtents; ++i) tooMany.push_back({i * 2, 1});
  const struct {
    const char* what;
    nlohmann::json runs;
  } cases[] = {
      {"an empty run", {{0, 4096}, {8192, 0}}},
      {"overlapping runs", {{0, 4096}, {4095, 10}}},
      {"past the end", {{4 * kGiB - 10, 11}}},
      {"an offset that wraps around", {{UINT64_MAX, 2}}},
      {"a negative offset", {{-1, 5}}},
      {"a fraction", {{0, 1.5}}},
      {"not a pair", {{0, 4096, 1}}},
      {"not a list", "0-4096"},
      {"more runs than a keep records", tooMany},
  };
  for (const auto& c : cases) {
    nlohmann::json changed = nlohmann::json::parse(text);
    changed["items"][1]["extents"] = c.runs;
    EXPECT_THROW(ParseManifest(changed.dump()), platform::PlatformError) << c.what;
  }
}

}  // namespace
}  // namespace dw::keep
