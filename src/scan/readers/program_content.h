#pragma once

#include <string_view>

#include "scan/readers/document_magic.h"
#include "scan/readers/file_name_kinds.h"
#include "scan/readers/script_text.h"

namespace dw::scan {

// True when a file's first bytes make it a program or a script: a Windows program, or a script
// with the worms' marks that is neither named nor made like a document.
inline bool ProgramByContent(std::string_view head, std::string_view name) {
  if (LooksLikeProgram(head)) return true;
  return LooksLikeScript(head) && !HasDataExtension(name) && DocumentKind(head) == nullptr;
}

}  // namespace dw::scan
