// The DOS attribute decoders: user.DOSATTRIB values of any bytes and length are read within
// their bounds, and a value rewritten with an attribute word reads back as that word.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/linux/dos_attributes_samba.h"
#include "scan/texts/threat_details.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dw::platform::linux_backend;
  // libFuzzer's buffer is exactly `size` long, so any read past the value is caught.
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  (void)ParseDosAttrib(value);

  std::uint32_t word = 0;
  for (std::size_t i = 0; i < size && i < 4; ++i) word = (word << 8) | data[i];
  const std::string rewritten = ReplaceDosAttrib(value, word);
  const auto reread = ParseDosAttrib(rewritten);
  DW_FUZZ_CHECK(reread.has_value() && *reread == word);

  const std::string described = dw::scan::DescribeAttributes(word);
  DW_FUZZ_CHECK(!described.empty() && described.back() == ')');
  return 0;
}
