#include "app/cli/systemd_journal_sink.h"

#include <sys/uio.h>
// The entries say where in the program they come from by their fields, not by source lines.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_error.h"

namespace dw::app::cli {

void SystemdJournalSink::Send(const JournalFields& fields) {
  std::vector<std::string> lines;
  lines.reserve(fields.size());
  for (const auto& [name, value] : fields) lines.push_back(name + "=" + value);
  std::vector<iovec> parts;
  parts.reserve(lines.size());
  for (std::string& line : lines) parts.push_back({line.data(), line.size()});
  const int result = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
  if (result < 0) throw platform::PlatformError(std::strerror(-result));
}

}  // namespace dw::app::cli
