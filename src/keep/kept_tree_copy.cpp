/*
 * Copies one entry of a drive into the incoming folder while a tree walk calls Visit for each
 * item, and adds a manifest record for each. File bytes pass through CopyRun a buffer at a time:
 * read, hashed, scrambled, written. The hash, the buffer and the stored_ position are shared by
 * the files, so they must be copied one after another. Reading failures leave as DriveReadError
 * and writing failures as StoreWriteError, so that the caller can tell which side failed.
 */
#include "keep/kept_tree_copy.h"

#include <algorithm>
#include <memory>

#include "keep/store_layout.h"
#include "platform/platform_error.h"

namespace dw::keep {

using platform::PlatformError;

ManifestItem::Kind KindOf(platform::TreeItem::Kind kind) {
  switch (kind) {
    case platform::TreeItem::Kind::kFolder:
      return ManifestItem::Kind::kFolder;
    case platform::TreeItem::Kind::kFile:
      return ManifestItem::Kind::kFile;
    case platform::TreeItem::Kind::kLink:
      return ManifestItem::Kind::kLink;
    case platform::TreeItem::Kind::kOther:
      break;
  }
  return ManifestItem::Kind::kOther;
}

void CopyingVisitor::Visit(const platform::TreeItem& item, platform::ContentReader* content) {
  if (progress_ != nullptr) progress_->ThrowIfCancelled();
  if (item.relativePath.empty() && onTop) onTop(item, content);
  if (item.identity && identities) {
    (*identities)[item.relativePath] = {item.kind, *item.identity};
  } else {
    // One item without an identity gives up the whole map, and the later items end here too: a
    // partial map would pass for a full one.
    identities.reset();
  }
  ManifestItem noted;
  noted.kind = KindOf(item.kind);
  noted.path = item.relativePath;
  noted.attributes = item.attributes;
  noted.lastWrite = item.lastWrite;
  noted.target = item.linkTarget;
  if (noted.kind == ManifestItem::Kind::kFile) {
    if (content == nullptr) throw PlatformError("A file came without its content.");
    noted.content = ContentName(++files_);
    CopyContent(*content, item.size, s_.files.Join(incoming_, noted.content), noted);
    manifest_.item.size += noted.size;
  }
  // Noted only once its content is stored, and in the order of the walk, which WhyNotRestorable
  // relies on to find a folder before what lies in it.
  manifest_.items.push_back(std::move(noted));
}

void CopyingVisitor::CopyContent(platform::ContentReader& content, std::int64_t size,
                                 const std::string& storePath, ManifestItem& noted) {
  std::optional<std::vector<platform::DataExtent>> extents;
  try {
    extents = content.DataExtents();
  } catch (const std::exception& e) {
    throw DriveReadError{noted.path, e.what()};
  }
  std::unique_ptr<platform::FileWriter> writer;
  IntoStore([&] { writer = s_.files.CreateFile(storePath, true); });
  s_.sha256.Reset();  // a copy that stopped midway left its bytes in the shared hash
  // Counts stored bytes, not offsets in the file: with runs at 0 and 1048576 of 4096 bytes each,
  // the second is scrambled from position 4096.
  stored_ = 0;
  if (extents) {
    // A file that grew since it was measured is as long as its last run.
    std::uint64_t length = static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0));
    if (!extents->empty()) {
      length = std::max(length, extents->back().offset + extents->back().length);
    }
    if (!ExtentsFit(*extents, length)) {
      throw DriveReadError{noted.path, "the drive told of data runs that do not fit the file"};
    }
    for (const platform::DataExtent& extent : *extents) {
      try {
        content.SeekTo(extent.offset);
      } catch (const std::exception& e) {
        throw DriveReadError{noted.path, e.what()};
      }
      if (CopyRun(content, *writer, extent.length, noted) != extent.length) {
        throw DriveReadError{noted.path, "it became shorter while it was being read"};
      }
    }
    noted.size = static_cast<std::int64_t>(length);
    noted.extents = std::move(extents);
  } else {
    noted.size = static_cast<std::int64_t>(CopyRun(content, *writer, UINT64_MAX, noted));
  }
  IntoStore([&] { writer->Finish(); });
  bool changed = false;
  try {
    // Asked after the last read, so that a write at any moment of the copy is noticed.
    changed = content.ChangedSinceOpened();
  } catch (const std::exception& e) {
    throw DriveReadError{noted.path, e.what()};
  }
  if (changed) {
    throw ChangedError{(noted.path.empty() ? std::string("It") : "\"" + noted.path + "\"") +
                       " changed while its copy was made, so the copy would lack what was "
                       "written."};
  }
  // For a file with holes the hash covers its data runs alone, in order, without the zeros between
  // them.
  noted.sha256 = HexDigest(s_.sha256.Finish());
}

std::uint64_t CopyingVisitor::CopyRun(platform::ContentReader& content,
                                      platform::FileWriter& writer, std::uint64_t most,
                                      const ManifestItem& noted) {
  std::uint64_t copied = 0;
  while (copied < most) {
    std::size_t n = 0;
    try {
      n = content.Read(buffer_.data(), std::min<std::uint64_t>(buffer_.size(), most - copied));
    } catch (const std::exception& e) {
      throw DriveReadError{noted.path, e.what()};
    }
    if (n == 0) break;
    s_.sha256.Update(buffer_.data(), n);
    // Scramble changes the buffer in place, so the hash must be taken first to be that of the
    // drive's own bytes.
    Scramble(buffer_.data(), n, stored_);
    IntoStore([&] { writer.Write(buffer_.data(), n); });
    stored_ += n;
    copied += n;
    if (progress_ != nullptr) {
      progress_->Add(n);
      progress_->ThrowIfCancelled();
    }
  }
  return copied;
}

}  // namespace dw::keep
