#include "app/cli/terminal_work.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace dw::app::cli {
namespace {

using namespace std::chrono_literals;
using platform::WorkProgress;

TEST(TerminalWorkTest, OneLineRewrittenInPlaceAndWipedAtTheEnd) {
  // Redrawn at every step, so that what is drawn does not hang on the machine's speed.
  StringOutput err;
  TerminalWork work(err, 0ms, 0ms);
  work.Run("Keeping a copy of", "E:\\Recycler", [](WorkProgress& progress) {
    progress.SetTotal(2048, WorkProgress::Unit::kBytes);
    progress.Add(1024);
    progress.SetWhat("Removing");
    progress.SetTotal(0, WorkProgress::Unit::kFiles);
  });
  // Each line padded to the width the terminal shows, then 48 spaces wipe the widest.
  EXPECT_EQ(err.str(),
            "\rKeeping a copy of E:\\Recycler: 0 bytes of 2.0 KB"
            "\rKeeping a copy of E:\\Recycler: 1.0 KB of 2.0 KB "
            "\rRemoving E:\\Recycler: 0 items" +
                std::string(19, ' ') + "\r" + std::string(48, ' ') + "\r");
}

TEST(TerminalWorkTest, StepsCloserThanTheRedrawIntervalDrawNothingNew) {
  StringOutput err;
  TerminalWork work(err, 0ms, 1h);
  work.Run("Removing", "E:\\Recycler", [](WorkProgress& progress) {
    progress.SetTotal(3, WorkProgress::Unit::kFiles);  // a new total is always drawn
    progress.Add(1);
    progress.Add(1);
  });
  EXPECT_EQ(err.str().find("Removing"), err.str().rfind("Removing")) << err.str();
}

TEST(TerminalWorkTest, ShortWorkShowsNothingAndFailuresPassThroughAfterTheWipe) {
  StringOutput quiet;
  TerminalWork patient(quiet, 10s);
  patient.Run("Removing", "E:\\x.exe", [](WorkProgress& progress) { progress.Add(1); });
  EXPECT_EQ(quiet.str(), "");

  StringOutput err;
  TerminalWork work(err, 0ms);
  EXPECT_THROW(work.Run("Removing", "E:\\evil\nAttributes: none (0)",
                        [](WorkProgress& progress) {
                          progress.SetTotal(3, WorkProgress::Unit::kFiles);
                          throw std::runtime_error("gone");
                        }),
               std::runtime_error);
  // A name's line break cannot start a line of its own; the line is wiped before the failure.
  EXPECT_EQ(err.str().find('\n'), std::string::npos) << err.str();
  EXPECT_EQ(err.str().back(), '\r');
}

}  // namespace
}  // namespace dw::app::cli
