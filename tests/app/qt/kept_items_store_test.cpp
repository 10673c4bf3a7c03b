// The Kept Items window over the real store: entries kept from a folder standing for a drive,
// restored into a folder the user picks and forgotten for good, with the platform's own file
// calls and hashing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "app/qt/kept_items_window.h"
#include "app/qt/qt_app.h"
#include "keep/folder_root.h"
#include "keep/keeper.h"
#include "keep/kept_store.h"
#include "platform/linux/linux_host_files.h"
#include "platform/linux/linux_sha256.h"

namespace dw::app::qt {
namespace {

namespace fs = std::filesystem;
using dw::testing::ReadBytes;
using dw::testing::WriteBytes;

// The stick is gone by the time the user restores: no drive is present anywhere.
class NoDrives : public platform::DrivePlaces {
 public:
  std::optional<platform::DrivePlace> Find(const std::string&) override { return std::nullopt; }
};

class KeptItemsStoreTest : public ::testing::Test {
 protected:
  KeptItemsStoreTest() {
    fs::remove_all(scratch);
    fs::create_directories(drive);
    fs::create_directories(rescued);
  }
  ~KeptItemsStoreTest() override { fs::remove_all(scratch); }

  keep::StoreServices Services() {
    return {files, sha, places, scratch + "/Kept", [this] { return ++clock; }};
  }
  // Keeps a root file and removes it, as a scan does after a Yes.
  void KeepAndRemove(const std::string& name) {
    keep::Keeper keeper(Services());
    keeper.Keep(root, "E:", name, "E:\\" + name, false, scan::KeptKind::kRuled);
    root.RemoveFile(name);
  }

  QApplication& application = TestApplication();
  std::string scratch =
      (fs::temp_directory_path() / ("dw-kept-window-" + std::to_string(::getpid()))).string();
  std::string drive = scratch + "/drive", rescued = scratch + "/rescued";
  dw::testing::FolderRoot root{drive};
  platform::linux_backend::LinuxHostFiles files;
  platform::linux_backend::LinuxSha256 sha;
  NoDrives places;
  std::int64_t clock = 1'700'000'000;
};

TEST_F(KeptItemsStoreTest, RestoresIntoThePickedFolderAndForgetsForGood) {
  WriteBytes(drive + "/thesis.doc", "chapter one");
  WriteBytes(drive + "/photo.jpg", std::string(3000, '\xff'));
  KeepAndRemove("thesis.doc");
  KeepAndRemove("photo.jpg");
  ASSERT_FALSE(fs::exists(drive + "/thesis.doc"));

  keep::KeptStore store(Services());
  KeptItemsWindow window;
  std::vector<std::string> prompts;
  window.SetFolderPrompt([&](QWidget*, const QString& caption) {
    prompts.push_back(caption.toStdString());
    return std::optional<std::string>(rescued);
  });
  window.SetStore(&store);
  window.Open();
  QTreeWidget& list = *window.list();
  ASSERT_EQ(list.topLevelItemCount(), 2);
  // Named by their paths on the mounted drive, the drive by its folder: its letter was only
  // this program's name for it.
  const std::string thesis = drive + "/thesis.doc";
  EXPECT_EQ(list.topLevelItem(0)->text(2).toStdString(), drive + "/photo.jpg") << "newest first";
  EXPECT_EQ(list.topLevelItem(1)->text(2).toStdString(), thesis);

  std::vector<SeenBox> seen;
  list.setCurrentItem(list.topLevelItem(1));
  AnswerNextBox(QMessageBox::Ok, seen);  // its drive is absent
  AnswerNextBox(QMessageBox::No, seen);  // keep the copy
  window.restoreButton()->click();
  EXPECT_THAT(prompts, ::testing::ElementsAre("Choose a folder to restore " + thesis + " into"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text, thesis + " cannot go back to its place: the drive " + drive +
                              " is not present.\n\nChoose a folder to restore it into.");
  EXPECT_EQ(seen[1].text.rfind(thesis + " was restored into " + rescued + ".\n\n", 0), 0u);
  EXPECT_EQ(ReadBytes(rescued + "/thesis.doc"), "chapter one");
  EXPECT_EQ(list.topLevelItem(1)->text(2).toStdString(), thesis + " (restored)");

  // Restoring it again finds the name taken and says so; nothing is overwritten.
  list.setCurrentItem(list.topLevelItem(1));
  AnswerNextBox(QMessageBox::Ok, seen);
  AnswerNextBox(QMessageBox::Ok, seen);
  window.restoreButton()->click();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3].icon, QMessageBox::Warning);
  EXPECT_THAT(seen[3].text, ::testing::HasSubstr("already exists"));

  list.setCurrentItem(list.topLevelItem(0));
  AnswerNextBox(QMessageBox::Yes, seen);
  window.forgetButton()->click();
  ASSERT_EQ(list.topLevelItemCount(), 1);
  EXPECT_EQ(list.topLevelItem(0)->text(2).toStdString(), thesis + " (restored)");
  EXPECT_EQ(store.List().size(), 1u);
}

}  // namespace
}  // namespace dw::app::qt
