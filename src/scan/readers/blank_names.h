#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dw::scan {

// A name that shows as nothing: empty, or made only of blanks and invisible format characters
// (U+0020, U+00A0, U+1680, U+180E, U+2000..U+200F, U+2028..U+202F, U+205F..U+206F, U+3000,
// U+FEFF, and the fillers that also draw nothing: soft hyphen, combining grapheme joiner,
// Hangul fillers, braille blank). Worms hide the owner's files in a folder named so.
// Text that is not valid UTF-8 is not blank.
bool IsBlankLookingName(std::string_view name);

// Each character of the name as U+XXXX, separated by blanks ("U+00A0", "U+0020 U+3000"), so a
// person can see a name that shows as nothing; a byte outside UTF-8 shows as \xNN, and the
// empty name as "(empty)".
std::string BlankNameText(std::string_view name);

// "Recovered files", or "Recovered files 2", 3, ... : the first that `taken` refuses.
std::string RecoveredFolderName(const std::function<bool(const std::string&)>& taken);

}  // namespace dw::scan
