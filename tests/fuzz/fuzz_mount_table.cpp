// The mount table parser: any text parses without a fault, and a folder of any name, written as
// the kernel writes it, reads back as exactly that folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/mount_table.h"

namespace {

// The kernel's escaping of a mountinfo field: octal for blank, tab, newline and backslash only.
std::string KernelEscaped(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      const auto u = static_cast<unsigned char>(c);
      out += '\\';
      out += static_cast<char>('0' + (u >> 6));
      out += static_cast<char>('0' + ((u >> 3) & 7));
      out += static_cast<char>('0' + (u & 7));
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dw::platform::linux_backend;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n' ? 1 : 0;
  const auto mounts = ParseMountInfo(text);
  DW_FUZZ_CHECK(mounts.size() <= lines + 1);
  for (const MountEntry& m : mounts) DW_FUZZ_CHECK(m.mountPoint.size() <= size);
  DW_FUZZ_CHECK(DecodeMountEscapes(text).size() <= size);

  // The input as a folder name (a name holds no NUL; an empty one is no folder).
  if (size == 0 || text.find('\0') != std::string_view::npos) return 0;
  const std::string folder = "/media/u/" + std::string(text);
  const std::string line = "40 1 8:17 / " + KernelEscaped(folder) + " rw,nosuid shared:40 - vfat " +
                           KernelEscaped(text) + " rw\n";
  const auto parsed = ParseMountInfo("36 1 8:1 / / rw - ext4 /dev/sda1 rw\n" + line);
  DW_FUZZ_CHECK(parsed.size() == 2);
  DW_FUZZ_CHECK(parsed[1].mountPoint == folder);
  DW_FUZZ_CHECK(parsed[1].source == text);
  DW_FUZZ_CHECK(parsed[1].fsType == "vfat" && parsed[1].major == 8 && parsed[1].minor == 17);
  return 0;
}
