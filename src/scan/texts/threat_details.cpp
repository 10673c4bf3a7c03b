/*
 * Gathers what can be read about one root entry into lines of text. Path and location come first,
 * then the entry's facts, which decide what follows: a link ends there, a folder gets its total
 * size and first names, and a file gets its size and, with an .inf name, the commands in it. Reads
 * from the drive are wrapped separately, so a failing one leaves a line saying so and the lines
 * gathered before it stay.
 */
#include "scan/texts/threat_details.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <vector>

#include "platform/attributes.h"
#include "platform/opened_root.h"
#include "scan/readers/autorun_inf.h"
#include "scan/texts/date_text.h"
#include "scan/texts/escaped_text.h"
#include "scan/texts/size_text.h"

namespace dw::scan {

namespace {

namespace attr = platform::attr;

constexpr std::size_t kShownFolderEntries = 5;
constexpr std::int64_t kLargestReadAutorun = 64 * 1024;
// A folder's total is worked out before its question; a worm's tree of millions of entries
// must not hold the question up for long.
constexpr std::size_t kLargestCountedTree = 100000;

// The lambda takes an unsigned char because tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Each command with its key, and whether the file it starts lies on the drive.
std::string AutorunCommands(platform::RootView& root, const std::string& text) {
  std::string found;
  for (const AutorunCommand& command : ParseAutorunCommands(text)) {
    found += "Starts: " + EscapedText(command.key) + "=" + EscapedText(command.value);
    const std::vector<std::string> program = ProgramOnDrive(command.value);
    if (program.empty()) {
      found += " (not a file on this drive)\n";
      continue;
    }
    // Caught for each command, because the caller's handler would discard the commands already
    // listed.
    try {
      found += root.HasFile(program) ? " (the file is on the drive)\n"
                                     : " (no such file on the drive)\n";
    } catch (const std::exception& e) {
      found += " (cannot tell whether the file is on the drive: " + EscapedText(e.what()) + ")\n";
    }
  }
  return found;
}

std::string FolderContents(platform::RootView& root, const std::string& name) {
  std::size_t total = 0;
  const std::vector<std::string> names = root.FolderNames(name, kShownFolderEntries, total);
  if (total == 0) return "Contents: empty\n";
  std::string text =
      "Contents: " + std::to_string(total) + (total == 1 ? " entry" : " entries") + "\n";
  for (const std::string& inside : names) text += "  " + EscapedText(inside) + "\n";
  // With 12 entries and 5 names returned, the dots stand for the other 7.
  if (total > names.size()) text += "  ...\n";
  return text;
}

// Runs one section and returns its text, or a single line starting with `what` when it throws;
// text the section had built by then is lost. Only std::exception is caught, so a section must
// deal with other thrown types itself.
template <class Describe>
std::string Safely(Describe describe, const char* what) {
  try {
    return describe();
  } catch (const std::exception& e) {
    return std::string(what) + ": cannot be read (" + EscapedText(e.what()) + ")\n";
  }
}

std::string FileCount(std::uint64_t files) {
  return std::to_string(files) + (files == 1 ? " file" : " files");
}

// Adds up the files of a folder tree, stopping at kLargestCountedTree entries.
class TreeTotal : public platform::TreeVisitor {
 public:
  // Thrown to end the walk early, since Visit returns nothing that could stop it. It does not
  // derive from std::exception, so Safely would let it through and FolderSize has to catch it.
  struct Full {};

  void Visit(const platform::TreeItem& item, platform::ContentReader*) override {
    // Counted before the test for files, so folders and other kinds use up the limit too. Entry
    // 100001 throws before its size is added.
    if (++entries > kLargestCountedTree) throw Full{};
    if (item.kind != platform::TreeItem::Kind::kFile) return;
    ++files;
    // A negative size counts as 0; cast straight to unsigned it would add a huge number.
    bytes += static_cast<std::uint64_t>(std::max<std::int64_t>(item.size, 0));
  }
  // The totals need only each item's kind and size, so no content is asked for.
  bool WantsContent(const platform::TreeItem&) const override { return false; }

  std::size_t entries = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

std::string FolderSize(platform::RootTreeReader& root, const std::string& name) {
  TreeTotal total;
  try {
    root.Walk(name, total);
  } catch (const TreeTotal::Full&) {
    // The visitor outlives the throw, so its totals hold what was added up to the limit.
    return "Size: more than " + SizeWithBytesText(total.bytes) + " in more than " +
           FileCount(total.files) + "\n";
  }
  return "Size: " + SizeWithBytesText(total.bytes) + " in " + FileCount(total.files) + "\n";
}

}  // namespace

std::string DescribeAttributes(std::uint32_t attributes) {
  static const std::pair<std::uint32_t, const char*> kNames[] = {
      {attr::kArchive, "archive"},    {attr::kDirectory, "folder"}, {attr::kHidden, "hidden"},
      {attr::kReadOnly, "read-only"}, {attr::kSystem, "system"},
  };
  // Bits outside the known set are left out of both the words and the number, so the two agree:
  // archive 32, hidden 2 and system 4 give 38.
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

std::string DescribeThreat(platform::OpenedRoot& root, platform::Clock& clock,
                           const std::string& drivePath, const std::string& name, bool isFolder) {
  std::string text = "Path: " + EscapedText(drivePath) + "\n";
  text += Safely(
      [&] {
        const std::string location = root.HostLocation(name);
        // The empty text leaves the line out when it would only repeat the path above.
        return location == drivePath ? std::string() : "Location: " + EscapedText(location) + "\n";
      },
      "Location");
  platform::EntryFacts facts;
  try {
    facts = root.Facts(name);
  } catch (const std::exception& e) {
    // Without the facts it is not known whether the entry is a link, so nothing below is tried.
    return text + "Attributes: unknown\n" + "Details: cannot be read (" + EscapedText(e.what()) +
           ")\n";
  }
  text += "Attributes: " +
          (facts.attributes ? DescribeAttributes(*facts.attributes) : std::string("unknown")) +
          "\n";
  text += "Last change: " + DateTimeText(clock, facts.lastWrite) + "\n";
  // Tested before the folder branch, so that a link passed with `isFolder` set is neither walked
  // nor listed.
  if (facts.isLink) return text + "Kind: symbolic link\n";
  if (isFolder) {
    // Size and contents are wrapped apart: when the tree cannot be walked, the first names may
    // still be listed.
    text += Safely([&] { return FolderSize(root, name); }, "Size");
    return text + Safely([&] { return FolderContents(root, name); }, "Contents");
  }
  text += "Size: " +
          SizeWithBytesText(static_cast<std::uint64_t>(std::max<std::int64_t>(facts.size, 0))) +
          "\n";
  const auto dot = name.rfind('.');
  // The extension is compared with its dot and in lower case, so "AUTORUN.INF" matches; an empty
  // file is not opened for commands.
  if (dot != std::string::npos && Lower(name.substr(dot)) == ".inf" && facts.size > 0) {
    text += Safely(
        [&] {
          // At most 65536 bytes are asked for, so commands further into a longer file are not
          // listed.
          return AutorunCommands(
              root, root.ReadHead(name, static_cast<std::size_t>(kLargestReadAutorun)));
        },
        "Commands");
  }
  return text;
}

}  // namespace dw::scan
