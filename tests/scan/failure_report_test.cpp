/*
 * Checks the text of a failure report and the StepRunner that shows it. A step or condition that
 * throws PlatformError becomes one dialog and a false result, and the same runner stays usable for
 * the next one. Only the first test pins the wording, since the others build their expected text
 * with FailureReportText itself.
 */
#include "scan/failure_report.h"

#include <gtest/gtest.h>

#include "dw/build_config.h"
#include "fakes/recording_dialogs.h"
#include "platform/platform_error.h"

namespace dw::scan {
namespace {

TEST(FailureReport, TextIsJoinedExactly) {
  // The message ends in CR LF but the line number in two bare CRs, so evening out the line ends
  // would break this comparison.
  EXPECT_EQ(FailureReportText("Permission denied", "Form_QueryUnload", 102),
            std::string("Permission denied\r\nin Halvorine2021/08/31.Form1.Form_QueryUnload at "
                        "line 102\r\rPlease email screenshot of this message to ") +
                config::kSupportEmail);
}

TEST(StepRunner, ReportsAFailedStepAndGoesOn) {
  fakes::RecordingDialogs dialogs;
  StepRunner steps(dialogs, "StartScanning");
  std::vector<int> ran;
  EXPECT_FALSE(steps.Run(118, [&] {
    ran.push_back(118);
    throw platform::PlatformError("The media is write protected.");
  }));
  EXPECT_TRUE(steps.Run(120, [&] { ran.push_back(120); }));
  EXPECT_EQ(ran, (std::vector<int>{118, 120}));
  ASSERT_EQ(dialogs.Reports().size(), 1u);
  EXPECT_EQ(dialogs.Reports()[0].title, "Application Error");
  EXPECT_EQ(dialogs.Reports()[0].text,
            FailureReportText("The media is write protected.", "StartScanning", 118));
}

TEST(StepRunner, AFailedTestCountsAsNotMet) {
  fakes::RecordingDialogs dialogs;
  StepRunner steps(dialogs, "StartScanning");
  EXPECT_FALSE(steps.Test(178, []() -> bool { throw platform::PlatformError("I/O error"); }));
  EXPECT_TRUE(steps.Test(180, [] { return true; }));
  // Only the throwing condition is reported; the one that returned true adds no dialog.
  EXPECT_EQ(dialogs.Reports().size(), 1u);
}

}  // namespace
}  // namespace dw::scan
