#include "scan/threat_details.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/attributes.h"
#include "scan/paths.h"

namespace dw::scan {

namespace {

namespace attr = platform::attr;

constexpr std::size_t kShownFolderEntries = 5;
constexpr std::int64_t kLargestReadAutorun = 64 * 1024;

// Days since 1970-01-01 to a civil date (proleptic Gregorian), so no OS time call is needed.
std::string UtcText(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld UTC",
                static_cast<long long>(year), static_cast<long long>(month),
                static_cast<long long>(day), static_cast<long long>(rest / 3600),
                static_cast<long long>(rest % 3600 / 60));
  return text;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The program an autorun file starts: its open= and shellexecute= lines.
std::string AutorunCommands(const std::string& text) {
  std::string found;
  std::string::size_type start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    const auto equals = line.find('=');
    if (equals != std::string::npos) {
      const std::string key = Lower(Trim(line.substr(0, equals)));
      if (key == "open" || key == "shellexecute" || key == "shell\\open\\command") {
        found += "Starts: " + Trim(line.substr(equals + 1)) + "\n";
      }
    }
    start = end + 1;
  }
  return found;
}

std::string FolderContents(platform::FileSystem& fs, const std::string& path) {
  const std::string folder = path + SeparatorFor(path);
  std::vector<std::string> names;
  for (const auto& entry : fs.ListSubfolders(folder))
    names.push_back(entry.name + SeparatorFor(path));
  for (const auto& entry : fs.ListFiles(folder)) names.push_back(entry.name);
  if (names.empty()) return "Contents: empty\n";
  std::string text = "Contents: " + std::to_string(names.size()) +
                     (names.size() == 1 ? " entry" : " entries") + "\n";
  for (std::size_t i = 0; i < names.size() && i < kShownFolderEntries; ++i) {
    text += "  " + names[i] + "\n";
  }
  if (names.size() > kShownFolderEntries) text += "  ...\n";
  return text;
}

template <class Describe>
std::string Safely(Describe describe, const char* what) {
  try {
    return describe();
  } catch (const std::exception& e) {
    return std::string(what) + ": cannot be read (" + e.what() + ")\n";
  }
}

}  // namespace

std::string DescribeAttributes(std::uint32_t attributes) {
  static const std::pair<std::uint32_t, const char*> kNames[] = {
      {attr::kArchive, "archive"},    {attr::kDirectory, "folder"}, {attr::kHidden, "hidden"},
      {attr::kReadOnly, "read-only"}, {attr::kSystem, "system"},
  };
  const std::uint32_t known = attributes & attr::kKnownBits;
  std::string text;
  for (const auto& [bit, name] : kNames) {
    if ((known & bit) == 0) continue;
    if (!text.empty()) text += ", ";
    text += name;
  }
  if (text.empty()) text = "none";
  return text + " (" + std::to_string(known) + ")";
}

std::string DescribeThreat(platform::FileSystem& fs, const std::string& path, bool isFolder) {
  std::string text = "Path: " + path + "\n";
  text += Safely([&] { return "Attributes: " + DescribeAttributes(fs.GetAttributes(path)) + "\n"; },
                 "Attributes");
  text += Safely([&] { return "Last change: " + UtcText(fs.LastWriteTime(path)) + "\n"; },
                 "Last change");
  if (isFolder) return text + Safely([&] { return FolderContents(fs, path); }, "Contents");
  std::int64_t length = -1;
  text += Safely(
      [&] {
        length = fs.FileLength(path);
        return "Size: " + std::to_string(length) + " bytes\n";
      },
      "Size");
  const auto dot = path.rfind('.');
  if (dot != std::string::npos && Lower(path.substr(dot)) == ".inf" && length > 0 &&
      length <= kLargestReadAutorun) {
    text += Safely([&] { return AutorunCommands(fs.ReadWholeText(path)); }, "Commands");
  }
  return text;
}

}  // namespace dw::scan
