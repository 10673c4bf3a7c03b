#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "scan/rules/root_name_index.h"
#include "scan/rules/root_survey.h"

namespace dw::scan {

// The second key. Before a deletion is offered, this check, written apart from the worm rules
// and knowing nothing of their reasons, looks at the entry again and vetoes what its owner or
// the system made: the entry a shortcut stands in for, a shortcut's own target, a shortcut that
// runs no interpreter, documents and files of no known kind that nothing runs, the system's
// folders and what the system made in them, and any folder holding something of the owner's.
class OwnersFileGuard {
 public:
  // The first bytes of the file at `parts` (stored names, the root entry first).
  using HeadOf = std::function<std::string(const std::vector<std::string>& parts)>;
  // Every file in a root folder with its first bytes; empty when that cannot be told.
  using FilesOf = std::function<std::optional<std::vector<InsideFile>>(const std::string& name)>;

  OwnersFileGuard(const RootSurvey& survey, HeadOf head, FilesOf files);

  // Why deleting the root entry `name`, or the file `below` inside it, must not be offered, in
  // plain words for its details; nothing when the deletion may be offered.
  std::optional<std::string> Veto(const std::string& name, const std::vector<std::string>& below,
                                  bool isFolder);

 private:
  // Reads every root shortcut once, the way its program reads its command line.
  void Learn();
  std::string Key(const std::string& name, const std::vector<std::string>& below) const;
  std::optional<std::string> VetoFile(const std::string& key,
                                      const std::vector<std::string>& parts);
  std::optional<std::string> VetoFolder(const std::string& name);
  // Whether a shortcut other than `shortcut` starts the entry before something else.
  bool StartedByOthers(const std::string& key, std::size_t shortcut) const;

  const RootSurvey& survey_;
  HeadOf head_;
  FilesOf files_;
  NameIndex index_;
  bool learned_ = false;
  // Folded paths below the root, parts joined by "\\".
  std::unordered_map<std::string, std::size_t> directTargets_;  // path: the shortcut
  std::unordered_map<std::string, std::size_t> directRoots_;    // their root entries
  std::unordered_map<std::string, std::size_t> standsIn_;       // root entry: its shortcut
  std::unordered_map<std::string, std::unordered_set<std::size_t>> startedBy_;
  std::unordered_set<std::string> run_;  // handed to an interpreter to run as it is
  std::unordered_map<std::string, std::size_t> opensLast_;  // after starting code: the shortcut
  std::unordered_set<std::size_t> launching_;  // shortcuts whose target runs what it is given
};

}  // namespace dw::scan
