/*
 * Sorts file names into programs and data by the extension after the last dot, so photo.jpg.EXE is
 * a program and not data. Both public checks go through one lookup that folds the extension and
 * searches a fixed list. No extension is in both lists, and one found in neither fails both
 * checks.
 */
#include "scan/readers/file_name_kinds.h"

#include <algorithm>
#include <string>

#include "scan/readers/name_folding.h"

namespace dw::scan {

namespace {

// Both lists are in lower case and sorted, for binary search.
constexpr std::string_view kProgramExtensions[] = {
    "bat", "cmd", "com", "cpl", "dll", "exe", "hta", "inf",  "jar", "js",
    "jse", "lnk", "msi", "msp", "ocx", "pif", "ps1", "psm1", "reg", "scr",
    "sct", "sys", "url", "vb",  "vbe", "vbs", "wsc", "wsf",  "wsh",
};

constexpr std::string_view kDataExtensions[] = {
    "7z",   "avi",  "bmp",  "csv", "doc",  "docx", "epub", "flac", "gif",  "heic", "htm",
    "html", "ini",  "jpeg", "jpg", "json", "m4a",  "mkv",  "mov",  "mp3",  "mp4",  "odp",
    "ods",  "odt",  "ogg",  "pdf", "png",  "ppt",  "pptx", "psd",  "rar",  "rtf",  "svg",
    "tif",  "tiff", "txt",  "wav", "webp", "wma",  "wmv",  "xls",  "xlsx", "xml",  "zip",
};

template <std::size_t N>
bool Listed(const std::string_view (&list)[N], std::string_view name) {
  // The folded copy is needed because the search compares bytes exactly. No entry is longer than
  // four characters, so the length limit loses no match.
  const std::string_view extension = Extension(name);
  if (extension.empty() || extension.size() > 8) return false;
  std::string folded;
  AppendFolded(folded, extension);
  return std::binary_search(std::begin(list), std::end(list), std::string_view(folded));
}

}  // namespace

bool HasProgramExtension(std::string_view name) {
  return Listed(kProgramExtensions, name);
}

bool HasDataExtension(std::string_view name) {
  return Listed(kDataExtensions, name);
}

}  // namespace dw::scan
