#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/cli/run_cli.h"
#include "fakes/worm_sticks.h"
#include "platform/linux/scratch_folder.h"

namespace dw::testing {

// The real terminal scanner on an NTFS volume mounted with ntfs-3g, run from a home of its own;
// each test is skipped where no such volume can be mounted.
class NtfsCliTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Empties the volume, then writes the stick's entries and, once all are written, their
  // attribute words.
  void Plant(const fakes::WormStick& stick);
  // The scanner on the volume's root with `options` before it; `input` is what it reads.
  CliRun Run(const std::string& options, const std::string& input = "");

  std::unique_ptr<NtfsMount> mount;
  std::string root;
  ScratchFolder home;
};

}  // namespace dw::testing
