#pragma once

// Walking an entry for its copy in the store of kept items: copying it, measuring it first, and
// seeing what of it is on the drive now. Private to the keeper.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keep/manifest.h"
#include "keep/store_room.h"
#include "keep/store_services.h"
#include "platform/long_work.h"
#include "platform/root_tree_reader.h"

namespace dw::keep {

inline constexpr std::size_t kCopyChunk = 64 * 1024;

ManifestItem::Kind KindOf(platform::TreeItem::Kind kind);

// Failures of the drive and of the store, told apart in the message.
struct DriveReadError {
  std::string path;
  std::string reason;
};
struct StoreWriteError {
  std::string reason;
};
// The entry is not what was asked about, or changed while it was copied.
struct ChangedError {
  std::string reason;
};
// Refused before anything was copied, with a reason of its own (no room, say).
struct RefusedError {
  std::string reason;
};

template <class Write>
inline void IntoStore(Write write) {
  try {
    write();
  } catch (const std::exception& e) {
    throw StoreWriteError{e.what()};
  }
}

// Copies what the walk meets into the incoming folder and notes it for the manifest.
class CopyingVisitor : public platform::TreeVisitor {
 public:
  CopyingVisitor(const StoreServices& s, const std::string& incoming, Manifest& manifest,
                 platform::WorkProgress* progress)
      : s_(s), incoming_(incoming), manifest_(manifest), progress_(progress), buffer_(kCopyChunk) {}

  // Who each copied item is, for a removal of exactly these; unknown when the drive cannot tell.
  std::optional<platform::KeptIdentities> identities = platform::KeptIdentities{};
  // Sees the entry itself before anything of it is copied; may throw to stop the copy.
  std::function<void(const platform::TreeItem&, platform::ContentReader*)> onTop;

  void Visit(const platform::TreeItem& item, platform::ContentReader* content) override;

 private:
  // The file's bytes, or only its data runs when it has holes: a sparse file of 2 GB holding a
  // few blocks costs a few blocks in the store and as much reading.
  void CopyContent(platform::ContentReader& content, std::int64_t size,
                   const std::string& storePath, ManifestItem& noted);
  // Copies up to `most` bytes from where the reader stands to the end of the stored content;
  // returns how many there were.
  std::uint64_t CopyRun(platform::ContentReader& content, platform::FileWriter& writer,
                        std::uint64_t most, const ManifestItem& noted);

  const StoreServices& s_;
  const std::string& incoming_;
  Manifest& manifest_;
  platform::WorkProgress* progress_;
  std::vector<char> buffer_;
  std::size_t files_ = 0;
  std::uint64_t stored_ = 0;  // bytes of the current file in the store so far
};

// A manifest's record of one item, at most, with its longest names written out.
inline constexpr std::uint64_t kManifestBytesPerItem = 512;

// Adds up what a copy of the entry will need without reading any content: the bytes to copy
// (the data runs of a file with holes, the whole length of any other) and the room they take on
// the store's disk: each file in whole blocks, a block for each folder, the entry's own folder
// and its manifest.
class SizingVisitor : public platform::TreeVisitor {
 public:
  SizingVisitor(std::uint64_t blockSize, const platform::WorkProgress* progress)
      : blockSize_(blockSize == 0 ? 4096 : blockSize), progress_(progress) {}

  void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
    if (progress_ != nullptr) progress_->ThrowIfCancelled();
    ++items_;
    if (item.kind == platform::TreeItem::Kind::kFolder) diskUse_ += blockSize_;
    if (item.kind != platform::TreeItem::Kind::kFile) return;
    std::uint64_t stored = item.size > 0 ? static_cast<std::uint64_t>(item.size) : 0;
    if (content != nullptr) {
      if (const auto extents = content->DataExtents()) {
        stored = 0;
        for (const platform::DataExtent& extent : *extents) stored += extent.length;
      }
    }
    bytes += stored;
    diskUse_ += BlocksFor(stored, blockSize_);
  }
  // Only a file whose blocks may leave holes is opened, to count its data runs.
  bool WantsContent(const platform::TreeItem& item) const override {
    return !item.allocated || *item.allocated < static_cast<std::uint64_t>(item.size);
  }
  bool WantsAttributes() const override { return false; }
  std::uint64_t DiskUse() const {
    return diskUse_ + blockSize_ + BlocksFor((items_ + 2) * kManifestBytesPerItem, blockSize_);
  }
  std::uint64_t bytes = 0;

 private:
  std::uint64_t blockSize_;
  const platform::WorkProgress* progress_;
  std::uint64_t diskUse_ = 0;
  std::size_t items_ = 0;
};

// What is on the drive of an entry now, by relative path.
class PresentVisitor : public platform::TreeVisitor {
 public:
  void Visit(const platform::TreeItem& item, platform::ContentReader*) override {
    present.emplace(item.relativePath, item);
  }
  bool WantsContent(const platform::TreeItem&) const override { return false; }
  std::map<std::string, platform::TreeItem> present;
};

}  // namespace dw::keep
