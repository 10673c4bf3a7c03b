#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/drive_source.h"

namespace dw::fakes {

// Drives kept in memory, each by its letter. Every question is recorded so tests can see the
// order in which a walk asks them.
class FakeDriveSource : public platform::DriveSource {
 public:
  struct Drive {
    bool ready = true;
    int type = platform::drive_type::kRemovable;
    std::string volumeName;
    bool nameFails = false;  // VolumeName throws PlatformError
  };

  std::map<std::string, Drive> drives;  // ordered by letter, as the system yields them
  std::vector<std::string> asked;       // "ready E", "type E", "name E"
  // How people know a root, as a system whose letters are not its own names tells ("E:" ->
  // "STICK16 (/media/ann/STICK16)"); a root without one is named by itself.
  std::map<std::string, std::string> namesForPeople;

  void Add(const std::string& letter, Drive drive) { drives[letter] = std::move(drive); }

  // A ready removable drive with the given volume name.
  static Drive Stick(std::string name = "") {
    return Drive{true, platform::drive_type::kRemovable, std::move(name), false};
  }
  static Drive OfType(int type, std::string name = "") {
    return Drive{true, type, std::move(name), false};
  }
  // A removable slot without a medium.
  static Drive NoMedium() { return Drive{false, platform::drive_type::kRemovable, "", false}; }
  // A ready removable drive whose volume name cannot be read.
  static Drive Broken() { return Drive{true, platform::drive_type::kRemovable, "", true}; }

  std::vector<std::string> DriveLetters() override;
  bool IsReady(const std::string& letter) override;
  int DriveType(const std::string& letter) override;
  std::string VolumeName(const std::string& letter) override;
  std::string NameForPeople(const std::string& root) override {
    const auto found = namesForPeople.find(root);
    return found == namesForPeople.end() ? root : found->second;
  }

 private:
  Drive& At(const std::string& letter);
};

}  // namespace dw::fakes
