#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/linux/linux_root_entries.h"
#include "platform/root_tree_reader.h"

namespace dw::platform::linux_backend::root_entries {

// The bytes of an open file through its descriptor, which the caller keeps; run by run when the
// file has holes and the file system tells where they are.
class FdReader : public ContentReader {
 public:
  // `opened` is what was seen of the open file: its length and the room its blocks take.
  FdReader(int fd, const Entry& opened) : fd_(fd), opened_(opened) {}
  std::size_t Read(char* buffer, std::size_t size) override;
  std::optional<std::vector<DataExtent>> DataExtents() override;
  void SeekTo(std::uint64_t offset) override;
  bool ChangedSinceOpened() override;

 private:
  std::optional<std::vector<DataExtent>> FindExtents(off_t end);

  int fd_;
  Entry opened_;
};

}  // namespace dw::platform::linux_backend::root_entries
