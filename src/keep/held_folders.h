#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_files.h"

namespace dw::keep {

// The folders of an entry being built, reached from its top folder by their names alone and held
// along one path at a time: a deep tree holds only the folders above the item at hand, and no
// folder is ever reached through a link.
class HeldFolders {
 public:
  explicit HeldFolders(std::unique_ptr<platform::HostFolder> top);

  // The folder at `path` ("" the top, parts joined with "/"), opened part by part from the
  // nearest folder held above it.
  platform::HostFolder& At(const std::string& path);
  // Holds the folder just made at `path`, whose parent At returned last.
  void Made(const std::string& path, std::unique_ptr<platform::HostFolder> folder);

 private:
  std::vector<std::pair<std::string, std::unique_ptr<platform::HostFolder>>> held_;
};

}  // namespace dw::keep
