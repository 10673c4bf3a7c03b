#pragma once

#include "app/cli/journal_sink.h"

namespace dw::app::cli {

// The systemd journal through libsystemd's native protocol; values may hold any bytes.
class SystemdJournalSink : public JournalSink {
 public:
  void Send(const JournalFields& fields) override;
};

}  // namespace dw::app::cli
