#include "scan/readers/document_magic.h"

namespace dw::scan {

namespace {

struct Mark {
  std::string_view bytes;
  std::size_t offset;
  const char* kind;
};

using namespace std::string_view_literals;

constexpr Mark kDocumentMarks[] = {
    {"%PDF"sv, 0, "PDF document"},
    {"PK\x03\x04"sv, 0, "ZIP archive or Office document"},
    {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, 0, "Office document"},
    {"{\\rtf"sv, 0, "RTF document"},
    {"\xFF\xD8\xFF"sv, 0, "JPEG picture"},
    {"\x89PNG"sv, 0, "PNG picture"},
    {"GIF8"sv, 0, "GIF picture"},
    {"II*\0"sv, 0, "TIFF picture"},
    {"MM\0*"sv, 0, "TIFF picture"},
    {"ID3"sv, 0, "MP3 sound"},
    {"ftyp"sv, 4, "MP4 video or sound"},
    {"RIFF"sv, 0, "RIFF sound or video"},
    {"OggS"sv, 0, "Ogg sound or video"},
    {"fLaC"sv, 0, "FLAC sound"},
    {"\x1A\x45\xDF\xA3"sv, 0, "Matroska video"},
    {"Rar!\x1A\x07"sv, 0, "RAR archive"},
    {"7z\xBC\xAF\x27\x1C"sv, 0, "7-Zip archive"},
    {"#!AMR"sv, 0, "voice recording (AMR)"},  // phones' voice notes; no script
    {"\x03\xD9\xA2\x9A"sv, 0, "KeePass password database"},
    {"\x1F\x8B"sv, 0, "gzip archive"},
};

constexpr std::string_view kProgramMarks[] = {
    "MZ"sv,                // Windows programs and libraries
    "\x7F\x45LF"sv,        // Linux programs
    "#!/"sv,               // scripts naming their interpreter by its path
    "\xFE\xED\xFA\xCE"sv,  // Mach-O, 32 and 64 bits, both byte orders
    "\xFE\xED\xFA\xCF"sv,
    "\xCE\xFA\xED\xFE"sv,
    "\xCF\xFA\xED\xFE"sv,
    "\xCA\xFE\xBA\xBE"sv,  // Java classes and universal Mach-O programs
};

bool Has(std::string_view head, std::string_view bytes, std::size_t offset) {
  return head.size() >= offset + bytes.size() && head.substr(offset, bytes.size()) == bytes;
}

// An MPEG audio frame header without a tag in front: eleven sync bits, then a version, a
// layer II or III, a bit rate and a sample rate that exist. Layer I is left out: FF FE (the
// UTF-16 byte-order mark a script may start with) would otherwise pass.
bool MpegAudioFrame(std::string_view head) {
  if (head.size() < 3) return false;
  const auto b1 = static_cast<unsigned char>(head[0]);
  const auto b2 = static_cast<unsigned char>(head[1]);
  const auto b3 = static_cast<unsigned char>(head[2]);
  if (b1 != 0xFF || (b2 & 0xE0) != 0xE0) return false;
  const unsigned version = (b2 >> 3) & 3, layer = (b2 >> 1) & 3;
  const unsigned bitRate = b3 >> 4, sampleRate = (b3 >> 2) & 3;
  return version != 1 && (layer == 1 || layer == 2) && bitRate != 15 && sampleRate != 3;
}

}  // namespace

const char* DocumentKind(std::string_view head) {
  for (const Mark& mark : kDocumentMarks) {
    if (Has(head, mark.bytes, mark.offset)) return mark.kind;
  }
  return MpegAudioFrame(head) ? "MP3 sound" : nullptr;
}

bool LooksLikeProgram(std::string_view head) {
  for (const std::string_view mark : kProgramMarks) {
    if (Has(head, mark, 0)) return true;
  }
  return false;
}

}  // namespace dw::scan
