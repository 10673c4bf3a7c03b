#pragma once

#include <cstdint>
#include <string>

namespace dw::scan {

// A size as people read it: "1 byte", "512 bytes", "1.4 KB", "3.1 MB", "2.0 GB" (1024-based,
// as file managers count).
std::string SizeText(std::uint64_t bytes);

// The same with the exact count where people compare sizes: "1.4 KB (1434 bytes)"; below
// 1 KB the count alone ("1 byte", "512 bytes").
std::string SizeWithBytesText(std::uint64_t bytes);

}  // namespace dw::scan
