#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dw::platform {

// One entry a rule of the scan offered to act on, with the facts behind it as fields.
struct ScanFinding {
  std::string rule;    // the rule that offered it: "autorun-inf", "worm-shortcut", ...
  std::string offers;  // what acting on it does: "delete", "make-visible" or "rename"
  std::string path;    // where it is on this system, exactly as stored (any bytes)
  std::string shown;   // the same for people: escaped, one line
  bool isFolder = false;
  std::optional<std::uint32_t> attributes;  // the attribute word, when the drive tells it
  std::optional<std::uint64_t> size;        // a file's size in bytes, when it could be read
  std::optional<std::uint64_t> items;       // what a folder holds, counted at every depth
  std::string newName;                      // "rename": the name it is offered
  std::vector<std::string> targets;         // a shortcut: what it starts, as it names it
  std::string arguments;                    // a shortcut: its arguments
};

enum class ScanActionKind {
  kDeleted,      // removed; a copy kept first when keptId is set
  kMadeVisible,  // hidden and system cleared
  kRenamed,      // given the readable name newName
  kLeft,         // not acted on: answered No, left in the review, or not reached
  kFailed,       // acting on it failed; reason says why
};

struct ScanAction {
  ScanActionKind kind = ScanActionKind::kLeft;
  std::string path;   // as in ScanFinding
  std::string shown;  // as in ScanFinding
  std::string keptId;
  std::string newName;
  std::string reason;
};

// Hears what a scan finds and what it does about each finding, as it happens, for reports
// that tell it by fields rather than by the boxes' texts. Called on the scan's own thread.
class ScanObserver {
 public:
  virtual ~ScanObserver() = default;
  virtual void Found(const ScanFinding& /*finding*/) {}
  virtual void Acted(const ScanAction& /*action*/) {}
};

}  // namespace dw::platform
