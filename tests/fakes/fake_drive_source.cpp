/*
 * Answers drive questions from the in-memory map. Each question is logged before the lookup, so
 * one that ends in an error is recorded too.
 */
#include "fakes/fake_drive_source.h"

#include "platform/platform_error.h"

namespace dw::fakes {

std::vector<std::string> FakeDriveSource::DriveLetters() {
  std::vector<std::string> letters;
  for (const auto& [letter, drive] : drives) letters.push_back(letter);
  return letters;
}

FakeDriveSource::Drive& FakeDriveSource::At(const std::string& letter) {
  const auto found = drives.find(letter);
  // An unknown letter throws instead of adding a drive, as the map's index operator would.
  if (found == drives.end()) throw platform::PlatformError("Device unavailable");
  return found->second;
}

bool FakeDriveSource::IsReady(const std::string& letter) {
  asked.push_back("ready " + letter);
  return At(letter).ready;
}

int FakeDriveSource::DriveType(const std::string& letter) {
  asked.push_back("type " + letter);
  return At(letter).type;
}

std::string FakeDriveSource::VolumeName(const std::string& letter) {
  asked.push_back("name " + letter);
  const Drive& drive = At(letter);
  // Fails only for the name; the same drive still answers for readiness and type.
  if (drive.nameFails) throw platform::PlatformError("Device unavailable");
  return drive.volumeName;
}

}  // namespace dw::fakes
