#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/settings_store.h"

namespace dw::fakes {

// Settings kept in memory, with every write recorded in order.
class MemorySettingsStore : public platform::SettingsStore {
 public:
  using Address = std::tuple<std::string, std::string, std::string>;  // application, section, key
  struct Written {
    std::string key;
    std::string value;
    bool operator==(const Written&) const = default;
  };

  std::map<Address, std::string> values;
  std::vector<Written> writes;
  bool writesFail = false;  // Write throws PlatformError

  std::string Read(const std::string& application, const std::string& section,
                   const std::string& key, const std::string& defaultValue) override;
  void Write(const std::string& application, const std::string& section, const std::string& key,
             const std::string& value) override;
};

}  // namespace dw::fakes
