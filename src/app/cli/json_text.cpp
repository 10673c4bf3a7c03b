/*
 * Puts texts that may hold any bytes into JSON objects without losing or replacing one. PutText
 * and PutTexts test the text with IsJsonText and pick the field: the plain key for valid UTF-8, or
 * the key with "_bytes" and the Base64 form.
 */
#include "app/cli/json_text.h"

#include <algorithm>

#include "scan/readers/utf8_decode.h"

namespace dw::app::cli {

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts to unsigned char matter: where char is signed, a byte such as 0xE9 would widen to
    // a negative number and set bits belonging to its neighbours.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += kAlphabet[v >> 6 & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left gives two characters and "==", two give three and "=": "M" (0x4D) yields indexes
  // 19 and 16, so "TQ==".
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += rest == 2 ? kAlphabet[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

bool IsJsonText(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = scan::DecodeUtf8(text, at, codePoint);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

void PutText(nlohmann::ordered_json& object, const std::string& key, const std::string& text) {
  if (IsJsonText(text)) {
    object[key] = text;
  } else {
    object[key + "_bytes"] = Base64(text);
  }
}

void PutTexts(nlohmann::ordered_json& object, const std::string& key,
              const std::vector<std::string>& texts) {
  // One invalid text turns the whole list to base64, so a reader never meets both forms in one
  // array.
  if (std::all_of(texts.begin(), texts.end(), [](const std::string& t) { return IsJsonText(t); })) {
    object[key] = texts;
    return;
  }
  nlohmann::ordered_json bytes = nlohmann::ordered_json::array();
  for (const std::string& text : texts) bytes.push_back(Base64(text));
  object[key + "_bytes"] = bytes;
}

}  // namespace dw::app::cli
