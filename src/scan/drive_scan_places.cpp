/*
 * Turns an entry's name, and the parts of its path below the root, into the strings the scan
 * needs: the host's location for the observer, escaped text for people, and the evidence shown
 * with a question or a review row. An empty `below` means that `name` is itself the entry;
 * otherwise Reach opens the folders down to it and the rest is asked of the innermost one.
 * HostPath and ShownForPeople answer even when that throws, from the names alone, while Details
 * lets the exception through.
 */
#include "scan/drive_scan_run.h"

#include <exception>
#include <string>
#include <vector>

#include "scan/paths.h"
#include "scan/texts/escaped_text.h"
#include "scan/texts/threat_details.h"

namespace dw::scan {

std::string DriveScan::PathForPeople(const std::string& name) const {
  return EntryForPeople(root_, name, opened_->HostLocation(name));
}

std::string DriveScan::HostPath(const std::string& name, const std::vector<std::string>& below) {
  try {
    if (below.empty()) return opened_->HostLocation(name);
    const Reached at = Reach(name, below);
    return at.root->HostLocation(at.leaf);
  } catch (const std::exception&) {
    std::string joined = JoinPath(root_, name);
    for (const std::string& part : below) joined += SeparatorFor(root_) + part;
    return joined;
  }
}

std::string DriveScan::ShownForPeople(const std::string& name,
                                      const std::vector<std::string>& below) {
  try {
    if (below.empty()) return EscapedText(PathForPeople(name));
    const Reached at = Reach(name, below);
    return EscapedText(NestedForPeople(name, below, *at.root));
  } catch (const std::exception&) {
    return EscapedText(below.empty() ? DrivePath(root_, name) : ShownPath(name, below));
  }
}

std::string DriveScan::Details(const std::string& name, const std::vector<std::string>& below,
                               bool isFolder, bool removal, const Finding* finding) {
  std::string details;
  if (below.empty()) {
    details = DescribeThreat(*opened_, s_.clock, PathForPeople(name), name, isFolder);
  } else {
    const Reached at = Reach(name, below);
    details = DescribeThreat(*at.root, s_.clock, NestedForPeople(name, below, *at.root),
                             below.back(), isFolder);
  }
  // An older rule's row comes without a finding, so its own reason is added by the review instead.
  if (finding != nullptr) details += finding->details;
  if (removal && s_.keeper != nullptr) {
    details += "A copy will be kept; it can be restored later.\n";
  }
  return details;
}

// For name "A" and below {"B", "c.txt"} this opens A from the root and B from A, and ends with
// `root` at B and `leaf` "c.txt". An empty `below` opens nothing and gives the root and `name`.
DriveScan::Reached DriveScan::Reach(const std::string& name,
                                    const std::vector<std::string>& below) {
  Reached at;
  at.root = opened_.get();
  at.leaf = name;
  for (const std::string& part : below) {
    at.folders.push_back(at.root->OpenFolder(at.leaf));
    // The pointer goes to the opened folder, not to its slot in the vector, so it stays good when
    // the vector grows or the Reached is moved into a Job. It lasts only as long as `folders`
    // does.
    at.root = at.folders.back().get();
    at.leaf = part;
  }
  return at;
}

// `at` has to be the folder that holds the last part, as Reach leaves it, since only that part is
// looked up in it.
std::string DriveScan::NestedForPeople(const std::string& name,
                                       const std::vector<std::string>& below,
                                       platform::OpenedRoot& at) const {
  std::string joined = JoinPath(root_, name);
  for (const std::string& part : below) joined += "\\" + part;
  const std::string host = at.HostLocation(below.back());
  if (host == joined) return ShownPath(name, below);
  return EntryForPeople(root_, below.back(), host);
}

std::string DriveScan::ShownPath(const std::string& name,
                                 const std::vector<std::string>& below) const {
  std::string path = DrivePath(root_, name);
  const char separator = SeparatorFor(RootFolder(root_));
  for (const std::string& part : below) {
    // Each part is shown as if it lay in the root, then the root's own text is cut from the front,
    // so that nested names get the same treatment as root names.
    const std::string shown = DrivePath(root_, part);
    path += separator + shown.substr(RootFolder(root_).size());
  }
  return path;
}

}  // namespace dw::scan
