/*
 * Turns content checks into a starting tick and a one-line reason. A file is judged from its first
 * bytes and its name, while a folder runs the same program check over its files and stops at the
 * first one that fails. Nothing is read from the drive here: callers hand in what they have read.
 */
#include "scan/rules/older_rule_ticks.h"

#include "scan/readers/document_magic.h"
#include "scan/readers/program_content.h"
#include "scan/texts/escaped_text.h"

namespace dw::scan {

OlderRuleTick TickForFile(std::string_view head, std::string_view name) {
  // Tested before the document check, so content that passes both is ticked.
  if (ProgramByContent(head, name))
    return {true, "Ticked: it is a program or script by its content.\n"};
  if (const char* kind = DocumentKind(head)) {
    return {false, std::string("Not ticked: by its content it is a document (") + kind +
                       "), which is yours rather than a worm's.\n"};
  }
  return {false, "Not ticked: its content is not known to be a program or script.\n"};
}

OlderRuleTick TickForFolder(const std::optional<std::vector<InsideFile>>& files) {
  if (!files) {
    return {false,
            "Not ticked: it holds too many files to judge, or not all of them can be read.\n"};
  }
  // Without this test an empty list would skip the loop below and come out ticked.
  if (files->empty()) return {false, "Not ticked: it holds no file that shows it is a worm's.\n"};
  for (const InsideFile& file : *files) {
    if (file.parts.empty() || ProgramByContent(file.head, file.parts.back())) continue;
    std::string path;
    for (const std::string& part : file.parts) path += (path.empty() ? "" : "\\") + part;
    return {false, "Not ticked: it holds " + EscapedText(path) +
                       ", which is not known to be a program or script.\n"};
  }
  return {true, "Ticked: every file in it is a program or script by its content.\n"};
}

}  // namespace dw::scan
