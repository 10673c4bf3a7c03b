#include "app/cli/terminal_work.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace dw::app::cli {
namespace {

using namespace std::chrono_literals;
using platform::WorkProgress;

TEST(TerminalWorkTest, OneLineRewrittenInPlaceAndWipedAtTheEnd) {
  StringOutput err;
  TerminalWork work(err, 0ms);
  work.Run("Keeping a copy of", "E:\\Recycler", [](WorkProgress& progress) {
    progress.SetTotal(2048, WorkProgress::Unit::kBytes);
    progress.Add(1);  // too soon after the last drawing to draw again
    std::this_thread::sleep_for(110ms);
    progress.Add(1023);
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
