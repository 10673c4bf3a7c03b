/*
 * Records a folder tree as a map from relative path to entry state, and compares two such maps as
 * text. SnapshotTree hands the root to Record, which stores one entry and calls itself for the
 * names in a folder, with the helpers reading content, attributes and link targets. Differences
 * walks two maps side by side and lets Changes, Describe and PrintTo word each finding. Failures
 * to read are thrown by Fail with the text of errno, so errno has to survive any cleanup before
 * that call.
 */
#include "platform/linux/tree_snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace dw::testing {

namespace {

// Call it straight after the failing system call, while errno still belongs to that call.
[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error("snapshot: cannot " + what + " " + path + ": " + std::strerror(errno));
}

// FNV-1a: stable between runs, so a printed hash can be compared by eye.
std::uint64_t HashOfFile(const std::string& path) {
  // With O_NOFOLLOW a file replaced by a link after lstat makes the open fail, so the link's
  // target is not hashed by mistake.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) Fail("open", path);
  std::uint64_t hash = 14695981039346656037ull;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // close may overwrite errno, and Fail needs the one from read.
      const int error = errno;
      ::close(fd);
      errno = error;
      Fail("read", path);
    }
    if (n == 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      // The cast keeps a byte from 0x80 up from being sign-extended and flipping the upper bits.
      // The product wraps modulo 2^64, as the hash intends. An empty file keeps the starting
      // value, so its hash is not 0.
      hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
  }
  ::close(fd);
  return hash;
}

std::map<std::string, std::string> XattrsOf(const std::string& path) {
  std::map<std::string, std::string> xattrs;
  // A null buffer of size 0 asks only for the size needed. The l variants read the attributes of a
  // link itself.
  const ssize_t listSize = ::llistxattr(path.c_str(), nullptr, 0);
  if (listSize < 0) {
    // A file system without extended attributes counts as an entry that has none.
    if (errno == ENOTSUP) return xattrs;
    Fail("list the extended attributes of", path);
  }
  std::vector<char> names(static_cast<std::size_t>(listSize));
  const ssize_t listed = ::llistxattr(path.c_str(), names.data(), names.size());
  if (listed < 0) Fail("list the extended attributes of", path);
  for (std::size_t at = 0; at < static_cast<std::size_t>(listed);) {
    const std::string name(names.data() + at);
    // The list is a run of names, each ended by a NUL. With "user.a" and "user.b" the first starts
    // at 0 and the next at 6 + 1 = 7.
    at += name.size() + 1;
    const ssize_t valueSize = ::lgetxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (valueSize < 0) Fail("read " + name + " of", path);
    std::string value(static_cast<std::size_t>(valueSize), '\0');
    const ssize_t read = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (read < 0) Fail("read " + name + " of", path);
    // The value may have shrunk since its size was asked, so only the bytes read are kept.
    value.resize(static_cast<std::size_t>(read));
    xattrs[name] = value;
  }
  return xattrs;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) Fail("list", folder);
  std::vector<std::string> names;
  // readdir returns null both at the end and on an error; only errno tells them apart, so it is
  // cleared first and saved before closedir can change it.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    // Following these two would make Record recurse without end.
    if (name != "." && name != "..") names.push_back(name);
  }
  const int error = errno;
  ::closedir(dir);
  errno = error;
  if (error != 0) Fail("list", folder);
  return names;
}

// Stores the entry under its relative path, then descends. The root has the path "", so its child
// becomes "/folder" and the next level "/folder/inner". An entry that vanishes during the walk
// throws.
void Record(const std::string& path, const std::string& relative, TreeSnapshot& tree) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) Fail("stat", path);
  EntryState& entry = tree[relative];
  // The mask drops the file type bits, which go into kind instead.
  entry.mode = st.st_mode & 07777;
  // The cast makes the product 64 bits wide: 5 s and 7 ns give 5000000007.
  entry.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  entry.xattrs = XattrsOf(path);
  // Pipes, sockets and devices match no branch and stay kOther. They are not opened, since opening
  // a pipe could block.
  if (S_ISREG(st.st_mode)) {
    entry.kind = EntryState::Kind::kFile;
    entry.size = static_cast<std::uint64_t>(st.st_size);
    entry.contentHash = HashOfFile(path);
  } else if (S_ISLNK(st.st_mode)) {
    entry.kind = EntryState::Kind::kLink;
    std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) Fail("read the link", path);
    // readlink adds no terminating NUL and returns the length, so the spare byte is cut off here.
    target.resize(static_cast<std::size_t>(n));
    entry.linkTarget = target;
  } else if (S_ISDIR(st.st_mode)) {
    entry.kind = EntryState::Kind::kFolder;
    for (const std::string& name : NamesIn(path)) {
      Record(path + "/" + name, relative + "/" + name, tree);
    }
  }
}

const char* KindName(EntryState::Kind kind) {
  switch (kind) {
    case EntryState::Kind::kFile:
      return "file";
    case EntryState::Kind::kFolder:
      return "folder";
    case EntryState::Kind::kLink:
      return "link";
    case EntryState::Kind::kOther:
      break;
  }
  return "other";
}

std::string Octal(unsigned mode) {
  std::ostringstream text;
  text << '0' << std::oct << mode;
  return text.str();
}

// Attribute values are often binary: printable bytes as they are, others as \xNN.
std::string Shown(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5c, so a name holding the characters \x01 cannot be
    // mistaken for the byte 1.
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      shown += c;
    } else {
      shown += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
    }
  }
  return shown;
}

std::string Time(std::int64_t ns) {
  std::string fraction = std::to_string(ns % 1000000000);
  // Pads the fraction to nine digits: 5000000007 leaves 7, which gets eight zeros and prints as
  // 5.000000007.
  fraction.insert(0, 9 - fraction.size(), '0');
  return std::to_string(ns / 1000000000) + "." + fraction;
}

std::string Describe(const EntryState& entry) {
  std::ostringstream out;
  PrintTo(entry, &out);
  return out.str();
}

std::string Changes(const EntryState& was, const EntryState& is) {
  std::vector<std::string> changes;
  if (was.kind != is.kind)
    changes.push_back(std::string(KindName(was.kind)) + " -> " + KindName(is.kind));
  if (was.mode != is.mode) changes.push_back("mode " + Octal(was.mode) + " -> " + Octal(is.mode));
  if (was.size != is.size) {
    changes.push_back("size " + std::to_string(was.size) + " -> " + std::to_string(is.size));
  }
  if (was.contentHash != is.contentHash) changes.push_back("content differs");
  if (was.mtimeNs != is.mtimeNs) {
    changes.push_back("mtime " + Time(was.mtimeNs) + " -> " + Time(is.mtimeNs));
  }
  if (was.linkTarget != is.linkTarget) {
    changes.push_back("target " + Shown(was.linkTarget) + " -> " + Shown(is.linkTarget));
  }
  std::map<std::string, std::string> names = was.xattrs;
  // Adds the names found only in the later state, so removed and added attributes are both
  // visited. The merged values are not used.
  names.insert(is.xattrs.begin(), is.xattrs.end());
  for (const auto& [name, ignored] : names) {
    const auto before = was.xattrs.find(name);
    const auto after = is.xattrs.find(name);
    const std::string from = before == was.xattrs.end() ? "(none)" : Shown(before->second);
    const std::string to = after == is.xattrs.end() ? "(none)" : Shown(after->second);
    if (from != to) changes.push_back("xattr " + name + " " + from + " -> " + to);
  }
  std::string text;
  for (const std::string& change : changes) text += (text.empty() ? "" : ", ") + change;
  return text;
}

}  // namespace

TreeSnapshot SnapshotTree(const std::string& root) {
  TreeSnapshot tree;
  struct stat st {};
  if (::lstat(root.c_str(), &st) != 0) {
    // Only a missing root is accepted; later failures in the walk throw.
    if (errno == ENOENT) return tree;
    Fail("stat", root);
  }
  Record(root, "", tree);
  return tree;
}

// Works on its own copy of the expected tree, so the caller's snapshot is unchanged. An equal time
// is accepted; one that went back is left in place and still reported.
TreeSnapshot Touched(TreeSnapshot expected, const TreeSnapshot& actual, const std::string& path) {
  const auto was = expected.find(path);
  const auto is = actual.find(path);
  if (was != expected.end() && is != actual.end() && is->second.mtimeNs >= was->second.mtimeNs) {
    was->second.mtimeNs = is->second.mtimeNs;
  }
  return expected;
}

std::string Differences(const TreeSnapshot& expected, const TreeSnapshot& actual) {
  std::string text;
  auto e = expected.begin();
  auto a = actual.begin();
  // Merges two maps sorted by path, taking the smaller key each time. With "/a", "/c" expected and
  // "/b", "/c" actual, "/a" is missing, "/b" is unexpected, and "/c" is compared. The end checks
  // come first because an end iterator must not be read.
  while (e != expected.end() || a != actual.end()) {
    const std::string where =
        a == actual.end() || (e != expected.end() && e->first < a->first) ? e->first : a->first;
    const std::string shown = "'" + Shown(where) + "'";
    if (a == actual.end() || (e != expected.end() && e->first < a->first)) {
      text += shown + ": missing, expected " + Describe(e->second) + "\n";
      ++e;
    } else if (e == expected.end() || a->first < e->first) {
      text += shown + ": unexpected " + Describe(a->second) + "\n";
      ++a;
    } else {
      if (!(e->second == a->second)) text += shown + ": " + Changes(e->second, a->second) + "\n";
      ++e;
      ++a;
    }
  }
  return text;
}

// GoogleTest finds this by name in the type's namespace and uses it to print an entry. The stream
// goes back to decimal after the hash because the caller keeps using it.
void PrintTo(const EntryState& entry, std::ostream* out) {
  *out << KindName(entry.kind) << ' ' << Octal(entry.mode);
  if (entry.kind == EntryState::Kind::kFile) {
    *out << " size " << entry.size << " hash " << std::hex << entry.contentHash << std::dec;
  }
  if (entry.kind == EntryState::Kind::kLink) *out << " -> " << Shown(entry.linkTarget);
  *out << " mtime " << Time(entry.mtimeNs);
  for (const auto& [name, value] : entry.xattrs) *out << ' ' << name << '=' << Shown(value);
}

}  // namespace dw::testing
