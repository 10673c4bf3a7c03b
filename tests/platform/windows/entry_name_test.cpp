#include "platform/windows/entry_name.h"

#include <gtest/gtest.h>

#include "platform/platform_error.h"

namespace dw::platform::windows {
namespace {

// Every name a listing can give must lead back to exactly that name, lone surrogates included,
// or a removal could reach a different entry whose name prints the same.
TEST(EntryNameTest, EveryWindowsNameRoundTripsAndDistinctNamesStayDistinct) {
  const std::wstring names[] = {
      L"autorun.inf",
      L"Ünïcödé €",
      L"\U0001F600 face",
      std::wstring(1, wchar_t(0xD800)),
      std::wstring(L"a") + wchar_t(0xDC01) + L"b",
      std::wstring(L"x") + wchar_t(0xFFFD),
      std::wstring(1, wchar_t(0xDBFF)) + wchar_t(0xD800),  // two high halves, no pair
  };
  for (const std::wstring& name : names) {
    EXPECT_EQ(EntryNameToWide(EntryNameToUtf8(name)), name);
  }
  // A lone surrogate is not written as U+FFFD, which is a name of its own.
  EXPECT_NE(EntryNameToUtf8(std::wstring(L"x") + wchar_t(0xD800)),
            EntryNameToUtf8(std::wstring(L"x") + wchar_t(0xFFFD)));
  EXPECT_EQ(EntryNameToUtf8(L"Ünïcödé €"), "Ünïcödé €");
}

TEST(EntryNameTest, BytesNoNameCouldHaveAreRefused) {
  for (const std::string bytes :
       {"\xFF", "a\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xF4\x90\x80\x80", "\xE2\x82"}) {
    EXPECT_THROW(EntryNameToWide(bytes), PlatformError) << bytes;
  }
}

TEST(EntryNameTest, NamesThatWouldLeadElsewhereAreNotReachable) {
  for (const wchar_t* name : {L"", L".", L"..", L"a\\passwd", L"..\\x", L"a/b", L"C:x", L"x:"}) {
    EXPECT_FALSE(IsReachableName(name)) << name;
  }
  for (const wchar_t* name : {L"a", L"...", L"x.", L" x ", L".hidden", L"a*b"}) {
    EXPECT_TRUE(IsReachableName(name)) << name;
  }
}

}  // namespace
}  // namespace dw::platform::windows
