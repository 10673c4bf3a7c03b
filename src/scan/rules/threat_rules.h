#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dw::scan {

inline constexpr const char* kFolderTitle = "RAV EVAVO REDOVER ";
inline constexpr const char* kMaliciousFileTitle = "VIRUS FILE REMOVER ";

// Root subfolders offered for removal, compared exactly, letter case included.
inline constexpr const char* kRecyclerFolder = "Recycler";
inline constexpr const char* kSystemFolder = "System";

// A named root file and the head of its question.
struct NamedThreat {
  const char* fileName;
  const char* promptHead;
  int firstStep;     // its five steps are firstStep, +2, +4, +6, +8
  const char* rule;  // the rule's name in reports
};

inline constexpr std::array<NamedThreat, 4> kNamedThreats{{
    {"Recycler.exe", "Threat <Recycler.exe>", 130, "recycler-exe"},
    {"System.exe", "Threat <System.exe>", 140, "system-exe"},
    {"Purger.exe", "High Risk <Purger.exe>", 150, "purger-exe"},
    {"Autorun.inf", "Autorun Worm <Autorun.Inf>", 160, "autorun-inf"},
}};

// Questions: folder and named-file rules, and the malicious-file rule with the file's path.
std::string HighRiskQuestion(const std::string& promptHead);
std::string MaliciousFileQuestion(const std::string& fullPath);

// True for the attribute words the worms leave on their files: exactly read-only+hidden,
// hidden+system, read-only+hidden+system, and those last two with archive. Bits outside
// read-only, hidden, system, directory and archive are ignored.
bool IsSuspiciousAttributeValue(std::uint32_t attributes);

}  // namespace dw::scan
