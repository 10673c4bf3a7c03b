// Writes one of the tests' worm sticks (tests/fakes/worm_sticks.h) as host files for the VM
// tests, which copy it onto a FAT image with mtools and check the image after the guest's scan.
//   write_worm_stick NAME FOLDER
// makes, in FOLDER (which must not exist):
//   files/        every entry as planted, bytes only
//   after/        what a scan answering Yes to everything leaves, a blank-named folder renamed
//   layout        "d|f VALUE PATH" for each entry, folders before their content
//   tree-no       "PATH VALUE" for each entry as planted (what a scan answering No leaves)
//   tree-yes      the same for what a scan answering Yes leaves
//   worm          "d PATH" or "f PATH" for each entry a Yes removes, which a restore brings back
// VALUE is the attribute word without the folder bit, as mattrib and fatattr show it.
#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <string>

#include "fakes/worm_sticks.h"

namespace {

using dw::fakes::StickEntry;
using dw::fakes::StickRole;
using dw::fakes::StickTree;
using dw::fakes::WormStick;

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

// The tree's entries as host files below `top`; its map order puts folders before their content.
bool Lay(const StickTree& tree, const std::string& top) {
  if (::mkdir(top.c_str(), 0755) != 0) return false;
  for (const auto& [path, node] : tree) {
    const std::string at = top + "/" + path;
    if (node.isFolder ? ::mkdir(at.c_str(), 0755) != 0 : !Write(at, node.bytes)) return false;
  }
  return true;
}

// "PATH VALUE" lines.
std::string Values(const StickTree& tree) {
  std::string lines;
  for (const auto& [path, node] : tree)
    lines += path + " " + std::to_string(node.attributes) + "\n";
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: write_worm_stick NAME FOLDER\n";
    return 2;
  }
  const std::string folder = argv[2];
  WormStick stick;
  try {
    stick = dw::fakes::WormStickNamed(argv[1]);
  } catch (const std::exception& e) {
    std::cerr << "write_worm_stick: " << e.what() << "\n";
    return 2;
  }
  const StickTree planted = dw::fakes::PlantedTree(stick);
  const StickTree afterYes = dw::fakes::TreeAfterYes(planted, stick);
  std::string layout, worm;
  for (const StickEntry& e : stick.entries) {
    const char* kind = e.isFolder ? "d " : "f ";
    layout += kind + std::to_string(e.attributes) + " " + e.path + "\n";
    if (e.role == StickRole::kWorm) worm += kind + e.path + "\n";
  }
  if (::mkdir(folder.c_str(), 0755) != 0 || !Lay(planted, folder + "/files") ||
      !Lay(afterYes, folder + "/after") || !Write(folder + "/layout", layout) ||
      !Write(folder + "/tree-no", Values(planted)) ||
      !Write(folder + "/tree-yes", Values(afterYes)) || !Write(folder + "/worm", worm)) {
    std::cerr << "write_worm_stick: cannot write the stick into " << folder << "\n";
    return 1;
  }
  return 0;
}
