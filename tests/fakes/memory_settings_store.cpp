/*
 * Serves settings from a map that tests can fill beforehand, and logs each successful write.
 */
#include "fakes/memory_settings_store.h"

#include "platform/platform_error.h"

namespace dw::fakes {

std::string MemorySettingsStore::Read(const std::string& application, const std::string& section,
                                      const std::string& key, const std::string& defaultValue) {
  const auto found = values.find({application, section, key});
  return found == values.end() ? defaultValue : found->second;
}

void MemorySettingsStore::Write(const std::string& application, const std::string& section,
                                const std::string& key, const std::string& value) {
  // Thrown before the map or the log is touched, so a failed write leaves no trace.
  if (writesFail) throw platform::PlatformError("Permission denied");
  values[{application, section, key}] = value;
  // Repeated writes each stay in the log, while the map keeps just the last value.
  writes.push_back({key, value});
}

}  // namespace dw::fakes
