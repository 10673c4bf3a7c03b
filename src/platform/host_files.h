#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace dw::platform {

// A new file being written front to back, or with holes left where nothing is written.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual void Write(const char* data, std::size_t size) = 0;
  // The next Write goes `offset` bytes from the file's start. What is skipped becomes a hole
  // where the file system keeps holes, and zeros elsewhere.
  virtual void SeekTo(std::uint64_t offset) = 0;
  // Cuts or extends the file to `size` bytes; an extension is a hole as a skip is.
  virtual void SetSize(std::uint64_t size) = 0;
  // Closes the file; a write the disk could not take fails here, or at the latest in
  // HostFiles::Flush.
  virtual void Finish() = 0;
};

// Room on the file system holding a path, in bytes.
struct DiskSpace {
  std::uint64_t available = 0;  // what this user may still write
  std::uint64_t total = 0;
  std::uint64_t blockSize = 0;  // the unit a file's room is counted in; 0 when unknown
};

// A file read front to back.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Up to `size` bytes into `buffer`; 0 at the end.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// A folder held for as long as this object lives.
class FolderHold {
 public:
  virtual ~FolderHold() = default;
};

// A folder opened once and worked in by its entries' names alone, each name one part, never a
// path. What it makes, opens or removes is reached from the folder itself, never through a link,
// whatever another program does to the paths meanwhile; a folder this one opened or made that was
// moved or replaced since is refused with a message saying so. Every failure throws
// PlatformError.
class HostFolder {
 public:
  virtual ~HostFolder() = default;
  // A new folder, opened; fails when the name exists.
  virtual std::unique_ptr<HostFolder> MakeFolder(const std::string& name) = 0;
  // A folder in this one; a link to one is refused.
  virtual std::unique_ptr<HostFolder> OpenFolder(const std::string& name) = 0;
  // A new file with the host's ordinary permissions for a document; fails when the name exists.
  virtual std::unique_ptr<FileWriter> CreateFile(const std::string& name) = 0;
  // A symbolic link holding `target` as its text.
  virtual void MakeLink(const std::string& name, const std::string& target) = 0;
  // Seconds since the Unix epoch; links are left alone.
  virtual void SetLastWrite(const std::string& name, std::int64_t seconds) = 0;
  // The entry's attribute word (read-only 1, hidden 2, system 4, archive 32) as the file system
  // holding this folder keeps one; nothing where it keeps none. Links are left alone.
  virtual void SetAttributes(const std::string& name, std::uint32_t attributes) = 0;
  // Renames an entry within this folder; fails when `to` exists, replacing nothing.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Any entry, a dangling link too. Never throws: true when the name cannot be examined.
  virtual bool Exists(const std::string& name) = 0;
  // The entry and, for a folder, everything in it; links are removed as themselves.
  virtual void RemoveTree(const std::string& name) = 0;
  // Returns once everything written so far in the folder is on the disk itself.
  virtual void Flush() = 0;
  // `name` as this folder's file system takes it for a new entry: itself where it can hold the
  // name, else made valid (a FAT or Windows folder refuses ":" and "\\", among others).
  virtual std::string ValidName(const std::string& name) { return name; }
};

// Plain file operations on the host's own paths (UTF-8), for the store of kept items and for
// putting a kept entry back. Nothing here follows a link that it meets inside a tree. Every
// failure throws PlatformError with the platform's description.
class HostFiles {
 public:
  virtual ~HostFiles() = default;

  // `folder` and `name` joined with the host's separator.
  virtual std::string Join(const std::string& folder, const std::string& name) const = 0;

  // Never throw: false when the path cannot be examined.
  virtual bool Exists(const std::string& path) = 0;    // any entry, a dangling link too
  virtual bool IsFolder(const std::string& path) = 0;  // a folder, not a link to one

  // A new folder; fails when the path exists. `privateFolder`: for the owner only.
  virtual void CreateFolder(const std::string& path, bool privateFolder) = 0;
  // The folder and every missing folder above it, for the owner only.
  virtual void CreateFolders(const std::string& path) = 0;
  // A new file; fails when the path exists. `inert`: readable and writable by the owner only
  // and never executable; otherwise the host's ordinary permissions for a new document.
  virtual std::unique_ptr<FileWriter> CreateFile(const std::string& path, bool inert) = 0;
  virtual std::unique_ptr<FileReader> OpenFile(const std::string& path) = 0;
  // Moves an entry within one volume; fails when `to` exists, replacing nothing.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Names in a folder, in no particular order.
  virtual std::vector<std::string> List(const std::string& folder) = 0;
  // The entry and, for a folder, everything in it; links are removed as themselves.
  virtual void RemoveTree(const std::string& path) = 0;
  // Returns once everything written so far under `path` is on the disk itself, not only in the
  // host's cache; a write the disk could not take fails here.
  virtual void Flush(const std::string& path) = 0;
  // Holds the folder `path` for as long as the returned object lives, so that another copy of
  // the program sees it is in use; moving it stays allowed. Throws PlatformError.
  virtual std::unique_ptr<FolderHold> HoldFolder(const std::string& path) = 0;
  // Whether any program holds the folder so now. Never throws: true when it cannot tell.
  virtual bool FolderHeld(const std::string& path) = 0;
  // The room on the file system that holds `path`.
  virtual DiskSpace FreeSpace(const std::string& path) = 0;
  // The folder `path`, held open; its last part must not be a link.
  virtual std::unique_ptr<HostFolder> OpenFolder(const std::string& path) = 0;
};

}  // namespace dw::platform
