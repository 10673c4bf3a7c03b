#pragma once

#include <functional>
#include <map>
#include <string>

namespace dw::testing {

// Root passes every permission check, so code that copes with a refused permission never runs
// under it. These helpers run such a case as an ordinary user: uid and gid 65534 ("nobody")
// when the tests run as root, the user itself otherwise.

// A folder every user can reach, to make scratch folders in: the build tree's scratch folder
// when each folder above it lets others through, else /var/tmp (a disk, like the build tree).
std::string ScratchBaseForAnyUser();

// Makes the tree at `path` that user's own (nothing to do when not root).
void HandToUnprivilegedUser(const std::string& path);

// Runs `body` in a child process that first dropped to that user; returns what `body`
// returned, "exception: WHAT" when it threw, or why the child could not run it.
std::string AsUnprivilegedUser(const std::function<std::string()>& body);

// Runs `body` in a child process with the user it runs as, after setting the given variables
// of its environment (an empty value removes one), so the test's own environment is untouched.
std::string InChildProcess(const std::map<std::string, std::string>& environment,
                           const std::function<std::string()>& body);

}  // namespace dw::testing
