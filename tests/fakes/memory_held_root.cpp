/*
 * Holds an in-memory drive, or a folder on it, as an open directory handle would, and tells
 * whether it is still the same one. The strong pointer `held_` plays the open handle, while two
 * weak pointers remember the drive and the folder after Release, so that Retake can find them
 * again and refuse a substitute. Methods that touch entries go through Held or Child, and so throw
 * while the root is let go.
 */
#include "fakes/memory_held_root.h"

#include <algorithm>
#include <utility>

#include "platform/platform_error.h"

namespace dw::fakes {

using platform::PlatformError;

// `openedFolder_` is set from the member `held_`, since the parameter has been moved from by then;
// this needs `held_` to be declared first.
MemoryFileSystem::HeldRoot::HeldRoot(MemoryFileSystem& fs, std::string root,
                                     std::shared_ptr<Node> held, const std::shared_ptr<Node>& drive,
                                     std::string inner)
    : fs_(fs),
      root_(std::move(root)),
      held_(std::move(held)),
      opened_(drive),
      openedFolder_(held_),
      inner_(std::move(inner)) {
  // Root "E:" with inner "DCIM" gives '\\' and the folder "E:\DCIM\"; root "/mnt/usb" gives '/'
  // and "/mnt/usb/". The folder ends in a separator, so a name can be appended as it is.
  const bool driveStyle = root_.size() >= 2 && root_[1] == ':';
  separator_ = driveStyle || root_.find('\\') != std::string::npos ? '\\' : '/';
  folder_ = root_ + separator_ + (inner_.empty() ? "" : inner_ + separator_);
  ++fs_.heldRoots_;
}

MemoryFileSystem::HeldRoot::~HeldRoot() {
  // Release has already lowered the count for a root let go, so it must not be lowered twice.
  if (held_ != nullptr) --fs_.heldRoots_;
}

// The drive opened is still the one at the root; a drive let go is told by whether its
// tree still lives, so one that was pulled is never taken for the one now in its place.
bool MemoryFileSystem::HeldRoot::SameVolume() {
  const std::shared_ptr<Node> now = fs_.FindShared(root_);
  // Without the null test, a drive that is gone and a root with nothing at it would compare equal
  // as two null pointers.
  return now != nullptr && now == opened_.lock();
}

void MemoryFileSystem::HeldRoot::Release() {
  if (held_ == nullptr) return;
  held_.reset();
  --fs_.heldRoots_;
}

void MemoryFileSystem::HeldRoot::Retake() {
  if (held_ != nullptr) return;
  if (!SameVolume()) throw PlatformError(platform::kDriveReplaced);
  // For the drive itself SameVolume has settled the matter. A folder must also still be reached by
  // its old path, as the same node. `held_` and the count change only after both checks, so a
  // throw leaves the root let go.
  std::shared_ptr<Node> again = openedFolder_.lock();
  if (!inner_.empty() && (again == nullptr || fs_.FindShared(folder_) != again)) {
    throw PlatformError("The folder " + inner_ + " was moved or replaced since the scan began.");
  }
  held_ = std::move(again);
  ++fs_.heldRoots_;
}

// What is reached through the root while it is held; nothing is while it is let go.
MemoryFileSystem::Node& MemoryFileSystem::HeldRoot::Held() const {
  if (held_ == nullptr) throw PlatformError(platform::kDriveReplaced);
  return *held_;
}

// Matches the exact name, unlike Reaches.
MemoryFileSystem::Node& MemoryFileSystem::HeldRoot::Child(const std::string& name) const {
  for (const auto& child : Held().children) {
    if (child->name == name) return *child;
  }
  throw PlatformError("Path not found");
}

void MemoryFileSystem::HeldRoot::CheckInPlace() {
  if (!SameVolume()) throw PlatformError(platform::kDriveReplaced);
}

bool MemoryFileSystem::HeldRoot::Reaches(const Node& node, const std::string& name) {
  // An entry without a short name must not be reached by an empty name.
  return SameNameIgnoringCase(node.name, name) ||
         (!node.shortName.empty() && SameNameIgnoringCase(node.shortName, name));
}

// `node` must be a direct child of the held folder, as erase needs an element to remove. The
// reference may dangle afterwards.
void MemoryFileSystem::HeldRoot::Detach(const Node& node) {
  auto& kids = Held().children;
  kids.erase(std::find_if(kids.begin(), kids.end(),
                          [&](const auto& child) { return child.get() == &node; }));
}

platform::TreeItem::Kind MemoryFileSystem::HeldRoot::KindOf(const Node& node) {
  // The link test comes first, so a link to a folder counts as a link.
  return node.link     ? platform::TreeItem::Kind::kLink
         : node.folder ? platform::TreeItem::Kind::kFolder
                       : platform::TreeItem::Kind::kFile;
}

platform::EntryIdentity MemoryFileSystem::HeldRoot::IdentityOf(const Node& node) {
  return {1, node.id, static_cast<std::int64_t>(node.content.size()), node.changes};
}

std::unique_ptr<platform::OpenedRoot> MemoryFileSystem::OpenRoot(const std::string& root) {
  Before(Op::kOpenRoot, root);
  std::shared_ptr<Node> node = FindShared(root);
  if (node == nullptr || !node->folder || node->link) throw PlatformError("Path not found");
  return std::make_unique<HeldRoot>(*this, root, std::move(node));
}

}  // namespace dw::fakes
