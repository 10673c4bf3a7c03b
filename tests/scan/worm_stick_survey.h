/*
 * Builds a pretend drive root in memory for the worm rule tests and turns what the rules find into
 * short lines a test can compare. The chained calls fill a list of root entries and maps of
 * contents, folder files and short names. Evidence() wraps that state in a RootSurvey whose
 * callbacks read the same maps, then hands it to FindWormEvidence. The calls that imitate a clean
 * change the state in place, so calling Evidence() again afterwards judges the stick as the clean
 * left it.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "scan/readers/name_folding.h"
#include "scan/rules/root_survey.h"
#include "scan/rules/worm_evidence.h"

namespace dw::scan::testing_stick {

inline constexpr std::uint32_t kPlain = 0x20;          // archive
inline constexpr std::uint32_t kHiddenSystem = 0x26;   // 38
inline constexpr std::uint32_t kHiddenFolder = 0x12;   // 18: often the owner's choice
inline constexpr std::uint32_t kWormFolder = 0x16;     // 22: hidden + system folder
inline constexpr std::uint32_t kVisibleFolder = 0x10;  // 16

inline constexpr const char* kCmd = R"(C:\Windows\System32\cmd.exe)";
inline constexpr const char* kNbsp = "\u00A0";

// A drive root in memory: its entries, the files inside its folders and the first bytes of its
// files, with the survey's callbacks counting how often they are asked.
class Stick {
 public:
  // The head is the file's whole content here, and its length becomes the file size. A plain C
  // string ends at its first zero byte, so content with zeros needs a std::string built with a
  // length.
  Stick& File(const std::string& name, std::uint32_t attributes, std::string head = "") {
    entries_.push_back({name, false, attributes, std::nullopt});
    heads_[name] = std::move(head);
    return *this;
  }
  // A root folder and the files inside it, each "path" or "path=content", parts joined by "\\".
  Stick& Folder(const std::string& name, std::uint32_t attributes,
                std::vector<std::string> inside = {}) {
    // The folder bit is added whatever the caller passes, so 0x02 becomes 0x12.
    entries_.push_back({name, true, attributes | 0x10, std::nullopt});
    for (const std::string& item : inside) {
      // Only the first equals sign splits, so content may hold more of them: "a.txt=x=y" gives the
      // path a.txt and the content x=y.
      const auto equals = item.find('=');
      const std::string path = item.substr(0, equals);
      std::string key;
      AppendFolded(key, name + "\\" + path);
      inside_[key] = name + "\\" + path;
      heads_[name + "\\" + path] = equals == std::string::npos ? "" : item.substr(equals + 1);
      files_[name].push_back(path);
    }
    return *this;
  }
  // A shortcut gets no entry in heads_, so the size and digest callbacks answer nothing for it.
  Stick& Link(const std::string& name, Shortcut shortcut, std::uint32_t attributes = kPlain) {
    entries_.push_back({name, false, attributes, std::move(shortcut)});
    return *this;
  }
  Stick& Label(std::string label) {
    label_ = std::move(label);
    return *this;
  }
  // Another spelling the drive accepts for a root entry, as FAT accepts short names.
  Stick& ShortName(const std::string& shortName, const std::string& stored) {
    shortNames_[shortName] = stored;
    return *this;
  }

  // What a clean does to the stick: an entry (or a file inside a folder, "folder\\file")
  // removed, hidden and system cleared, a root entry renamed.
  Stick& Remove(const std::string& path) {
    const auto slash = path.find('\\');
    if (slash == std::string::npos) {
      std::erase_if(entries_, [&](const RootEntry& e) { return e.name == path; });
      std::erase_if(heads_, [&](const auto& h) {
        // The backslash in the prefix keeps neighbours apart: removing Photos takes
        // Photos\beach.jpg along but leaves Photos.exe.
        return h.first == path || h.first.rfind(path + "\\", 0) == 0;
      });
      std::erase_if(inside_, [&](const auto& i) { return i.second.rfind(path + "\\", 0) == 0; });
      files_.erase(path);
      return *this;
    }
    const std::string folder = path.substr(0, slash);
    std::erase(files_[folder], path.substr(slash + 1));
    heads_.erase(path);
    // The keys of inside_ are folded, so the entry is found by its stored path, not by its key.
    std::erase_if(inside_, [&](const auto& i) { return i.second == path; });
    return *this;
  }
  Stick& Show(const std::string& name) {
    for (RootEntry& e : entries_) {
      // Clears 0x02 and 0x04 and keeps the rest: 0x26 becomes 0x20, 0x16 becomes 0x10.
      if (e.name == name && e.attributes) *e.attributes &= ~0x06u;
    }
    return *this;
  }
  Stick& Rename(const std::string& name, const std::string& newName) {
    for (RootEntry& e : entries_) {
      if (e.name == name) e.name = newName;
    }
    // Taking the node out drops the old name from files_ while its path list stays usable for the
    // loop below.
    if (const auto node = files_.extract(name)) {
      for (const std::string& path : node.mapped()) {
        heads_[newName + "\\" + path] = heads_[name + "\\" + path];
        heads_.erase(name + "\\" + path);
        std::string key;
        AppendFolded(key, newName + "\\" + path);
        inside_[key] = newName + "\\" + path;
      }
      files_[newName] = node.mapped();
    }
    // Matches the stored path, not the key. If both names fold to the same key, the loop above has
    // already overwritten that entry with the new path, and it survives.
    std::erase_if(inside_, [&](const auto& i) { return i.second.rfind(name + "\\", 0) == 0; });
    return *this;
  }
  // A file inside a folder counts only while its folder is still a root entry. Names are compared
  // exactly, without folding.
  bool Has(const std::string& path) const {
    const auto slash = path.find('\\');
    const std::string root = path.substr(0, slash);
    const bool rooted = std::any_of(entries_.begin(), entries_.end(),
                                    [&](const RootEntry& e) { return e.name == root; });
    if (!rooted || slash == std::string::npos) return rooted;
    const auto files = files_.find(root);
    return files != files_.end() && std::find(files->second.begin(), files->second.end(),
                                              path.substr(slash + 1)) != files->second.end();
  }
  std::optional<std::uint32_t> AttributesOf(const std::string& name) const {
    for (const RootEntry& e : entries_) {
      if (e.name == name) return e.attributes;
    }
    return std::nullopt;
  }

  WormEvidence Evidence() {
    RootSurvey survey;
    survey.entries = entries_;
    survey.label = label_;
    survey.resolve =
        [this](const std::vector<std::string>& parts) -> std::optional<std::vector<std::string>> {
      ++lookups;
      std::string key;
      for (const std::string& part : parts) {
        if (!key.empty()) key += '\\';
        AppendFolded(key, part);
      }
      // Only files inside folders are in inside_, so a root file or a folder by itself resolves to
      // nothing.
      const auto it = inside_.find(key);
      if (it == inside_.end()) return std::nullopt;
      std::vector<std::string> stored;
      std::string_view rest = it->second;
      while (!rest.empty()) {
        const auto slash = rest.find('\\');
        stored.emplace_back(rest.substr(0, slash));
        // The last part has no backslash after it, so the whole rest is dropped and the loop ends:
        // _\x.vbs yields _ and then x.vbs.
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
      }
      return stored;
    };
    survey.storedName = [this](const std::string& name) -> std::optional<std::string> {
      ++lookups;
      // The spelling must match exactly, so a test registers each one it uses, such as WINDOW~1
      // and window~1.
      const auto it = shortNames_.find(name);
      if (it == shortNames_.end()) return std::nullopt;
      return it->second;
    };
    survey.readHead = [this](const std::vector<std::string>& parts, std::size_t limit) {
      ++headReads;
      std::string path;
      for (const std::string& part : parts) path += (path.empty() ? "" : "\\") + part;
      // Throws for a path the stick holds no content for, which fails the test instead of passing
      // as an empty file.
      return heads_.at(path).substr(0, limit);
    };
    survey.folderFiles = [this](const std::string& name,
                                std::size_t) -> std::optional<std::vector<InsideFile>> {
      std::vector<InsideFile> files;
      // A folder without files gives an empty list, never nullopt. The limit argument is ignored,
      // so every file comes back with its full content as head.
      for (const std::string& path : files_[name]) {
        InsideFile& file = files.emplace_back();
        std::string_view rest = path;
        while (!rest.empty()) {
          const auto slash = rest.find('\\');
          file.parts.emplace_back(rest.substr(0, slash));
          rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        }
        file.head = heads_.at(name + "\\" + path);
      }
      return files;
    };
    survey.fileSize = [this](const std::string& name) -> std::optional<std::uint64_t> {
      const auto it = heads_.find(name);
      if (it == heads_.end()) return std::nullopt;
      return it->second.size();
    };
    // The bytes stand for their digest: equal exactly when the bytes are.
    survey.digest = [this](const std::string& name) -> std::optional<std::string> {
      ++digests;
      const auto it = heads_.find(name);
      if (it == heads_.end()) return std::nullopt;
      return it->second;
    };
    return FindWormEvidence(survey);
  }

  // Counts both path and short name questions, also those answered with nothing. The three
  // counters run on across Evidence() calls, so compare differences when calling it twice.
  int lookups = 0;
  int headReads = 0;
  int digests = 0;

 private:
  std::vector<RootEntry> entries_;
  std::string label_;
  std::map<std::string, std::string> inside_;  // folded path: stored path
  // Root folder name: paths of its files without the folder, in the order added.
  std::map<std::string, std::vector<std::string>> files_;
  // Full contents, keyed by root name or by folder\path in the spelling given, not folded.
  std::map<std::string, std::string> heads_;
  std::map<std::string, std::string> shortNames_;
};

// Both stored targets agree. A test that needs an environment target sets it on the result.
inline Shortcut Lnk(const std::string& target, const std::string& arguments = "") {
  Shortcut shortcut;
  shortcut.readable = true;
  shortcut.linkInfoPath = target;
  shortcut.idListPath = target;
  shortcut.arguments = arguments;
  return shortcut;
}

inline const char* KindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::kWormShortcut:
      return "shortcut";
    case FindingKind::kWormPayload:
      return "payload";
    case FindingKind::kHiddenTwin:
      return "twin";
    case FindingKind::kOpenedByWorm:
      return "opened";
    case FindingKind::kBlankFolder:
      return "blank";
    case FindingKind::kHiddenSystemFolder:
      return "hidden+system";
    case FindingKind::kHiddenDocument:
      return "document";
  }
  return "?";
}

// "kind name" for each finding, in asking order.
inline std::vector<std::string> Summary(const WormEvidence& evidence) {
  std::vector<std::string> lines;
  for (const Finding& f : evidence.Findings()) {
    // The trailing backslash tells a whole folder from a file: "payload _\" means the folder goes,
    // "payload _\x.vbs" only the script in it.
    lines.push_back(std::string(KindName(f.kind)) + " " + FindingPath(f) +
                    (f.isFolder ? "\\" : ""));
  }
  return lines;
}

using Lines = std::vector<std::string>;

}  // namespace dw::scan::testing_stick
