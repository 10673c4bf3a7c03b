/*
 * Builds the multi-line text that describes one root entry. DescribeThreat reads the entry's facts
 * first and lets them choose what follows: a link ends there, a folder lists its first entries,
 * and a non-empty .inf file has its start commands checked against the drive. The location, folder
 * and command sections run inside Safely, so a failure costs one section and the other text stays.
 */
#include "scan/threat_details.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/attributes.h"
#include "platform/opened_root.h"
#include "scan/autorun_inf.h"
#include "scan/utc_text.h"

namespace dw::scan {

namespace {

namespace attr = platform::attr;

constexpr std::size_t kShownFolderEntries = 5;
constexpr std::int64_t kLargestReadAutorun = 64 * 1024;

std::string Lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for most negative values, which
  // bytes above 127 can have as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Each command with its key, and whether the file it starts lies on the drive.
std::string AutorunCommands(platform::OpenedRoot& root, const std::string& text) {
  std::string found;
  for (const AutorunCommand& command : ParseAutorunCommands(text)) {
    found += "Starts: " + command.key + "=" + command.value;
    const std::vector<std::string> program = ProgramOnDrive(command.value);
    if (program.empty()) {
      found += " (not a file on this drive)\n";
      continue;
    }
    // Caught per command, so a failed lookup is noted on its own line and the loop goes on.
    try {
      found += root.HasFile(program) ? " (the file is on the drive)\n"
                                     : " (no such file on the drive)\n";
    } catch (const std::exception& e) {
      found += std::string(" (cannot tell whether the file is on the drive: ") + e.what() + ")\n";
    }
  }
  return found;
}

std::string FolderContents(platform::OpenedRoot& root, const std::string& name) {
  std::size_t total = 0;
  const std::vector<std::string> names = root.FolderNames(name, kShownFolderEntries, total);
  if (total == 0) return "Contents: empty\n";
  std::string text =
      "Contents: " + std::to_string(total) + (total == 1 ? " entry" : " entries") + "\n";
  for (const std::string& inside : names) text += "  " + inside + "\n";
  // total counts the whole folder while names is capped: 7 entries give "7 entries", five names
  // and the dots.
  if (total > names.size()) text += "  ...\n";
  return text;
}

template <class Describe>
std::string Safely(Describe describe, const char* what) {
  // describe builds its own string, so when it throws midway its partial text is dropped and only
  // the labelled error line is left.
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
  // Bits outside kKnownBits are left out of the number as well as the names.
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

std::string DescribeThreat(platform::OpenedRoot& root, const std::string& drivePath,
                           const std::string& name, bool isFolder) {
  std::string text = "Path: " + drivePath + "\n";
  text += Safely(
      [&] {
        const std::string location = root.HostLocation(name);
        return location == drivePath ? std::string() : "Location: " + location + "\n";
      },
      "Location");
  platform::EntryFacts facts;
  try {
    facts = root.Facts(name);
  } catch (const std::exception& e) {
    // Kind and size come from the facts, so without them the text ends here, with the path and
    // location kept.
    return text + "Attributes: unknown\n" + "Details: cannot be read (" + e.what() + ")\n";
  }
  text += "Attributes: " +
          (facts.attributes ? DescribeAttributes(*facts.attributes) : std::string("unknown")) +
          "\n";
  text += "Last change: " + UtcText(facts.lastWrite, false) + "\n";
  // Tested before isFolder, so a link never has folder contents listed.
  if (facts.isLink) return text + "Kind: symbolic link\n";
  if (isFolder) return text + Safely([&] { return FolderContents(root, name); }, "Contents");
  text += "Size: " + std::to_string(facts.size) + " bytes\n";
  const auto dot = name.rfind('.');
  // rfind takes the last dot: "a.txt.INF" passes, "a.inf.txt" does not.
  if (dot != std::string::npos && Lower(name.substr(dot)) == ".inf" && facts.size > 0) {
    text += Safely(
        [&] {
          return AutorunCommands(
              root, root.ReadHead(name, static_cast<std::size_t>(kLargestReadAutorun)));
        },
        "Commands");
  }
  return text;
}

}  // namespace dw::scan
