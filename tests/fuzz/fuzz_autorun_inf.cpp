// The .inf reader of the details: any bytes read as commands without line ends, and the program
// a command names on the drive is plain name parts that can never leave the drive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "scan/readers/autorun_inf.h"

namespace {

void CheckProgram(std::string_view value) {
  for (const std::string& part : dw::scan::ProgramOnDrive(value)) {
    DW_FUZZ_CHECK(!part.empty() && part != "." && part != "..");
    DW_FUZZ_CHECK(part.find_first_of("\\/:") == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const dw::scan::AutorunCommand& command : dw::scan::ParseAutorunCommands(text)) {
    DW_FUZZ_CHECK(command.key.find_first_of("\r\n") == std::string::npos);
    DW_FUZZ_CHECK(command.value.find_first_of("\r\n") == std::string::npos);
    CheckProgram(command.value);
  }
  CheckProgram(text);
  return 0;
}
