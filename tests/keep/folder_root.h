#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/opened_root.h"

namespace dw::testing {

// A real folder standing for a drive root, walked with plain POSIX calls. Lets a test make the
// drive vanish or a file's read fail at a chosen moment.
class FolderRoot : public platform::OpenedRoot {
 public:
  explicit FolderRoot(std::string folder) : folder_(std::move(folder)) {}

  bool present = true;
  // Relative path of a file whose reading fails, and the failure's text.
  std::string failingFile;
  std::string failure = "Input/output error";
  // How many bytes of the failing file read well before the failure.
  std::size_t failAfter = 0;
  // Files say they are empty, as one that grew after it was measured.
  bool sizesUnknown = false;
  // Attribute words by root entry name; others have none.
  std::map<std::string, std::uint32_t> attributes;
  // Data runs the drive tells of, by a file's path relative to the walked entry ("" for the
  // entry itself); such a file is read run by run, as one with holes.
  std::map<std::string, std::vector<platform::DataExtent>> dataRuns;

  bool SameVolume() override { return present; }
  std::vector<platform::FolderEntry> ListSubfolders() override { return {}; }
  std::vector<platform::FolderEntry> ListFiles() override { return {}; }
  std::vector<std::string> FindFiles(const std::string&) override { return {}; }
  std::uint32_t GetAttributes(const std::string& name) override;
  void SetAttributes(const std::string&, std::uint32_t) override {}
  platform::EntryFacts Facts(const std::string&) override { return {}; }
  void RemoveFile(const std::string& name) override;
  void RemoveFolderTree(const std::string& name) override;
  std::vector<std::string> FolderNames(const std::string&, std::size_t, std::size_t&) override {
    return {};
  }
  std::string ReadHead(const std::string&, std::size_t) override { return {}; }
  void Walk(const std::string& name, platform::TreeVisitor& visitor) override;
  std::string HostLocation(const std::string& name) const override { return folder_ + "/" + name; }

 private:
  void WalkAt(const std::string& path, const std::string& relative, const std::string& name,
              platform::TreeVisitor& visitor);
  std::string folder_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
void RemoveAll(const std::string& path);

}  // namespace dw::testing
