/*
 * Walks an entry and everything below it depth first and hands each node to a visitor, a folder
 * before its children. Files come with a reader over their content; folders and links come with
 * none, and links are not followed.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fakes/memory_held_root.h"
#include "platform/attributes.h"
#include "platform/platform_error.h"

// Reading an entry of the held root in memory whole, as a copy does.

namespace dw::fakes {

using platform::PlatformError;

namespace {

// A file's content, read front to back.
class StringReader : public platform::ContentReader {
 public:
  // Keeps a reference, so the text must outlive the reader.
  explicit StringReader(const std::string& text) : text_(text) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // Ten characters read through a buffer of four give 4, 4, 2 and then 0, which marks the end.
    const std::size_t n = std::min(size, text_.size() - at_);
    std::copy_n(text_.data() + at_, n, buffer);
    at_ += n;
    return n;
  }

 private:
  const std::string& text_;
  std::size_t at_ = 0;
};

}  // namespace

void MemoryFileSystem::HeldRoot::Walk(const std::string& name, platform::TreeVisitor& visitor) {
  fs_.Before(Op::kWalk, folder_ + name);
  WalkNode(Child(name), "", visitor);
}

void MemoryFileSystem::HeldRoot::WalkNode(const Node& node, const std::string& path,
                                          platform::TreeVisitor& visitor) {
  platform::TreeItem item;
  item.kind = KindOf(node);
  item.identity = IdentityOf(node);
  item.relativePath = path;
  item.attributes = node.attributes;
  item.size = item.kind == platform::TreeItem::Kind::kFile
                  ? static_cast<std::int64_t>(node.content.size())
                  : 0;
  item.lastWrite = node.mtime;
  item.linkTarget = node.linkTarget;
  if (item.kind == platform::TreeItem::Kind::kFile) {
    // The reader lives only for this Visit, so a visitor must not keep the pointer.
    StringReader reader(node.content);
    visitor.Visit(item, &reader);
    return;
  }
  visitor.Visit(item, nullptr);
  if (item.kind != platform::TreeItem::Kind::kFolder) return;
  // This runs over the live list, so a visitor must not add or remove children of a folder still
  // being walked.
  for (const auto& child : node.children) {
    WalkNode(*child, path.empty() ? child->name : path + "/" + child->name, visitor);
  }
}

}  // namespace dw::fakes
