#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dw::app::cli {

// One journal entry: fields in order, names in upper case, values any bytes.
using JournalFields = std::vector<std::pair<std::string, std::string>>;

// Where journal entries go: the system journal on Linux, a list in the tests. Throws
// PlatformError when the entry could not be sent.
class JournalSink {
 public:
  virtual ~JournalSink() = default;
  virtual void Send(const JournalFields& fields) = 0;
};

}  // namespace dw::app::cli
