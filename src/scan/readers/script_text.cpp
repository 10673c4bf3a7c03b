#include "scan/readers/script_text.h"

#include <string>

#include "scan/readers/name_folding.h"

namespace dw::scan {

namespace {

// Written in lower case; the text is compared without case.
constexpr std::string_view kScriptMarks[] = {
    "createobject(",
    "wscript.",
    "activexobject",
    "executeglobal",
    "on error resume next",
    "@echo off",
    "shell.application",
    "scripting.filesystemobject",
    "<hta:application",
    "invoke-expression",
    "downloadstring(",
    "frombase64string(",
    "eval(",
    "getobject(",
    "new-object net.webclient",
    "start-process ",
};

// Text as the worms' scripts are: no NUL bytes in what was read, as ANSI text has none. A
// script saved as UTF-16 is read without its zero bytes.
std::string TextOf(std::string_view head) {
  std::string text;
  text.reserve(head.size());
  const bool utf16 = head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0xFF &&
                     static_cast<unsigned char>(head[1]) == 0xFE;
  for (std::size_t i = utf16 ? 2 : 0; i < head.size(); ++i) {
    if (head[i] == '\0') {
      if (!utf16) return {};
      continue;
    }
    text += FoldAscii(head[i]);
  }
  return text;
}

}  // namespace

bool LooksLikeScript(std::string_view head) {
  if (head.find("#@~^") != std::string_view::npos) return true;
  const std::string text = TextOf(head);
  if (text.empty()) return false;
  for (const std::string_view mark : kScriptMarks) {
    if (text.find(mark) != std::string::npos) return true;
  }
  return false;
}

}  // namespace dw::scan
