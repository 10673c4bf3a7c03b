#include "scan/file_queries.h"

#include <exception>

#include "platform/attributes.h"

namespace dw::scan {

namespace attr = platform::attr;

// These queries answer questions, not report problems: any failure of the file system simply
// means "no".
bool PathExists(platform::FileSystem& fs, const std::string& path) {
  try {
    fs.LastWriteTime(path);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool IsFolder(platform::FileSystem& fs, const std::string& path) {
  try {
    return (fs.GetAttributes(path) & attr::kDirectory) != 0;
  } catch (const std::exception&) {
    return false;
  }
}

bool OrdinaryFileExists(platform::FileSystem& fs, const std::string& path) {
  try {
    return (fs.GetAttributes(path) & (attr::kHidden | attr::kSystem | attr::kDirectory)) == 0;
  } catch (const std::exception&) {
    return false;
  }
}

std::string ReadTextFile(platform::FileSystem& fs, const std::string& path) {
  if (!PathExists(fs, path)) return {};
  if (fs.FileLength(path) <= 0) return kEmptyFileMarker;
  // A leading byte-order mark is kept as it is: the history is shown exactly as stored.
  return fs.ReadWholeText(path);
}

}  // namespace dw::scan
