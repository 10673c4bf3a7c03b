#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "computer/computer_picture.h"

namespace dw::computer {

// What the check offers to do.
enum class FindingKind {
  kEntry,    // remove a start-up entry
  kProgram,  // end a running program
  kFile,     // delete a file
};

// One thing of the worm's on this computer, with the evidence that makes it the worm's.
struct ComputerFinding {
  FindingKind kind = FindingKind::kEntry;
  std::string shown;               // the row's name: the value, the file or the program
  std::string details;             // the evidence, lines ending in "\n"
  std::string why;                 // one line: why it is the worm's
  bool adminOnly = false;          // only an administrator may change it: listed and left
  std::size_t index = 0;           // kEntry: into the picture's entries; kProgram: its processes
  std::string file;                // kFile: the full path
  bool ranAsProgram = false;       // kFile: a program that ran, not a script or a document
  std::vector<std::string> files;  // kEntry, kProgram: the worm's files it runs, folded
};

// The SHA-256 (lower-case hex) of every worm program a scan removed from a stick.
using RemovedPayloads = std::set<std::string>;
// A file's SHA-256 in lower-case hex; nothing when it cannot be read.
using HashOf = std::function<std::optional<std::string>(const std::string& path)>;

// The worm's start-up entries, running programs and files, in that order, each in the
// picture's order. A run is the worm's when a script host or interpreter runs a file in a place
// every user may write or on a removable drive, or when its program or the file it runs has a
// removed payload's bytes. Nothing under the Windows folder or Program Files is offered but a
// file with a removed payload's bytes. `extraFiles` are other files to compare with the
// payloads (the top of the places every user may write). A file `hashOf` cannot read is not
// offered, as no copy of it could be kept; `mayDelete` tells which this user may delete.
std::vector<ComputerFinding> FindWorm(const ComputerPicture& picture,
                                      const RemovedPayloads& payloads, const HashOf& hashOf,
                                      const std::vector<std::string>& extraFiles,
                                      const std::function<bool(const std::string&)>& mayDelete);

}  // namespace dw::computer
