#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace dw::fakes {

// A registry of keys under the two roots, kept in memory. A root can be made read-only, as
// HKEY_LOCAL_MACHINE is for a user without administrator rights. Every call is recorded.
class RecordingRegistry : public platform::Registry {
 public:
  struct Value {
    std::uint32_t type = 0;
    std::string data;
    bool operator==(const Value&) const = default;
  };
  // root -> key name -> value name -> value. A key must exist to be opened.
  std::map<std::uint32_t, std::map<std::string, std::map<std::string, Value>>> keys;
  std::set<std::uint32_t> readOnlyRoots;
  std::vector<std::string> calls;  // "open 80000002 KEY 63", "set NAME", "delete NAME", "close"

  RecordingRegistry();
  void AddKey(std::uint32_t root, const std::string& keyName) { keys[root][keyName]; }
  // The values under a root's key, empty when the key is absent.
  std::map<std::string, Value> ValuesOf(std::uint32_t root, const std::string& keyName) const;
  int OpenKeys() const { return static_cast<int>(open_.size()); }

  std::int32_t OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t access,
                       platform::RegistryKey& key) override;
  std::int32_t SetValue(platform::RegistryKey key, const std::string& valueName, std::uint32_t type,
                        const std::string& data) override;
  std::int32_t DeleteValue(platform::RegistryKey key, const std::string& valueName) override;
  std::int32_t CloseKey(platform::RegistryKey key) override;
  std::int32_t QueryValue(platform::RegistryKey key, const std::string& valueName) override;
  std::string StatusText(std::int32_t status) override;

 private:
  struct OpenKeyState {
    std::uint32_t root;
    std::string keyName;
  };
  std::map<platform::RegistryKey, OpenKeyState> open_;
  platform::RegistryKey next_ = 100;
};

}  // namespace dw::fakes
