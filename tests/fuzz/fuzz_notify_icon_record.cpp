// The tray record: any 488 bytes read back as the shell reads them, and any texts written into
// a record stay inside their fields, end in a NUL and read back as a prefix of what was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/windows/tray/notify_icon_record.h"
#include "platform/windows/tray/notify_shell.h"

namespace {

namespace tray = dw::platform::tray;

void CheckText(const std::optional<std::string>& given, const std::optional<std::string>& read,
               const dw::platform::NotifyIconBytes& bytes, std::size_t offset, std::size_t width) {
  DW_FUZZ_CHECK(std::find(bytes.begin() + offset, bytes.begin() + offset + width, 0) !=
                bytes.begin() + offset + width);
  if (!given) return;
  DW_FUZZ_CHECK(read.has_value());
  DW_FUZZ_CHECK(read->size() < width);
  DW_FUZZ_CHECK(given->compare(0, read->size(), *read) == 0);
  if (given->size() < width && given->find('\0') == std::string::npos) {
    DW_FUZZ_CHECK(*read == *given);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dw::platform::windows;
  const dw::platform::Utf8ShellText utf8;

  // Whatever the bytes, a record read from them writes back into a sound record.
  dw::platform::NotifyIconBytes raw{};
  std::memcpy(raw.data(), data, std::min(size, raw.size()));
  const NotifyIconRecord parsed = ParseNotifyIconRecord(raw);
  const NotifyIconRecord again = ParseNotifyIconRecord(SerializeNotifyIconRecord(parsed, utf8));
  DW_FUZZ_CHECK(again.uFlags == parsed.uFlags && again.hWnd == parsed.hWnd);

  // The input split into three texts at its first two NUL-free thirds.
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  NotifyIconRecord record;
  record.szTip = std::string(text.substr(0, size / 3));
  record.szInfo = std::string(text.substr(size / 3, size / 3));
  if (size % 2 == 0) record.szInfoTitle = std::string(text.substr(2 * (size / 3)));
  record.uFlags = tray::kNifTip | tray::kNifInfo;
  const auto bytes = SerializeNotifyIconRecord(record, utf8);
  const NotifyIconRecord read = ParseNotifyIconRecord(bytes);
  CheckText(record.szTip, read.szTip, bytes, tray::kTipOffset, tray::kTipWidth);
  CheckText(record.szInfo, read.szInfo, bytes, tray::kInfoOffset, tray::kInfoWidth);
  CheckText(record.szInfoTitle, read.szInfoTitle, bytes, tray::kInfoTitleOffset,
            tray::kInfoTitleWidth);
  return 0;
}
