#pragma once

#include <string>

#include "scan/rules/worm_evidence.h"

namespace dw::scan {

// The title of the questions that offer to make an entry visible again; like the other titles
// it ends in a blank.
inline constexpr const char* kRevealTitle = "HIDDEN FILE RESTORER ";

struct WormQuestion {
  std::string title;
  std::string text;
};

// The question that asks about a finding, names from the drive escaped:
//   Worm shortcut <Report.docx.lnk> found with high risk, delete it  ?
//   Worm payload <helper.vbe> found with high risk, delete it  ?
//   <Report.docx> was hidden by a worm, make it visible again ?
//   A hidden folder with a blank name <U+00A0> was found, make it visible again as
//   "Recovered files" ?   (one line)
WormQuestion QuestionFor(const Finding& finding);

}  // namespace dw::scan
