#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keep/kept_items.h"
#include "keep/manifest.h"
#include "keep/store_services.h"

namespace dw::keep {

// The store of kept items on the host: lists the complete entries, puts one back after
// checking every byte against its recorded hash, or deletes one for good. Nothing is ever
// deleted from the store but by Forget.
class KeptStore : public KeptItems {
 public:
  explicit KeptStore(StoreServices services) : s_(std::move(services)) {}

  std::vector<KeptItem> List() override;
  RestoreOutcome Restore(const std::string& id, const std::optional<std::string>& folder,
                         platform::WorkProgress* progress = nullptr) override;
  void Forget(const std::string& id, platform::WorkProgress* progress = nullptr) override;
  bool DriveAbsent(const KeptItem& item) override { return !PlaceNow(item); }

  std::string RestoreNote() const override { return note_; }

  // Where Restore put the entry the last time it restored one.
  const std::string& LastRestoredPath() const { return lastRestored_; }

 private:
  std::string EntryFolder(const std::string& id);
  // The drive's place now, when the drive the entry came from is there: none for another stick.
  std::optional<platform::DrivePlace> PlaceNow(const KeptItem& kept);
  Manifest Load(const std::string& entryFolder);
  void Verify(const std::string& entryFolder, const Manifest& manifest,
              platform::WorkProgress* progress);
  void Build(const std::string& entryFolder, const Manifest& manifest, platform::HostFolder& place,
             const std::string& building, platform::WorkProgress* progress);

  StoreServices s_;
  std::string lastRestored_;
  // The names the last restore had to change, by their paths in the entry; what it tells of them.
  std::vector<std::pair<std::string, std::string>> renamed_;
  std::string note_;
};

}  // namespace dw::keep
