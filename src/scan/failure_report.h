#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "platform/dialogs.h"

namespace dw::scan {

// The text of the Application Error report for a failed step of a handler of the main window.
std::string FailureReportText(const std::string& description, const std::string& handler, int step);

// Runs a handler's numbered steps: a step that fails is reported under the handler's name and
// the step's number, and the handler goes on with its next step.
class StepRunner {
 public:
  StepRunner(platform::Dialogs& dialogs, std::string handler)
      : dialogs_(dialogs), handler_(std::move(handler)) {}

  // Runs one step; true when it finished without a failure.
  template <class Step>
  bool Run(int step, Step&& action) {
    try {
      std::forward<Step>(action)();
      return true;
    } catch (const std::exception& e) {
      Report(step, e.what());
      return false;
    }
  }

  // Runs a step that tests a condition. A test that fails is reported and counts as not met,
  // so the steps it guards are skipped.
  template <class Condition>
  bool Test(int step, Condition&& test) {
    bool met = false;
    Run(step, [&] { met = std::forward<Condition>(test)(); });
    return met;
  }

  void Report(int step, const std::string& description);

  // Asked before each report: true when the failure is only a sign of an ordinary event the
  // caller has told in its own words, so no report is shown for it.
  void SetExplainer(std::function<bool()> explained) { explained_ = std::move(explained); }

 private:
  platform::Dialogs& dialogs_;
  std::string handler_;
  std::function<bool()> explained_;
};

}  // namespace dw::scan
