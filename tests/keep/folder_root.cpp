/*
 * Answers the calls made on a drive's root from a real folder on disk, through std::filesystem. A
 * walk goes down recursively, handing the visitor a folder before its content and each regular
 * file together with a reader of its bytes. The object's own fields steer what happens: they
 * supply attributes and data runs, hide sizes, make one file fail partway or make the whole drive
 * vanish. Removals and walks check that the drive is present before touching the disk. The free
 * functions at the end work on plain paths, whatever the state of any root.
 */
#include "keep/folder_root.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/platform_error.h"

namespace dw::testing {

namespace {

namespace fs = std::filesystem;

// Goes through char8_t so the name is taken as UTF-8 everywhere; a plain std::string would be read
// in the ANSI code page on Windows.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string TextOf(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The file clock may count from another epoch, so the time is converted to system time before it
// is cut to whole seconds since 1970.
std::int64_t Seconds(fs::file_time_type time) {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::file_clock::to_sys(time).time_since_epoch())
      .count();
}

// With fail set, it delivers goodBytes bytes and throws on the read after them. With 5 good bytes
// and reads of 4, the calls give 4, then 1, then the failure.
class StreamReader : public platform::ContentReader {
 public:
  StreamReader(const std::string& path, bool fail, std::string failure, std::size_t goodBytes)
      : in_(PathOf(path), std::ios::binary),
        fail_(fail),
        failure_(std::move(failure)),
        goodBytes_(goodBytes) {
    if (!in_) throw platform::PlatformError("cannot open " + path);
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    if (fail_ && goodBytes_ == 0) throw platform::PlatformError(failure_);
    if (fail_) size = std::min(size, goodBytes_);
    in_.read(buffer, static_cast<std::streamsize>(size));
    const auto n = static_cast<std::size_t>(in_.gcount());
    // Counts what was really read, so a file shorter than goodBytes ends normally with 0 and never
    // fails.
    if (fail_) goodBytes_ -= n;
    return n;
  }
  std::optional<std::vector<platform::DataExtent>> DataExtents() override { return runs; }
  void SeekTo(std::uint64_t offset) override {
    // A read that hit the end leaves the fail bit set, and seekg does nothing on a failed stream.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
  }

  std::optional<std::vector<platform::DataExtent>> runs;

 private:
  std::ifstream in_;
  bool fail_;
  std::string failure_;
  std::size_t goodBytes_;
};

// The listing is complete before the caller acts on it, so no directory iterator is open while a
// visitor runs. The order is whatever the file system gives.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(PathOf(folder))) {
    names.push_back(TextOf(entry.path().filename()));
  }
  return names;
}

}  // namespace

std::uint32_t FolderRoot::GetAttributes(const std::string& name) {
  const auto it = attributes.find(name);
  return it == attributes.end() ? 0 : it->second;
}

void FolderRoot::RemoveFile(const std::string& name) {
  if (!present) throw platform::PlatformError("The drive is gone.");
  fs::remove(PathOf(folder_ + "/" + name));
}

void FolderRoot::RemoveFolderTree(const std::string& name) {
  if (!present) throw platform::PlatformError("The drive is gone.");
  RemoveAll(folder_ + "/" + name);
}

void FolderRoot::Walk(const std::string& name, platform::TreeVisitor& visitor) {
  if (!present) throw platform::PlatformError("No such device");
  WalkAt(folder_ + "/" + name, "", name, visitor);
}

void FolderRoot::WalkAt(const std::string& path, const std::string& relative,
                        const std::string& name, platform::TreeVisitor& visitor) {
  std::error_code error;
  // Does not follow links: a link to a folder is reported as a link and not entered, and a
  // dangling one still counts as existing.
  const fs::file_status status = fs::symlink_status(PathOf(path), error);
  if (error || !fs::exists(status)) throw platform::PlatformError("No such file or directory");
  platform::TreeItem item;
  item.relativePath = relative;
  // last_write_time follows links and would throw on a dangling one, so a link keeps the default
  // time.
  if (!fs::is_symlink(status)) item.lastWrite = Seconds(fs::last_write_time(PathOf(path)));
  if (relative.empty()) {
    if (const auto it = attributes.find(name); it != attributes.end()) item.attributes = it->second;
  }
  if (fs::is_symlink(status)) {
    item.kind = platform::TreeItem::Kind::kLink;
    item.linkTarget = TextOf(fs::read_symlink(PathOf(path)));
    visitor.Visit(item, nullptr);
  } else if (fs::is_directory(status)) {
    item.kind = platform::TreeItem::Kind::kFolder;
    visitor.Visit(item, nullptr);
    for (const std::string& child : Names(path)) {
      WalkAt(path + "/" + child, relative.empty() ? child : relative + "/" + child, child, visitor);
    }
  } else if (fs::is_regular_file(status)) {
    item.kind = platform::TreeItem::Kind::kFile;
    item.size = sizesUnknown ? 0 : static_cast<std::int64_t>(fs::file_size(PathOf(path)));
    // The item the walk starts at has an empty relative path, so without the second test an unset
    // failingFile would match it.
    StreamReader reader(path, relative == failingFile && !failingFile.empty(), failure, failAfter);
    if (const auto runs = dataRuns.find(relative); runs != dataRuns.end()) {
      reader.runs = runs->second;
    }
    // The reader lives on this stack frame; a visitor must finish with it before returning.
    visitor.Visit(item, &reader);
    // The drive may go while the visitor reads, so the walk stops here before the next entry.
    if (!present) throw platform::PlatformError("No such device");
  } else {
    item.kind = platform::TreeItem::Kind::kOther;
    visitor.Visit(item, nullptr);
  }
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw platform::PlatformError("cannot write " + path);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The error code keeps this from throwing on file system errors, and a path that does not exist is
// no error.
void RemoveAll(const std::string& path) {
  std::error_code error;
  fs::remove_all(PathOf(path), error);
}

}  // namespace dw::testing
