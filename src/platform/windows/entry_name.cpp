#include "platform/windows/entry_name.h"

#include "platform/name_folding.h"
#include "platform/platform_error.h"

namespace dw::platform::windows {

std::string EntryNameToUtf8(const std::wstring& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = static_cast<char16_t>(name[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size()) {
      const char32_t low = static_cast<char16_t>(name[i + 1]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    name_folding::AppendCharacter(out, c);
  }
  return out;
}

std::wstring EntryNameToWide(const std::string& name) {
  std::wstring out;
  out.reserve(name.size());
  const auto fail = [&]() -> std::wstring {
    throw PlatformError("The name \"" + name + "\" is not one this drive could hold.");
  };
  for (std::size_t i = 0; i < name.size();) {
    const unsigned char lead = static_cast<unsigned char>(name[i]);
    std::size_t length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    } else {
      return fail();
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end of the name
    // throws.
    if (i + length > name.size()) return fail();
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return fail();
      c = (c << 6) | (next & 0x3F);
    }
    // Only the shortest spelling of each code point is accepted, so one name has one form.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 AF would decode to 0x2F, below 0x80, and is refused. D800 to DFFF pass, as
    // EntryNameToUtf8 writes lone surrogates that way.
    if (c < kSmallest[length] || c > 0x10FFFF) return fail();
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
    i += length;
  }
  return out;
}

bool IsReachableName(const std::wstring& name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  // Either slash would split the name into a path, and on NTFS ":" starts a stream name.
  return name.find_first_of(L"\\/:") == std::wstring::npos;
}

}  // namespace dw::platform::windows
