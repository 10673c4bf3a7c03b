/*
 * Stores what was removed from the computer as numbered item folders in the store, and lists them
 * or puts them back. KeepValue and KeepFile each build a JSON record and pass it to Write, which
 * fills a temporary folder and renames it to a new id as its last step. List and Restore read the
 * record back, and the kind in it decides whether Restore writes a registry value or a file. The
 * hash object is shared by keeping and restoring, so each use starts with Reset.
 */
#include "computer/computer_kept.h"

#include <algorithm>
#include <chrono>

#include <nlohmann/json.hpp>

#include "computer/computer_paths.h"
#include "computer/computer_picture.h"
#include "keep/store_layout.h"
#include "platform/platform_error.h"

namespace dw::computer {

namespace {

using json = nlohmann::json;
using platform::PlatformError;

constexpr const char* kRecordName = "record.json";
constexpr const char* kContentName = "content";
// Marks a record that holds registry data, and Restore takes its registry path on this word alone.
// A "startupEntry" record also lists as a start-up entry but holds a file's bytes.
constexpr const char* kValueKind = "startupValue";

// Registry data may hold bytes that are not valid UTF-8, which the JSON library refuses to write,
// so they are stored as two hex digits each: "A," becomes "412c".
std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    // Without the cast, a byte above 127 could be negative and index before the table.
    hex += kDigits[static_cast<unsigned char>(c) >> 4];
    hex += kDigits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// Accepts only what Hex writes: an even number of digits, letters in lower case. "41" gives 4 * 16
// + 1 = 65, the letter "A"; "4" and "4G" throw.
std::string FromHex(const std::string& hex) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    throw PlatformError("A kept start-up value's data is damaged.");
  };
  if (hex.size() % 2 != 0) throw PlatformError("A kept start-up value's data is damaged.");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return bytes;
}

// These words are stored in the records, and KindOf must know each of them: one it does not know
// reads back as a plain file.
const char* KindName(scan::KeptKind kind) {
  switch (kind) {
    case scan::KeptKind::kStartupEntry:
      return "startupEntry";
    case scan::KeptKind::kComputerProgram:
      return "program";
    default:
      return "file";
  }
}

scan::KeptKind KindOf(const std::string& name) {
  if (name == "startupEntry" || name == kValueKind) return scan::KeptKind::kStartupEntry;
  if (name == "program") return scan::KeptKind::kComputerProgram;
  return scan::KeptKind::kComputerFile;
}

// A read may return less than the buffer holds, so only the bytes it reports are appended; zero
// ends the file.
std::string ReadAll(platform::HostFiles& files, const std::string& path) {
  const auto reader = files.OpenFile(path);
  std::string bytes;
  char buffer[64 * 1024];
  for (;;) {
    const std::size_t read = reader->Read(buffer, sizeof buffer);
    if (read == 0) return bytes;
    bytes.append(buffer, read);
  }
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Takes "c12" but not "c", "c1x" or a name starting with ".". Restore and Forget join the id to a
// path, so they test it here first; List and NewId use it to pass over folders still being
// written.
bool IsItemId(const std::string& name) {
  return name.size() > 1 && name[0] == kComputerIdMark &&
         std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

ComputerKept::ComputerKept(platform::HostFiles& files, platform::Sha256& sha256,
                           std::string storeFolder, std::function<std::int64_t()> now)
    : files_(files), sha256_(sha256), storeFolder_(std::move(storeFolder)), now_(std::move(now)) {
  // Calling an empty std::function would throw, so the system clock stands in, in whole seconds
  // since 1970.
  if (!now_) {
    now_ = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
}

std::string ComputerKept::Folder() const {
  return files_.Join(storeFolder_, kComputerKeptFolder);
}

// Takes one more than the highest number present: with c1 and c3 the next is c4, and with none it
// is c1. Gaps are not filled, but the number of a forgotten highest item is given out again. The
// length limit leaves at most 17 digits, which std::stoull can hold.
std::string ComputerKept::NewId() {
  unsigned long long highest = 0;
  if (files_.IsFolder(Folder())) {
    for (const std::string& name : files_.List(Folder())) {
      if (IsItemId(name) && name.size() < 19)
        highest = std::max(highest, std::stoull(name.substr(1)));
    }
  }
  return std::string(1, kComputerIdMark) + std::to_string(highest + 1);
}

// `bytes` is null for a registry value, whose data is in the record itself; then no content file
// is made.
std::string ComputerKept::Write(const std::string& recordJson, const std::string* bytes) {
  files_.CreateFolders(Folder());
  const std::string id = NewId();
  // The temporary folder lies beside its final place, so the rename only changes a name within one
  // folder.
  const std::string incoming = files_.Join(Folder(), keep::kIncomingPrefix + id);
  files_.CreateFolder(incoming, true);
  try {
    if (bytes != nullptr) {
      // The caller's bytes stay as they are; a copy is scrambled. Restore undoes this by calling
      // Scramble again with the same last argument, so the two calls must stay alike.
      std::string scrambled = *bytes;
      keep::Scramble(scrambled.data(), scrambled.size(), 0);
      const auto writer = files_.CreateFile(files_.Join(incoming, kContentName), true);
      writer->Write(scrambled.data(), scrambled.size());
      writer->Finish();
    }
    const auto record = files_.CreateFile(files_.Join(incoming, kRecordName), true);
    record->Write(recordJson.data(), recordJson.size());
    record->Finish();
    // The flush comes before the rename, so the item gets its id only after its files are finished
    // and flushed.
    files_.Flush(incoming);
    files_.Rename(incoming, files_.Join(Folder(), id));
  } catch (...) {
    try {
      files_.RemoveTree(incoming);
    } catch (const PlatformError&) {
      // The keep's own failure is the one to report; the half-made folder is never listed.
    }
    throw;
  }
  return id;
}

std::string ComputerKept::KeepValue(const platform::StartupValue& value, const std::string& part,
                                    const std::string& shown) {
  // "size" counts the raw bytes of the data, not the hex digits. "part" is empty when the whole
  // value was removed, and Restore tells the two cases apart by that.
  const json record = {{"kind", kValueKind},       {"time", now_()},          {"shown", shown},
                       {"root", value.root},       {"key", value.key},        {"name", value.name},
                       {"type", value.type},       {"data", Hex(value.data)}, {"part", Hex(part)},
                       {"size", value.data.size()}};
  return Write(record.dump(2), nullptr);
}

std::string ComputerKept::KeepFile(const std::string& path, const std::string& bytes,
                                   scan::KeptKind kind) {
  // The hash is taken over the bytes before scrambling, so Restore has to unscramble before it
  // compares.
  sha256_.Reset();
  sha256_.Update(bytes.data(), bytes.size());
  const json record = {{"kind", KindName(kind)},
                       {"time", now_()},
                       {"shown", path},
                       {"path", path},
                       {"sha256", keep::HexDigest(sha256_.Finish())},
                       {"size", bytes.size()}};
  return Write(record.dump(2), &bytes);
}

void ComputerKept::Forget(const std::string& id) {
  // The id is tested before it becomes part of a path, because RemoveTree deletes everything below
  // the folder it is given.
  if (!IsItemId(id)) throw PlatformError("There is no kept item " + id + ".");
  const std::string folder = files_.Join(Folder(), id);
  if (!files_.IsFolder(folder)) throw PlatformError("There is no kept item " + id + ".");
  files_.RemoveTree(folder);
}

std::vector<keep::KeptItem> ComputerKept::List() {
  std::vector<keep::KeptItem> items;
  // The folder is made by the first Write, so its absence means nothing was kept yet and is no
  // error.
  if (!files_.IsFolder(Folder())) return items;
  for (const std::string& name : files_.List(Folder())) {
    if (!IsItemId(name)) continue;
    const std::string folder = files_.Join(Folder(), name);
    json record;
    // A record that is not valid JSON ends the whole listing with an error naming the item,
    // instead of leaving it out.
    try {
      record = json::parse(ReadAll(files_, files_.Join(folder, kRecordName)));
    } catch (const json::exception& e) {
      throw PlatformError("The kept item " + name + " cannot be read: " + e.what());
    }
    keep::KeptItem item{};
    item.id = name;
    item.keptTime = record.value("time", std::int64_t{0});
    item.drive = "This computer";
    item.drivePath = record.value("shown", std::string());
    item.size = record.value("size", std::int64_t{0});
    item.kind = KindOf(record.value("kind", std::string()));
    // The record is not rewritten after a restore; the mark file that Restore leaves in the item's
    // folder tells it.
    item.restored = files_.Exists(files_.Join(folder, keep::kRestoredMark));
    items.push_back(std::move(item));
  }
  std::sort(items.begin(), items.end(), [](const keep::KeptItem& a, const keep::KeptItem& b) {
    return a.keptTime != b.keptTime ? a.keptTime > b.keptTime : a.id > b.id;
  });
  return items;
}

// An occupied target returns kNameTaken with nothing written, and other obstacles throw. The kept
// copy stays in the store either way, also after success.
keep::RestoreOutcome ComputerKept::Restore(const std::string& id,
                                           const std::optional<std::string>& folder,
                                           platform::ComputerSystem& system) {
  if (!IsItemId(id) || !files_.IsFolder(files_.Join(Folder(), id))) {
    throw PlatformError("There is no kept item " + id + ".");
  }
  const std::string itemFolder = files_.Join(Folder(), id);
  json record;
  try {
    record = json::parse(ReadAll(files_, files_.Join(itemFolder, kRecordName)));
    if (record.at("kind").get<std::string>() == kValueKind) {
      if (folder) throw PlatformError("A start-up value goes back only to its own key.");
      platform::StartupValue value;
      value.root = record.at("root").get<std::uint32_t>();
      value.key = record.at("key").get<std::string>();
      value.name = record.at("name").get<std::string>();
      value.type = record.at("type").get<std::uint32_t>();
      value.data = FromHex(record.at("data").get<std::string>());
      const std::string part = FromHex(record.value("part", std::string()));
      const std::optional<platform::StartupValue> now =
          system.Value(value.root, value.key, value.name);
      // A value removed whole goes back only where no value has its name. For a part, the present
      // data must equal what WithoutPart leaves: with "explorer.exe,a.exe" kept and "a.exe" taken
      // out, it must be "explorer.exe". Otherwise SetValue, which writes the whole old data, would
      // undo a later change. A value that is gone by now is written back whole.
      if (part.empty()) {
        if (now) return keep::RestoreOutcome::kNameTaken;
      } else if (now && now->data != WithoutPart(value.data, part)) {
        throw PlatformError("The value " + value.name + " of " + RootName(value.root) + "\\" +
                            value.key + " changed since: the part " + part +
                            " is not put back into it.");
      }
      system.SetValue(value);
    } else {
      const std::string path = record.at("path").get<std::string>();
      std::string bytes = ReadAll(files_, files_.Join(itemFolder, kContentName));
      keep::Scramble(bytes.data(), bytes.size(), 0);
      sha256_.Reset();
      sha256_.Update(bytes.data(), bytes.size());
      if (keep::HexDigest(sha256_.Finish()) != record.at("sha256").get<std::string>()) {
        throw PlatformError("The kept copy of " + path + " is damaged: its bytes changed.");
      }
      // With the folder "D:\Back", "C:\Temp\a.exe" goes to "D:\Back\a.exe".
      const std::string to = folder ? *folder + "\\" + NameOf(path) : path;
      if (system.Exists(to)) return keep::RestoreOutcome::kNameTaken;
      system.WriteFile(to, bytes);
    }
  } catch (const json::exception& e) {
    throw PlatformError("The kept item " + id + " cannot be read: " + e.what());
  }
  // Reached only after the value or file was written, so a refused or failed restore leaves no
  // mark. A second restore finds the mark and leaves it.
  if (!files_.Exists(files_.Join(itemFolder, keep::kRestoredMark))) {
    files_.CreateFile(files_.Join(itemFolder, keep::kRestoredMark), true)->Finish();
  }
  return keep::RestoreOutcome::kRestored;
}

}  // namespace dw::computer
