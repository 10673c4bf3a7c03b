/*
 * Imitates registry calls on nested maps of root, key name and value name. OpenKey hands out a
 * number standing for a root and key name, and the other calls find their key through it until
 * CloseKey drops it. Each of these calls is logged before its outcome is decided, so failed ones
 * appear in the log too, and outcomes are returned as status codes.
 */
#include "fakes/recording_registry.h"

#include <cstdio>

namespace dw::fakes {

namespace reg = platform::reg;

// OpenKey does not create keys, so the two Run keys are added up front.
RecordingRegistry::RecordingRegistry() {
  AddKey(reg::kHkeyLocalMachine, "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\");
  AddKey(reg::kHkeyCurrentUser, "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\RUN\\");
}

// Returns a copy. An unknown root or key gives an empty map, just like a key without values.
std::map<std::string, RecordingRegistry::Value> RecordingRegistry::ValuesOf(
    std::uint32_t root, const std::string& keyName) const {
  const auto r = keys.find(root);
  if (r == keys.end()) return {};
  const auto k = r->second.find(keyName);
  return k == r->second.end() ? std::map<std::string, Value>{} : k->second;
}

std::int32_t RecordingRegistry::OpenKey(std::uint32_t root, const std::string& keyName,
                                        std::uint32_t access, platform::RegistryKey& key) {
  char rootText[16];
  // The root is logged in hexadecimal but the access in decimal, so HKEY_LOCAL_MACHINE shows as
  // 80000002.
  std::snprintf(rootText, sizeof rootText, "%X", root);
  calls.push_back("open " + std::string(rootText) + " " + keyName + " " + std::to_string(access));
  // Cleared first, so that a failed open does not leave the caller with an old handle.
  key = 0;
  // Any bit beyond kQueryValue counts as writing. This is tested before the look-up, so a missing
  // key under a read-only root gives access denied, not file not found.
  const bool wantsWrite = (access & ~reg::kQueryValue) != 0;
  if (wantsWrite && readOnlyRoots.count(root) != 0) return reg::kAccessDenied;
  const auto r = keys.find(root);
  if (r == keys.end() || r->second.count(keyName) == 0) return reg::kFileNotFound;
  // Each open gets its own number, so closing one handle leaves another on the same key usable.
  key = next_++;
  open_[key] = {root, keyName};
  return reg::kSuccess;
}

std::int32_t RecordingRegistry::SetValue(platform::RegistryKey key, const std::string& valueName,
                                         std::uint32_t type, const std::string& data) {
  calls.push_back("set " + valueName);
  const auto k = open_.find(key);
  if (k == open_.end()) return 6;  // invalid handle
  // Replaces both type and data if the value already exists.
  keys[k->second.root][k->second.keyName][valueName] = {type, data};
  return reg::kSuccess;
}

std::int32_t RecordingRegistry::DeleteValue(platform::RegistryKey key,
                                            const std::string& valueName) {
  calls.push_back("delete " + valueName);
  const auto k = open_.find(key);
  if (k == open_.end()) return 6;
  auto& values = keys[k->second.root][k->second.keyName];
  return values.erase(valueName) == 1 ? reg::kSuccess : reg::kFileNotFound;
}

std::int32_t RecordingRegistry::CloseKey(platform::RegistryKey key) {
  calls.push_back("close");
  // Closing the same handle twice gives 6, the invalid handle status, the second time.
  return open_.erase(key) == 1 ? reg::kSuccess : 6;
}

std::int32_t RecordingRegistry::QueryValue(platform::RegistryKey key,
                                           const std::string& valueName) {
  calls.push_back("query " + valueName);
  const auto k = open_.find(key);
  if (k == open_.end()) return 6;
  const auto& values = keys[k->second.root][k->second.keyName];
  // Tells only whether the value exists; its data is not handed back.
  return values.count(valueName) == 1 ? reg::kSuccess : reg::kFileNotFound;
}

std::string RecordingRegistry::StatusText(std::int32_t status) {
  if (status == reg::kAccessDenied) return "Access is denied.";
  if (status == reg::kFileNotFound) return "The system cannot find the file specified.";
  // Other codes get no wording of their own: an invalid handle reads "Status 6".
  return "Status " + std::to_string(status);
}

}  // namespace dw::fakes
