// The shortcut reader: any bytes are read within their bounds, into valid UTF-8 without NULs or
// into a reason; and a shortcut written from fuzzed fields reads back as exactly those fields.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/shortcut_writer.h"
#include "fuzz_check.h"
#include "scan/readers/shortcut_reader.h"
#include "scan/readers/windows_text.h"

namespace {

using dw::scan::Shortcut;

// Strict check by decoding: a stray continuation byte, a sequence cut off by the end, an overlong
// form, a surrogate or a code above U+10FFFF fails, and so does a NUL. Empty text passes.
bool ValidUtf8WithoutNul(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    // Zero marks a byte that cannot lead: 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1
    // could only start overlong forms.
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || lead > 0xF4 || i + length > text.size()) return false;
    // The shift leaves the lead's payload bits: masks 0x1F, 0x0F and 0x07 for lengths 2, 3 and 4.
    // E2 82 AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Indexed by length, the lowest code that needs that many bytes. E0 80 80 decodes to 0, below
    // 0x800, and is refused as overlong.
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The pointers lead into `s` itself, so they hold only while it lives, and CheckRead can tell a
// field by its address.
std::vector<const std::string*> Texts(const Shortcut& s) {
  return {&s.problem,           &s.idListPath,      &s.idListRoot,  &s.linkInfoPath,
          &s.environmentTarget, &s.iconEnvironment, &s.name,        &s.relativePath,
          &s.workingFolder,     &s.arguments,       &s.iconLocation};
}

void CheckRead(const Shortcut& shortcut) {
  // A reason is given exactly when the shortcut could not be read.
  DW_FUZZ_CHECK(shortcut.readable == shortcut.problem.empty());
  for (const std::string* text : Texts(shortcut)) {
    DW_FUZZ_CHECK(ValidUtf8WithoutNul(*text));
    // Compared by address, not content, so only the reason itself may hold text in a refused
    // shortcut.
    if (!shortcut.readable && text != &shortcut.problem) DW_FUZZ_CHECK(text->empty());
  }
  // Each target must be a non-empty copy of one of four fields, without repeats. A refused
  // shortcut has those fields empty, so it can have no targets at all.
  const std::vector<std::string> targets = shortcut.Targets();
  DW_FUZZ_CHECK(targets.size() <= 4);
  for (std::size_t i = 0; i < targets.size(); ++i) {
    DW_FUZZ_CHECK(!targets[i].empty());
    DW_FUZZ_CHECK(targets[i] == shortcut.linkInfoPath || targets[i] == shortcut.idListPath ||
                  targets[i] == shortcut.environmentTarget || targets[i] == shortcut.relativePath);
    for (std::size_t k = 0; k < i; ++k) DW_FUZZ_CHECK(targets[k] != targets[i]);
  }
}

// Text the writer stores without loss: in UTF-16 anything, in Windows-1252 its assigned bytes.
std::string Text(FuzzedDataProvider& in, bool unicode, std::size_t maxBytes) {
  // The limit counts raw bytes before conversion: 518 bytes make at most 259 UTF-16 units, though
  // the UTF-8 returned may be longer.
  std::string raw = in.ConsumeRandomLengthString(maxBytes);
  if (unicode) return dw::scan::Utf16LeToUtf8(raw);
  raw.erase(std::remove_if(raw.begin(), raw.end(),
                           [](char c) {
                             const auto byte = static_cast<unsigned char>(c);
                             return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 ||
                                    byte == 0x9D;
                           }),
            raw.end());
  return dw::scan::AnsiToUtf8(raw);
}

// Names without separators, none empty.
std::vector<std::string> Names(FuzzedDataProvider& in, bool unicode) {
  const std::string text = Text(in, unicode, 600);
  std::vector<std::string> names;
  std::size_t start = 0;
  // Runs of backslashes and one at either end add no name, so "a\\b\" gives a and b. At the end of
  // the text `start` becomes size + 1, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\\', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string path;
  // An empty path means no name was added yet, which holds because Names gives no empty ones.
  for (const std::string& name : names) path += (path.empty() ? "" : "\\") + name;
  return path;
}

std::string DrivePath(FuzzedDataProvider& in, bool unicode) {
  const char letter = static_cast<char>('A' + in.ConsumeIntegralInRange(0, 25));
  // Without names this is the bare root, such as "A:\".
  return std::string(1, letter) + ":\\" + Joined(Names(in, unicode));
}

dw::fakes::ShortcutSpec Spec(FuzzedDataProvider& in) {
  dw::fakes::ShortcutSpec spec;
  // Drawn first, since it decides how the later texts are made and limited. Input that runs out
  // yields false and empty strings, so even an empty input gives a spec.
  spec.unicode = in.ConsumeBool();
  spec.iconIndex = in.ConsumeIntegral<std::int32_t>();
  spec.fileAttributes = in.ConsumeIntegral<std::uint32_t>();
  spec.showCommand = in.ConsumeIntegral<std::uint32_t>();
  // Long names in the ID list are UTF-16 whatever the string data uses.
  if (in.ConsumeBool()) spec.idListPath = DrivePath(in, true);
  if (in.ConsumeBool()) {
    if (in.ConsumeBool()) {
      const std::vector<std::string> names = Names(in, spec.unicode);
      // A network path needs a server and a share; with fewer names the field stays empty.
      if (names.size() >= 2) spec.linkInfoPath = "\\\\" + Joined(names);
    } else {
      spec.linkInfoPath = DrivePath(in, spec.unicode);
    }
  }
  // 259 characters at most, in either form.
  spec.environmentTarget = Text(in, spec.unicode, spec.unicode ? 518 : 259);
  for (std::string* text :
       {&spec.name, &spec.relativePath, &spec.workingFolder, &spec.arguments, &spec.iconLocation}) {
    *text = Text(in, spec.unicode, 600);
  }
  return spec;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libFuzzer's buffer is exactly `size` long, so any read past the file is caught.
  CheckRead(dw::scan::ReadShortcut(std::string_view(reinterpret_cast<const char*>(data), size)));

  // The same bytes are used a second time, now as a source of fields instead of as a file.
  FuzzedDataProvider in(data, size);
  const dw::fakes::ShortcutSpec spec = Spec(in);
  const Shortcut read = dw::scan::ReadShortcut(dw::fakes::WriteShortcut(spec));
  CheckRead(read);
  // CheckRead also accepts a refusal, so success is demanded separately here.
  DW_FUZZ_CHECK(read.readable);
  DW_FUZZ_CHECK(read.idListPath == spec.idListPath);
  // The spec has no root text to compare with, so only its presence is checked: it comes with an
  // ID list path and not without one.
  DW_FUZZ_CHECK(read.idListRoot.empty() == spec.idListPath.empty());
  DW_FUZZ_CHECK(read.linkInfoPath == spec.linkInfoPath);
  DW_FUZZ_CHECK(read.environmentTarget == spec.environmentTarget);
  DW_FUZZ_CHECK(read.name == spec.name);
  DW_FUZZ_CHECK(read.relativePath == spec.relativePath);
  DW_FUZZ_CHECK(read.workingFolder == spec.workingFolder);
  DW_FUZZ_CHECK(read.arguments == spec.arguments);
  DW_FUZZ_CHECK(read.iconLocation == spec.iconLocation);
  DW_FUZZ_CHECK(read.iconIndex == spec.iconIndex);
  DW_FUZZ_CHECK(read.fileAttributes == spec.fileAttributes);
  DW_FUZZ_CHECK(read.showCommand == spec.showCommand);
  return 0;
}
