#include "keep/folder_root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/platform_error.h"

namespace dw::testing {

namespace {

class StreamReader : public platform::ContentReader {
 public:
  StreamReader(const std::string& path, bool fail, std::string failure)
      : in_(path, std::ios::binary), fail_(fail), failure_(std::move(failure)) {
    if (!in_) throw platform::PlatformError("cannot open " + path);
  }
  std::size_t Read(char* buffer, std::size_t size) override {
    if (fail_) throw platform::PlatformError(failure_);
    in_.read(buffer, static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(in_.gcount());
  }

 private:
  std::ifstream in_;
  bool fail_;
  std::string failure_;
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) throw platform::PlatformError("cannot list " + folder);
  while (const dirent* d = ::readdir(dir)) {
    const std::string name = d->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

}  // namespace

std::uint32_t FolderRoot::GetAttributes(const std::string& name) {
  const auto it = attributes.find(name);
  return it == attributes.end() ? 0 : it->second;
}

void FolderRoot::RemoveFile(const std::string& name) {
  if (!present) throw platform::PlatformError("The drive is gone.");
  if (::unlink((folder_ + "/" + name).c_str()) != 0) throw platform::PlatformError("unlink");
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
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) throw platform::PlatformError("No such file or directory");
  platform::TreeItem item;
  item.relativePath = relative;
  item.lastWrite = st.st_mtime;
  if (relative.empty()) {
    if (const auto it = attributes.find(name); it != attributes.end()) item.attributes = it->second;
  }
  if (S_ISDIR(st.st_mode)) {
    item.kind = platform::TreeItem::Kind::kFolder;
    visitor.Visit(item, nullptr);
    for (const std::string& child : Names(path)) {
      WalkAt(path + "/" + child, relative.empty() ? child : relative + "/" + child, child, visitor);
    }
  } else if (S_ISLNK(st.st_mode)) {
    item.kind = platform::TreeItem::Kind::kLink;
    std::vector<char> target(4096);
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    item.linkTarget.assign(target.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    visitor.Visit(item, nullptr);
  } else if (S_ISREG(st.st_mode)) {
    item.kind = platform::TreeItem::Kind::kFile;
    item.size = st.st_size;
    StreamReader reader(path, relative == failingFile && !failingFile.empty(), failure);
    visitor.Visit(item, &reader);
    if (!present) throw platform::PlatformError("No such device");
  } else {
    item.kind = platform::TreeItem::Kind::kOther;
    visitor.Visit(item, nullptr);
  }
}

std::map<std::string, std::string> Snapshot(const std::string& path) {
  std::map<std::string, std::string> tree;
  std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& at,
                                                                         const std::string& rel) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode)) {
      tree[rel] = "folder";
      for (const std::string& child : Names(at)) walk(at + "/" + child, rel + "/" + child);
    } else if (S_ISLNK(st.st_mode)) {
      std::vector<char> target(4096);
      const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
      tree[rel] = "link -> " + std::string(target.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
    } else {
      const std::string bytes = ReadBytes(at);
      tree[rel] = "file " + std::to_string(bytes.size()) + " " +
                  std::to_string(std::hash<std::string>{}(bytes)) + " mtime " +
                  std::to_string(st.st_mtime);
    }
  };
  walk(path, "");
  return tree;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw platform::PlatformError("cannot write " + path);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void RemoveAll(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    for (const std::string& child : Names(path)) RemoveAll(path + "/" + child);
    ::rmdir(path.c_str());
  } else {
    ::unlink(path.c_str());
  }
}

}  // namespace dw::testing
