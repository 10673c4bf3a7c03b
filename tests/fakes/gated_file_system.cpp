/*
 * Holds up the file contents read during a walk by nesting wrappers around the in-memory file
 * system. OpenRoot wraps the root, the root's Walk wraps the visitor, the visitor wraps the
 * content reader, and the reader reports its byte counts to the one shared gate. A closed gate
 * blocks the thread that walks, so another thread has to open it. The gate is held by reference
 * throughout and must outlive the file system and its roots.
 */
#include "fakes/gated_file_system.h"

namespace dw::fakes {

namespace {

class GatedReader : public platform::ContentReader {
 public:
  GatedReader(platform::ContentReader& inner, ReadGate& gate) : inner_(inner), gate_(gate) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    // The bytes are fetched first and then held back, because only the result tells how many there
    // are. With a gate of 10 bytes, a first read of 8 passes and a second of 8 waits, since 16 is
    // over 10.
    const std::size_t n = inner_.Read(buffer, size);
    gate_.Pass(n);
    return n;
  }
  std::optional<std::vector<platform::DataExtent>> DataExtents() override {
    return inner_.DataExtents();
  }
  // Skipped bytes are not counted, only those that Read returns.
  void SeekTo(std::uint64_t offset) override { inner_.SeekTo(offset); }

 private:
  platform::ContentReader& inner_;
  ReadGate& gate_;
};

class GatedVisitor : public platform::TreeVisitor {
 public:
  GatedVisitor(platform::TreeVisitor& inner, ReadGate& gate) : inner_(inner), gate_(gate) {}
  void Visit(const platform::TreeItem& item, platform::ContentReader* content) override {
    // GatedReader needs a real reader to refer to, so an item without content is passed on with
    // null as it came.
    if (content == nullptr) return inner_.Visit(item, nullptr);
    // Lives on the stack for this one call, so the inner visitor must not keep the pointer after
    // Visit returns.
    GatedReader gated(*content, gate_);
    inner_.Visit(item, &gated);
  }
  bool WantsContent(const platform::TreeItem& item) const override {
    return inner_.WantsContent(item);
  }

 private:
  platform::TreeVisitor& inner_;
  ReadGate& gate_;
};

// Everything as the memory root does it; only the contents a walk reads go through the gate.
class GatedRoot : public platform::OpenedRoot {
 public:
  // Takes over the inner root, so letting go of this wrapper also lets go of what it wraps.
  GatedRoot(std::unique_ptr<platform::OpenedRoot> inner, ReadGate& gate)
      : inner_(std::move(inner)), gate_(gate) {}

  bool SameVolume() override { return inner_->SameVolume(); }
  std::vector<platform::FolderEntry> ListSubfolders() override { return inner_->ListSubfolders(); }
  std::vector<platform::FolderEntry> ListFiles() override { return inner_->ListFiles(); }
  std::vector<std::string> FindFiles(const std::string& name) override {
    return inner_->FindFiles(name);
  }
  std::uint32_t GetAttributes(const std::string& name) override {
    return inner_->GetAttributes(name);
  }
  void SetAttributes(const std::string& name, std::uint32_t attributes) override {
    inner_->SetAttributes(name, attributes);
  }
  platform::EntryFacts Facts(const std::string& name) override { return inner_->Facts(name); }
  void RemoveFile(const std::string& name) override { inner_->RemoveFile(name); }
  void RemoveFolderTree(const std::string& name) override { inner_->RemoveFolderTree(name); }
  void RemoveFolderTreeWithCheck(const std::string& name,
                                 const std::function<void()>& beforeEach) override {
    inner_->RemoveFolderTreeWithCheck(name, beforeEach);
  }
  std::vector<std::string> RemoveKeptEntries(const std::string& name,
                                             const platform::KeptIdentities& kept,
                                             const std::function<void()>& beforeEach) override {
    return inner_->RemoveKeptEntries(name, kept, beforeEach);
  }
  void Rename(const std::string& name, const std::string& newName) override {
    inner_->Rename(name, newName);
  }
  std::vector<std::string> FolderNames(const std::string& name, std::size_t limit,
                                       std::size_t& total) override {
    return inner_->FolderNames(name, limit, total);
  }
  std::string ReadHead(const std::string& name, std::size_t limit) override {
    return inner_->ReadHead(name, limit);
  }
  void Walk(const std::string& name, platform::TreeVisitor& visitor) override {
    GatedVisitor gated(visitor, gate_);
    inner_->Walk(name, gated);
  }
  bool HasFile(const std::vector<std::string>& parts) override { return inner_->HasFile(parts); }
  std::string HostLocation(const std::string& name) const override {
    return inner_->HostLocation(name);
  }
  // A folder's contents are read through the same gate.
  std::unique_ptr<platform::OpenedRoot> OpenFolder(const std::string& name) override {
    return std::make_unique<GatedRoot>(inner_->OpenFolder(name), gate_);
  }
  std::optional<std::string> StoredName(const std::string& name) override {
    return inner_->StoredName(name);
  }

 private:
  std::unique_ptr<platform::OpenedRoot> inner_;
  ReadGate& gate_;
};

}  // namespace

std::unique_ptr<platform::OpenedRoot> GatedFileSystem::OpenRoot(const std::string& root) {
  // The qualified name calls the base version directly; a plain OpenRoot would be a virtual call
  // back into this method without end.
  return std::make_unique<GatedRoot>(MemoryFileSystem::OpenRoot(root), gate_);
}

}  // namespace dw::fakes
