#pragma once

#include <cstddef>
#include <string_view>

namespace dw::scan {

// How much of a file's beginning the checks below look at.
inline constexpr std::size_t kMagicHeadBytes = 16;

// The kind of document a file's first bytes announce ("PDF document", "JPEG picture", ...), or
// nullptr when they announce none. Documents, pictures, sound, video and archives count; the
// owner keeps these, where a worm keeps programs and scripts. Plain text has no mark and is not
// recognised.
const char* DocumentKind(std::string_view head);

// True when the first bytes announce a program: a Windows program or library ("MZ"), an ELF or
// Mach-O program, a Java class, or a script with a "#!" line.
bool LooksLikeProgram(std::string_view head);

}  // namespace dw::scan
