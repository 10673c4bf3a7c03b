/*
 * Words the deletion questions and picks out the suspicious attribute values.
 */
#include "scan/rules/threat_rules.h"

#include "platform/attributes.h"

namespace dw::scan {

std::string HighRiskQuestion(const std::string& promptHead) {
  return promptHead + " found with high risk, delete it " + " ?";
}

std::string MaliciousFileQuestion(const std::string& fullPath) {
  return "Malicious file " + fullPath + " found delete it " + " ?";
}

bool IsSuspiciousAttributeValue(std::uint32_t attributes) {
  // The folder bit survives the mask, so 22 (16+4+2) matches no case while 38 (32+4+2) does.
  switch (attributes & platform::attr::kKnownBits) {
    case 3:
    case 6:
    case 7:
    case 38:
    case 39:
      return true;
    default:
      return false;
  }
}

}  // namespace dw::scan
