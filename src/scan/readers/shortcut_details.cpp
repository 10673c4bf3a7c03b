/*
 * Turns a parsed shortcut into lines of text. An unreadable one gives only its reason and returns
 * early. Otherwise the targets come first, then the other fields that are not empty, and the
 * file's texts pass through one helper that cuts and escapes them.
 */
#include "scan/readers/shortcut_details.h"

#include "scan/texts/escaped_text.h"

namespace dw::scan {

namespace {

// Worms pad their arguments; a question's details stay readable.
constexpr std::size_t kLongestShownText = 400;

std::string Shown(const std::string& text) {
  if (text.size() <= kLongestShownText) return EscapedText(text);
  // Cut on a character boundary: continuation bytes never start the rest.
  std::size_t cut = kLongestShownText;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  // The cut comes before escaping, so the output may exceed the limit, and the size given is that
  // of the whole unescaped text. With a two-byte character at 399 and 400, the cut falls at 399.
  return EscapedText(std::string_view(text).substr(0, cut)) + "... (" +
         std::to_string(text.size()) + " bytes in all)";
}

}  // namespace

std::string DescribeShortcut(const Shortcut& shortcut) {
  if (!shortcut.readable) {
    return "Shortcut: cannot be read (" +
           (shortcut.problem.empty() ? std::string("no reason given") : Shown(shortcut.problem)) +
           ")\n";
  }
  std::string text;
  const std::string* targets[] = {&shortcut.linkInfoPath, &shortcut.idListPath,
                                  &shortcut.environmentTarget};
  std::vector<const std::string*> shown;
  for (const std::string* target : targets) {
    if (target->empty()) continue;
    bool again = false;
    // Places that agree byte for byte are shown once; those differing only in case each get a
    // line.
    for (const std::string* before : shown) again |= *before == *target;
    if (again) continue;
    shown.push_back(target);
    text += "Target: " + Shown(*target) + "\n";
  }
  if (shown.empty() && shortcut.relativePath.empty()) text += "Target: none (a shell place)\n";
  if (!shortcut.relativePath.empty())
    text += "Relative path: " + Shown(shortcut.relativePath) + "\n";
  if (!shortcut.arguments.empty()) text += "Arguments: " + Shown(shortcut.arguments) + "\n";
  if (!shortcut.workingFolder.empty()) {
    text += "Working folder: " + Shown(shortcut.workingFolder) + "\n";
  }
  if (!shortcut.iconLocation.empty()) {
    text += "Icon: " + Shown(shortcut.iconLocation) + ", index " +
            std::to_string(shortcut.iconIndex) + "\n";
  }
  return text;
}

}  // namespace dw::scan
