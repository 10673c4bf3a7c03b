// The floor of cleaning a shortcut worm's stick: the same file-system work as the scan's clean
// with the fewest calls. One listing of the root, one attribute read per entry, a read and write
// copy of each worm file (every shortcut and the script) into a store folder, one syncfs of the
// store, then each worm file unlinked and each hidden owner's file's attributes cleared.
//
// clean_floor ROOT STORE
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "clean_floor: %s: %s\n", what.c_str(), std::strerror(errno));
  std::_Exit(1);
}

bool EndsWith(const std::string& name, const std::string& tail) {
  return name.size() >= tail.size() &&
         name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: clean_floor ROOT STORE\n");
    return 2;
  }
  const int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) Fail(argv[1]);
  ::mkdir(argv[2], 0700);
  const int store = ::open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (store < 0) Fail(argv[2]);
  // The attribute word lives in the NTFS xattr on ntfs-3g and in user.DOSATTRIB elsewhere.
  const char* attribute = "user.DOSATTRIB";
  {
    char probe[8];
    if (::fgetxattr(root, "system.ntfs_attrib_be", probe, sizeof probe) >= 0) {
      attribute = "system.ntfs_attrib_be";
    }
  }
  const bool ntfs = std::strcmp(attribute, "system.ntfs_attrib_be") == 0;

  DIR* listing = ::fdopendir(::dup(root));
  if (listing == nullptr) Fail("listing");
  std::vector<std::string> worm, hidden;
  while (const dirent* d = ::readdir(listing)) {
    const std::string name = d->d_name;
    if (name == "." || name == "..") continue;
    char value[64];
    const std::string path = std::string(argv[1]) + "/" + name;
    const ssize_t n = ::lgetxattr(path.c_str(), attribute, value, sizeof value);
    if (EndsWith(name, ".lnk") || EndsWith(name, ".vbe")) {
      worm.push_back(name);
    } else if (n > 0) {
      hidden.push_back(name);
    }
  }
  ::closedir(listing);

  std::vector<char> buffer(64 * 1024);
  std::size_t number = 0;
  for (const std::string& name : worm) {
    const int in = ::openat(root, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) Fail(name);
    const std::string copy = std::to_string(++number);
    const int out = ::openat(store, copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) Fail(copy);
    for (;;) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n < 0) Fail(name);
      if (n == 0) break;
      if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) Fail(copy);
    }
    ::close(out);
    ::close(in);
  }
  if (::syncfs(store) != 0) Fail("syncfs");
  for (const std::string& name : worm) {
    if (::unlinkat(root, name.c_str(), 0) != 0) Fail(name);
  }
  for (const std::string& name : hidden) {
    const std::string path = std::string(argv[1]) + "/" + name;
    // Hidden and system go, archive stays, as the clean leaves it.
    const unsigned char archive[4] = {0, 0, 0, 0x20};
    const int done = ntfs ? ::lsetxattr(path.c_str(), attribute, archive, 4, 0)
                          : ::lsetxattr(path.c_str(), attribute, "0x20", 4, 0);
    if (done != 0) Fail(name);
  }
  ::close(store);
  ::close(root);
  return 0;
}
