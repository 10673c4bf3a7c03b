#pragma once

#include <string>

#include "computer/computer_kept.h"
#include "platform/computer_system.h"
#include "platform/dialogs.h"
#include "platform/host_files.h"
#include "platform/worm_review.h"

namespace dw::computer {

// The window's "Check This Computer...": reads and judges the computer, puts what is the
// worm's to the user in the review, cleans the ticked rows and says what was done. Nothing
// found, or a computer that cannot be read, is said in a message; nothing changes without the
// review's Clean.
void RunCheckCommand(platform::ComputerSystem& system, ComputerKept& kept,
                     platform::HostFiles& files, const std::string& storeFolder,
                     platform::WormReview& review, platform::Dialogs& dialogs);

}  // namespace dw::computer
