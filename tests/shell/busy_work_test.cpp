#include "shell/busy_work.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace dw::shell {
namespace {

// A drive event during file work waits until the work, and the scan holding it, have ended;
// one outside any work runs at once through the form and never reaches the queue.
TEST(BusyWorkTest, WhatArrivesDuringWorkRunsWhenTheScanHoldingItHasEnded) {
  BusyWork work(nullptr);
  std::vector<std::string> log;
  work.Hold();  // a scan begins
  work.Run("Removing", "E:\\Recycler", [&](platform::WorkProgress&) {
    EXPECT_TRUE(work.Running());
    work.Defer([&] { log.push_back("scan of F:"); });
    log.push_back("removed");
  });
  EXPECT_FALSE(work.Running());
  log.push_back("summary");
  work.Release();  // the scan ends
  EXPECT_EQ(log, (std::vector<std::string>{"removed", "summary", "scan of F:"}));
}

TEST(BusyWorkTest, WithoutAScanWhatWaitedRunsOnceTheWorkEndsEvenWhenItFailed) {
  BusyWork work(nullptr);
  int ran = 0;
  EXPECT_THROW(work.Run("Restoring", "E:\\x",
                        [&](platform::WorkProgress&) {
                          work.Defer([&] { ++ran; });
                          throw std::runtime_error("disk full");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(work.Running());
}

}  // namespace
}  // namespace dw::shell
