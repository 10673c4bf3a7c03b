#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "keep/keep_store_fixture.h"
#include "platform/linux/ext4_image.h"

namespace dw::keep {
namespace {

using dw::testing::MakeFolder;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;

// A copy or a restore that stops midway must leave nothing behind in the hashing the services
// share: the next file's hash would be wrong, and its entry could never come back.
struct StoppedMidway {
  const char* what;
  // Makes the failure happen; returns false to skip where the machine cannot stage it.
  std::function<bool(KeepStoreTest&)> fail;
};

// The fixture's drive and store, set up afresh for each kind of stop.
class Stage : public KeepStoreTest {
 public:
  void TestBody() override {}
};

// Bytes that span several read pieces, so that the failure comes after some were hashed.
std::string Bytes(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

bool KeepFails(KeepStoreTest& t, const std::string& name, bool isFolder) {
  Keeper keeper(t.Services());
  try {
    keeper.Keep(t.root, "E:", name, "E:\\" + name, isFolder, scan::KeptKind::kRuled);
  } catch (const platform::PlatformError&) {
    return true;
  }
  return false;
}

const StoppedMidway kStops[] = {
    {"a read error on the drive",
     [](KeepStoreTest& t) {
       MakeFolder(t.drive + "/Recycler");
       WriteBytes(t.drive + "/Recycler/big.exe", Bytes(300000, 'b'));
       t.root.failingFile = "big.exe";
       t.root.failAfter = 100000;
       const bool failed = KeepFails(t, "Recycler", true);
       t.root.failingFile.clear();
       return failed;
     }},
    {"a stick pulled during the copy",
     [](KeepStoreTest& t) {
       MakeFolder(t.drive + "/Recycler");
       WriteBytes(t.drive + "/Recycler/big.exe", Bytes(300000, 'p'));
       t.root.failingFile = "big.exe";
       t.root.failAfter = 70000;
       t.root.failure = "No such device";
       t.root.present = false;
       const bool failed = KeepFails(t, "Recycler", true);
       t.root.failingFile.clear();
       t.root.present = true;
       return failed;
     }},
    {"a store that fills up",
     [](KeepStoreTest& t) {
       const std::string small = t.scratch / "small";
       MakeFolder(small);
       dw::testing::TmpfsMount mount(small, "256k");
       if (!mount.Mounted()) return false;
       const std::string kept = t.store;
       t.store = small + "/Kept";
       WriteBytes(t.drive + "/big.exe", Bytes(600000, 'f'));
       t.root.sizesUnknown = true;  // so that it is not refused before the copy begins
       const bool failed = KeepFails(t, "big.exe", false);
       t.root.sizesUnknown = false;
       t.store = kept;
       return failed;
     }},
    {"a restore whose destination fills up",
     [](KeepStoreTest& t) {
       WriteBytes(t.drive + "/large.bin", Bytes(600000, 'r'));
       const std::string id = t.KeepAndRemove("large.bin", false);
       const std::string small = t.scratch / "small";
       MakeFolder(small);
       dw::testing::TmpfsMount mount(small, "256k");
       if (!mount.Mounted()) return false;
       KeptStore kept(t.Services());
       try {
         kept.Restore(id, small);
       } catch (const platform::PlatformError&) {
         return true;
       }
       return false;
     }},
};

TEST(HashStateTest, AStopMidwaySpoilsNoLaterKeepOrRestore) {
  for (const StoppedMidway& stop : kStops) {
    SCOPED_TRACE(stop.what);
    Stage t;
    // An entry kept before anything went wrong.
    WriteBytes(t.drive + "/old.inf", "[autorun]\r\nopen=old.exe\r\n");
    const std::string oldId = t.KeepAndRemove("old.inf", false);

    if (!stop.fail(t)) {
      ADD_FAILURE() << "the failure could not be staged";
      continue;
    }

    // On the same services: a new keep and its restore, byte for byte.
    const std::string bytes = Bytes(150000, 'n');
    WriteBytes(t.drive + "/autorun.inf", bytes);
    const std::string newId = t.KeepAndRemove("autorun.inf", false);
    KeptStore kept(t.Services());
    ASSERT_NO_THROW(kept.Restore(newId, std::nullopt));
    EXPECT_EQ(ReadBytes(t.drive + "/autorun.inf"), bytes);

    // And the older good entry still checks out.
    const std::string chosen = t.scratch / "chosen";
    MakeFolder(chosen);
    ASSERT_NO_THROW(kept.Restore(oldId, chosen));
    EXPECT_EQ(ReadBytes(chosen + "/old.inf"), "[autorun]\r\nopen=old.exe\r\n");
  }
}

}  // namespace
}  // namespace dw::keep
