/*
 * Tests the Qt cursor reader, style sheet skin, file icon and history list. The first three read
 * real files: a shared fixture makes a folder, writes the given bytes into it and returns the path
 * as the string the code under test takes. Cursor files are built byte by byte, so a test can
 * choose the hot spot, change the type or cut the file short. The history list needs no files, but
 * its lines reach the view only when events are processed.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/qt/cursor_file.h"
#include "app/qt/file_icon.h"
#include "app/qt/history_list.h"
#include "app/qt/qt_app.h"
#include "app/qt/style_sheet_skin.h"
#include "platform/platform_error.h"

namespace dw::app::qt {
namespace {

namespace fs = std::filesystem;

// A file under the test's own temporary folder, removed at the end.
class TempFiles : public ::testing::Test {
 protected:
  TempFiles() {
    // Runs before the test body, as Qt allows widgets and pixmaps only once an application object
    // exists.
    TestApplication();
    folder_ = fs::temp_directory_path() /
              ("dw-qt-parts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder_);
  }
  ~TempFiles() override { fs::remove_all(folder_); }
  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = PathOf(name);
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // the path is returned. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

 private:
  fs::path folder_;
};

// Low byte first, as cursor files store numbers: 0x1234 becomes 0x34, 0x12.
void Put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// A 32 x 32 cursor in 32-bit colour, opaque red, with its hot spot; `type` 2 is a cursor.
std::string CursorBytes(unsigned hotX, unsigned hotY, unsigned type = 2) {
  // The colour part takes 4096 bytes; the mask has one bit per pixel, 4 bytes per row, so 128
  // bytes.
  const unsigned pixels = 32 * 32 * 4, mask = 32 * 4;
  std::string s;
  Put16(s, 0);
  Put16(s, type);
  Put16(s, 1);
  s += static_cast<char>(32);
  s += static_cast<char>(32);
  s += '\0';
  s += '\0';
  Put16(s, hotX);
  Put16(s, hotY);
  // The image data is 40 + 4096 + 128 = 4264 bytes long and starts at byte 22, after the 6-byte
  // header and one 16-byte entry.
  Put32(s, 40 + pixels + mask);
  Put32(s, 22);
  Put32(s, 40);
  Put32(s, 32);
  Put32(s, 64);  // colour rows and mask rows
  Put16(s, 1);
  Put16(s, 32);
  // The fields above fill 16 bytes of the 40-byte bitmap header; six zero fields of 4 bytes fill
  // the rest.
  for (int i = 0; i < 6; ++i) Put32(s, 0);
  for (unsigned i = 0; i < 32 * 32; ++i) Put32(s, 0xFFFF0000u);
  // Zero mask bits mark pixels as drawn, so the picture has no holes.
  s.append(mask, '\0');
  return s;
}

using CursorFileTest = TempFiles;

TEST_F(CursorFileTest, ReadsTheImageAndHonoursTheHotSpot) {
  const CursorPicture picture = ReadCursorFile(Write("HAND-M.CUR", CursorBytes(5, 9)));
  EXPECT_EQ(picture.image.size(), QSize(32, 32));
  EXPECT_EQ(picture.hotSpot, QPoint(5, 9));
  EXPECT_EQ(QColor(picture.image.pixel(3, 3)), QColor(Qt::red));
  // 31 is the last column of a 32-pixel image, so this hot spot lies on the edge but still inside.
  const QCursor cursor = LoadCursorFile(Write("b.cur", CursorBytes(31, 0)));
  EXPECT_EQ(cursor.hotSpot(), QPoint(31, 0));
}

TEST_F(CursorFileTest, RejectsWhatIsNotACursor) {
  // 60 bytes end 38 bytes into the 40-byte bitmap header, before any pixel.
  const std::string truncated = CursorBytes(1, 1).substr(0, 60);
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"icon.cur", CursorBytes(0, 0, 1)},
           {"text.cur", "not a cursor at all, just some text"},
           {"empty.cur", ""},
           {"truncated.cur", truncated}}) {
    EXPECT_THROW(ReadCursorFile(Write(name, bytes)), platform::PlatformError) << name;
  }
  EXPECT_THROW(ReadCursorFile("/nonexistent/HAND-M.CUR"), platform::PlatformError);
}

using SkinTest = TempFiles;

TEST_F(SkinTest, LoadsAStyleSheetAndAppliesItToTheMainWindowOnly) {
  QWidget window;
  StyleSheetSkin skin(window);
  skin.LoadSkin(Write("o.cjs", "QPushButton { color: navy; }"), "");
  // The handle is the widget's address as a number. Another address is refused, and the refusal
  // must not spoil the right call that follows.
  EXPECT_THROW(skin.ApplyWindow(reinterpret_cast<std::uintptr_t>(&skin)), platform::PlatformError);
  skin.ApplyWindow(reinterpret_cast<std::uintptr_t>(&window));
  EXPECT_EQ(window.styleSheet(), "QPushButton { color: navy; }");
}

TEST_F(SkinTest, RejectsAnEmptyOrUnreadableSkin) {
  QWidget window;
  StyleSheetSkin skin(window);
  // White space alone counts as an empty skin.
  EXPECT_THROW(skin.LoadSkin(Write("blank.cjs", " \n\t"), ""), platform::PlatformError);
  EXPECT_THROW(skin.LoadSkin("/nonexistent/x/o.cjs", ""), platform::PlatformError);
  EXPECT_THROW(skin.ApplyWindow(reinterpret_cast<std::uintptr_t>(&window)), platform::PlatformError)
      << "nothing loaded, nothing to apply";
  EXPECT_TRUE(window.styleSheet().isEmpty());
}

using FileIconTest = TempFiles;

// The window's icon knows its sizes at once but reads its pictures only when one is asked for,
// and then answers as an icon made of the same files straight away.
TEST_F(FileIconTest, ReadsItsFilesOnlyWhenAPictureIsNeeded) {
  std::vector<std::pair<QString, QSize>> files;
  for (const int size : {32, 48, 128}) {
    files.emplace_back(QString::fromStdString(PathOf(std::to_string(size) + ".png")),
                       QSize(size, size));
  }
  const QIcon icon = FileIcon(files);
  // The files do not exist yet.
  EXPECT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{32, 32}, {48, 48}, {128, 128}}));
  EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).isEmpty());

  QIcon ordinary;
  for (const auto& [name, size] : files) {
    // Each size a colour of its own shows which file a picture came from.
    QImage image(size, QImage::Format_ARGB32);
    // Size 32 gives (32, 223, 0) and size 128 gives (128, 127, 0).
    image.fill(QColor(size.width(), 255 - size.width(), 0));
    ASSERT_TRUE(image.save(name));
    ordinary.addFile(name, size);
  }
  // Covers sizes below the smallest file, equal to one, between two and above the largest.
  for (const int asked : {16, 32, 40, 48, 100, 128, 256}) {
    const QSize size(asked, asked);
    EXPECT_EQ(icon.actualSize(size), ordinary.actualSize(size)) << asked;
    EXPECT_EQ(icon.pixmap(size).toImage(), ordinary.pixmap(size).toImage()) << asked;
    EXPECT_EQ(icon.pixmap(size, QIcon::Disabled).toImage(),
              ordinary.pixmap(size, QIcon::Disabled).toImage())
        << asked;
  }
  // Drawn into a rectangle as the ordinary icon is.
  QImage drawn(64, 64, QImage::Format_ARGB32), expected = drawn;
  // A new QImage holds undefined pixels, so both are cleared before they can be compared.
  drawn.fill(Qt::transparent);
  expected.fill(Qt::transparent);
  {
    QPainter painter(&drawn);
    icon.paint(&painter, QRect(4, 4, 40, 40));
    QPainter other(&expected);
    ordinary.paint(&other, QRect(4, 4, 40, 40));
  }
  EXPECT_EQ(drawn, expected);
}

TEST(HistoryListTest, LinesAddedOneByOneReachTheViewInOneInsertion) {
  TestApplication();
  QTreeView view;
  QtHistoryList list(view, 96);
  list.AddColumn("Scan History");
  int insertions = 0;
  QObject::connect(&list.Model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
  for (int i = 0; i < 1000; ++i) list.AddItem("line " + std::to_string(i));
  EXPECT_EQ(list.ItemCount(), 1000u) << "counted before the view has them";
  EXPECT_EQ(list.Model().rowCount(), 0);

  QCoreApplication::processEvents();
  EXPECT_EQ(insertions, 1);
  EXPECT_EQ(list.Model().rowCount(), 1000);
  EXPECT_EQ(list.Model().index(999, 0).data().toString(), "line 999");

  // This line is still waiting when the list is cleared, and processing events afterwards must not
  // bring it back.
  list.AddItem("after");
  list.ClearItems();  // also drops lines not yet shown
  QCoreApplication::processEvents();
  EXPECT_EQ(list.ItemCount(), 0u);
  EXPECT_EQ(list.Model().rowCount(), 0);
}

}  // namespace
}  // namespace dw::app::qt
