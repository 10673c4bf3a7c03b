#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace dw::app::cli {

// The bytes in base64 (RFC 4648, standard alphabet, with padding).
std::string Base64(std::string_view bytes);

// True when the text is valid UTF-8, as JSON text must be.
bool IsJsonText(std::string_view text);

// Sets object[key] to the text where it is valid UTF-8, else object[key + "_bytes"] to its
// bytes in base64.
void PutText(nlohmann::ordered_json& object, const std::string& key, const std::string& text);
void PutTexts(nlohmann::ordered_json& object, const std::string& key,
              const std::vector<std::string>& texts);

}  // namespace dw::app::cli
