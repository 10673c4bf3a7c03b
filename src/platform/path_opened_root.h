/*
 * Implements a drive's root by joining a stored folder prefix with an entry name for each call to
 * the file system. PathOf vets the name, and changes also go through CheckInPlace before they
 * reach the drive. Nothing is held between calls, so Release and Retake keep their inherited
 * behaviour. The header and opened_root.h include each other; that one does so at its end, once
 * OpenedRoot is complete, and the derived class here depends on that order.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/opened_root.h"

namespace dw::platform {

// A root reached again by its path for every call, for a file system that cannot hold a folder
// open. It still refuses a name that could be read as a path ("a\b", "a/b", "." or ".."), and
// refuses removals once the root no longer answers.
class PathOpenedRoot : public OpenedRoot {
 public:
  PathOpenedRoot(FileSystem& fs, std::string root) : fs_(fs), root_(std::move(root)) {
    const bool driveRoot = root_.size() >= 2 && root_[1] == ':';
    // The separator follows the root's style: "E:" gives the prefix "E:\", and "/media/usb" gives
    // "/media/usb/". The prefix ends in a separator so that names can simply be appended.
    separator_ = driveRoot || root_.find('\\') != std::string::npos ? '\\' : '/';
    folder_ = root_.empty() || root_.back() != separator_ ? root_ + separator_ : root_;
  }

  bool SameVolume() override {
    try {
      fs_.GetAttributes(folder_);
      return true;
    } catch (const std::exception&) {
      // A failed lookup is an answer here, not an error, as callers expect false for a root that
      // is gone.
      return false;
    }
  }
  std::vector<FolderEntry> ListSubfolders() override { return fs_.ListSubfolders(folder_); }
  std::vector<FolderEntry> ListFiles() override { return fs_.ListFiles(folder_); }
  std::vector<std::string> FindFiles(const std::string& name) override {
    return fs_.FindFiles(folder_, name);
  }
  std::uint32_t GetAttributes(const std::string& name) override {
    return fs_.GetAttributes(PathOf(name));
  }
  void SetAttributes(const std::string& name, std::uint32_t attributes) override {
    // The name is vetted first, so a bad one is refused without asking the drive anything.
    const std::string path = PathOf(name);
    CheckInPlace();
    fs_.SetAttributes(path, attributes);
  }
  EntryFacts Facts(const std::string& name) override {
    const std::string path = PathOf(name);
    EntryFacts facts;
    facts.attributes = fs_.GetAttributes(path);
    facts.isFolder = (*facts.attributes & 16) != 0;
    facts.lastWrite = fs_.LastWriteTime(path);
    // Length is asked for files only; a folder's size stays as EntryFacts sets it up.
    if (!facts.isFolder) facts.size = fs_.FileLength(path);
    return facts;
  }
  void RemoveFile(const std::string& name) override {
    const std::string path = PathOf(name);
    CheckInPlace();
    fs_.RemoveFile(path);
  }
  void RemoveFolderTree(const std::string& name) override {
    const std::string path = PathOf(name);
    CheckInPlace();
    fs_.RemoveFolderTree(path);
  }
  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override {
    const std::string folder = PathOf(name) + separator_;
    std::vector<std::string> names;
    for (const auto& entry : fs_.ListSubfolders(folder)) names.push_back(entry.name);
    for (const auto& entry : fs_.ListFiles(folder)) names.push_back(entry.name);
    // Counted before the cut, so the caller can tell how many are left out: 3 folders and 4 files
    // with a limit of 5 give a total of 7, and the list holds the folders and 2 files.
    total = names.size();
    if (names.size() > limit) names.resize(limit);
    return names;
  }
  std::string ReadHead(const std::string& name, std::size_t limit) override {
    const std::string path = PathOf(name);
    // The limit refuses rather than shortens: a file of exactly `limit` bytes is read whole, one
    // byte more throws.
    if (fs_.FileLength(path) > static_cast<std::int64_t>(limit)) {
      throw PlatformError("The file is too large to be read here.");
    }
    return fs_.ReadWholeText(path);
  }
  void Walk(const std::string&, TreeVisitor&) override {
    throw PlatformError("Going through a folder tree is not supported here.");
  }
  std::string HostLocation(const std::string& name) const override { return folder_ + name; }

 private:
  std::string PathOf(const std::string& name) const {
    // Both slashes are refused whichever separator the root uses, so the joined path stays
    // directly inside the root.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/") != std::string::npos) {
      throw PlatformError("Not the name of an entry of the drive's root: " + name);
    }
    return folder_ + name;
  }
  void CheckInPlace() {
    if (!SameVolume()) throw PlatformError(kDriveReplaced);
  }

  // Held by reference, so the file system must outlive this root, including one handed out by
  // OpenRoot.
  FileSystem& fs_;
  std::string root_;
  char separator_ = '\\';
  std::string folder_;
};

// A file system that cannot hold a root open reaches it by its path.
inline std::unique_ptr<OpenedRoot> FileSystem::OpenRoot(const std::string& root) {
  return std::make_unique<PathOpenedRoot>(*this, root);
}

}  // namespace dw::platform
