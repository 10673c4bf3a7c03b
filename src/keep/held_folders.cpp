/*
 * Keeps a stack of open folders, each with its path, running from the top folder down. Both
 * methods first drop the folders that do not lead to the requested path. The top's empty path
 * contains every path, so the stack never runs empty.
 */
#include "keep/held_folders.h"

namespace dw::keep {

namespace {

// The "/" test keeps "ab" from counting as inside "a".
bool Within(const std::string& path, const std::string& folder) {
  return folder.empty() || path == folder ||
         (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

}  // namespace

HeldFolders::HeldFolders(std::unique_ptr<platform::HostFolder> top) {
  held_.emplace_back(std::string(), std::move(top));
}

platform::HostFolder& HeldFolders::At(const std::string& path) {
  while (!Within(path, held_.back().first)) held_.pop_back();
  while (held_.back().first != path) {
    const std::string& above = held_.back().first;
    const std::size_t start = above.empty() ? 0 : above.size() + 1;
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash - start);
    // Without a further slash this is the whole path, which ends the loop.
    std::string next = path.substr(0, slash);
    auto folder = held_.back().second->OpenFolder(part);
    held_.emplace_back(std::move(next), std::move(folder));
  }
  return *held_.back().second;
}

void HeldFolders::Made(const std::string& path, std::unique_ptr<platform::HostFolder> folder) {
  while (!Within(path, held_.back().first)) held_.pop_back();
  held_.emplace_back(path, std::move(folder));
}

}  // namespace dw::keep
