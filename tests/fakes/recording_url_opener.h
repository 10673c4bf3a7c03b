/*
 * Collects the addresses passed to Open in call order, repeats included, and launches nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "platform/url_opener.h"

namespace dw::fakes {

class RecordingUrlOpener : public platform::UrlOpener {
 public:
  std::vector<std::string> opened;
  void Open(const std::string& url) override { opened.push_back(url); }
};

}  // namespace dw::fakes
