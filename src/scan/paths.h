#pragma once

#include <string>

namespace dw::scan {

// "E:" and other drive roots use "\" between names, as do Windows paths; a plain folder path
// such as "/media/stick" uses "/".
char SeparatorFor(const std::string& path);

// The folder a scan of `root` looks at: the root followed by its separator.
std::string RootFolder(const std::string& root);

// `folder` and `name` with one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// How a root entry is shown to people: the root folder followed by the entry's own name. Where
// "\" separates names, every "\" inside the name is shown as "\x5c", so no name can pass for a
// path through a folder: the file "a\passwd" shows as "E:\a\x5cpasswd", never as "E:\a\passwd".
// As the escape itself starts with "\", different names always show differently.
std::string DrivePath(const std::string& root, const std::string& name);

// How a root entry is shown to people, given where its opened root says it is on the host: that
// place where the host names it otherwise than the drive path does (the mount folder on Linux:
// "/media/ann/STICK16/helper.vbe" for "E:" and "helper.vbe"); else the drive path. Either way a
// "\" in the name shows as "\x5c", as on a drive path.
std::string EntryForPeople(const std::string& root, const std::string& name,
                           const std::string& hostLocation);

// The text without leading and trailing blanks.
std::string TrimBlanks(const std::string& text);

}  // namespace dw::scan
