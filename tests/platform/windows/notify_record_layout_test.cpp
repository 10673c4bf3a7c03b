// The tray record the core writes is the classic ANSI NOTIFYICONDATA with 32-bit handles: its
// texts at 24, 160 and 420. On a 64-bit build the handles grow and the head moves, so the
// Windows structure is compared from the tip on: each text's width and its distance from the tip.
#include <gtest/gtest.h>
#include <windows.h>

// After <windows.h>, whose types it uses.
#include <shellapi.h>

#include <cstddef>

namespace {

TEST(NotifyRecordLayout, TheShellsStructureHasTheRecordsTexts) {
  constexpr std::size_t tip = offsetof(NOTIFYICONDATAA, szTip);
  NOTIFYICONDATAA data{};
  EXPECT_EQ(sizeof data.szTip, 128u);
  EXPECT_EQ(offsetof(NOTIFYICONDATAA, szInfo) - tip, 160u - 24u);
  EXPECT_EQ(sizeof data.szInfo, 256u);
  EXPECT_EQ(offsetof(NOTIFYICONDATAA, uTimeout) - tip, 416u - 24u);
  EXPECT_EQ(offsetof(NOTIFYICONDATAA, szInfoTitle) - tip, 420u - 24u);
  EXPECT_EQ(sizeof data.szInfoTitle, 64u);
  EXPECT_EQ(offsetof(NOTIFYICONDATAA, dwInfoFlags) - tip, 484u - 24u);
  // Before the tip: six fields of four bytes where handles are 32 bits.
  if (sizeof(void*) == 4) {
    EXPECT_EQ(tip, 24u);
  }
}

}  // namespace
