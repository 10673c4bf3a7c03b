#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dw::platform::linux_backend {

// The user.DOSATTRIB extended attribute that Samba and Wine keep on file systems without DOS
// attributes of their own. Two forms exist: the text "0x<hex>" (with or without a trailing NUL),
// and Samba's binary blob, which starts with that same text and a NUL, then carries a version
// and a versioned record holding the attribute word.
inline constexpr const char* kDosAttribXattr = "user.DOSATTRIB";

// The attribute word the value holds; empty when it is neither form.
std::optional<std::uint32_t> ParseDosAttrib(std::string_view value);

// `value` with its attribute word replaced by `attributes`, in the same form. An empty or
// unreadable value becomes the plain text form.
std::string ReplaceDosAttrib(std::string_view value, std::uint32_t attributes);

}  // namespace dw::platform::linux_backend
