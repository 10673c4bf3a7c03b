#include "platform/linux/linux_sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dw::platform::linux_backend {
namespace {

std::string Hex(const Sha256::Digest& digest) {
  std::string text;
  for (const unsigned byte : digest) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", byte);
    text += two;
  }
  return text;
}

constexpr const char* kEmpty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr const char* kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

// libcrypto is set up on the first call, whichever it is; every digest after a Finish or a Reset
// starts from nothing.
TEST(LinuxSha256Test, EveryCallOrderGivesTheDigestOfWhatWasFedSinceTheLastStart) {
  {
    LinuxSha256 sha;
    EXPECT_EQ(Hex(sha.Finish()), kEmpty);  // nothing fed to a fresh one
    sha.Update("abc", 3);
    EXPECT_EQ(Hex(sha.Finish()), kAbc);
  }
  {
    LinuxSha256 sha;
    sha.Reset();  // before any use
    sha.Update("ab", 2);
    sha.Update("c", 1);
    EXPECT_EQ(Hex(sha.Finish()), kAbc);
  }
  {
    LinuxSha256 sha;
    sha.Update("not this", 8);
    sha.Reset();
    sha.Update("abc", 3);
    EXPECT_EQ(Hex(sha.Finish()), kAbc);
    EXPECT_EQ(Hex(sha.Finish()), kEmpty);
  }
}

}  // namespace
}  // namespace dw::platform::linux_backend
