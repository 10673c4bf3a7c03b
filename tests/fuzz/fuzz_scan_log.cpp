// The scan.log loader: any file loads as the items between CR LF pairs, and a line appended to
// it, whatever the file ended with, comes back as an item of its own after the earlier ones.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fakes/fake_controls.h"
#include "fakes/fixed_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/recording_dialogs.h"
#include "fuzz_check.h"
#include "scan/failure_report.h"
#include "scan/scan_history.h"

namespace {

std::vector<std::string> Load(dw::fakes::MemoryFileSystem& fs, const std::string& log) {
  dw::fakes::RecordingDialogs dialogs;
  dw::fakes::FixedClock clock;
  dw::fakes::FakeHistoryList list;
  const dw::scan::ScanServices services{fs, dialogs, clock, log};
  dw::scan::StepRunner steps(dialogs, "Form_Load");
  dw::scan::LoadScanHistory(services, list, steps);
  return list.items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto items = dw::scan::HistoryItems(text);
  std::size_t total = 0;
  for (const std::string_view item : items) {
    DW_FUZZ_CHECK(!item.empty());
    DW_FUZZ_CHECK(item.find("\r\n") == std::string_view::npos);
    total += item.size();
  }
  DW_FUZZ_CHECK(total <= size);

  dw::fakes::MemoryFileSystem fs;
  fs.AddDrive("C:");
  fs.AddFolder("C:\\App");
  const std::string log = "C:\\App\\scan.log";
  fs.AddFile(log, 32, text);
  const auto loaded = Load(fs, log);
  if (size > 0) {
    DW_FUZZ_CHECK(loaded.size() == items.size());
    for (std::size_t i = 0; i < items.size(); ++i) DW_FUZZ_CHECK(loaded[i] == items[i]);
  }

  const std::string line =
      "USB was scanned on 8/31/2021 3:05:09 PM and no viruses/threats were found.";
  dw::scan::AppendToScanLog(fs, log, line);
  const auto after = Load(fs, log);
  DW_FUZZ_CHECK(!after.empty() && after.back() == line);
  const std::string content = fs.ContentOf(log);
  DW_FUZZ_CHECK(content.compare(0, size, text) == 0);
  return 0;
}
