#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/root_tree_reader.h"

namespace dw::platform::linux_backend::root_entries {

// The bytes of an open file through its descriptor, which the caller keeps; run by run when the
// file has holes and the file system tells where they are.
class FdReader : public ContentReader {
 public:
  explicit FdReader(int fd) : fd_(fd) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  std::optional<std::vector<DataExtent>> DataExtents() override;
  void SeekTo(std::uint64_t offset) override;

 private:
  std::optional<std::vector<DataExtent>> FindExtents();

  int fd_;
};

}  // namespace dw::platform::linux_backend::root_entries
