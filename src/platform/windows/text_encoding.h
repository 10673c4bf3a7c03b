#pragma once

#include <string>

namespace dw::platform::windows {

// Win32 takes UTF-16 in its wide calls and the ANSI code page in its narrow ones; the core keeps
// UTF-8. These convert at that edge. `codePage` 0 is CP_ACP, the system's ANSI code page.
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::string Utf8ToCodePage(const std::string& text, unsigned codePage = 0);
std::string CodePageToUtf8(const std::string& bytes, unsigned codePage = 0);

// The system's own ANSI code page, whatever the program's manifest asks for: a program that runs
// with the UTF-8 code page still reads and writes the history other programs wrote in it.
unsigned SystemAnsiCodePage();

}  // namespace dw::platform::windows
