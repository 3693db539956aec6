#include "app/batch/shown_progress.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

RunUnit FileUnit(RunStage stage, int file, int files) {
  RunUnit unit;
  unit.Stage = stage;
  unit.File = file;
  unit.FileCount = files;
  return unit;
}

// The calls of a few units between two showings come out as one showing: the last range with
// the steps made after it, the last status and the last count.
TEST(ShownProgress, CallsBetweenTwoShowingsAreShownAsOne) {
  int asked = 0;
  ShownProgress shown([&asked] { ++asked; });
  shown.UnitBegins(FileUnit(RunStage::SetUp, -1, 0));
  shown.SetRange(17);
  shown.Step();
  for (int file = 0; file < 3; ++file) {
    shown.UnitBegins(FileUnit(RunStage::Read, file, 3));
    shown.SetStatus("reading " + std::to_string(file));
    shown.Step();
  }
  EXPECT_EQ(asked, 1);
  ShownProgress::Changes changes = shown.Take();
  EXPECT_EQ(changes.Maximum, 17);
  EXPECT_EQ(changes.Steps, 4);
  EXPECT_EQ(changes.Status, "reading 2");
  EXPECT_EQ(changes.Count, "3 / 3");

  // A range resets the steps made before it; what was not changed is not shown again.
  shown.Step();
  shown.Step();
  shown.SetRange(5);
  shown.Step();
  EXPECT_EQ(asked, 2);
  changes = shown.Take();
  EXPECT_EQ(changes.Maximum, 5);
  EXPECT_EQ(changes.Steps, 1);
  EXPECT_EQ(changes.Status, std::nullopt);
  EXPECT_EQ(changes.Count, std::nullopt);

  // Steps alone move on from the shown position; the finish leaves the count as it is.
  shown.Step();
  shown.UnitBegins(FileUnit(RunStage::Finish, -1, 3));
  changes = shown.Take();
  EXPECT_EQ(changes.Maximum, std::nullopt);
  EXPECT_EQ(changes.Steps, 1);
  EXPECT_EQ(changes.Count, std::nullopt);
  EXPECT_EQ(asked, 3);
}

// A showing that takes what is pending although it was not asked for (the window's last one,
// or a watcher's) lets the next change ask again; a unit without a file asks for nothing.
TEST(ShownProgress, TheWindowIsAskedOnceUntilItTakes) {
  int asked = 0;
  ShownProgress shown([&asked] { ++asked; });
  EXPECT_EQ(shown.Take().Steps, 0);
  shown.UnitBegins(FileUnit(RunStage::SetUp, -1, 0));
  EXPECT_EQ(asked, 0);
  shown.SetStatus("a");
  shown.SetStatus("b");
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(shown.Take().Status, "b");
  EXPECT_EQ(shown.Take().Status, std::nullopt);
  shown.SetStatus("c");
  EXPECT_EQ(asked, 2);
}

// A window that shows only when it is asked, on a thread of its own, ends up showing every
// step of a run that keeps changing while it takes (run it under the thread sanitizer too).
TEST(ShownProgress, NoStepIsLostBetweenTheRunsThreadAndTheWindows) {
  constexpr int kSteps = 20000;
  std::mutex lock;
  std::condition_variable wake;
  int asks = 0;           // under lock
  bool runEnded = false;  // under lock
  ShownProgress shown([&] {
    std::lock_guard<std::mutex> guard(lock);
    ++asks;
    wake.notify_one();
  });

  int stepsShown = 0;
  std::thread window([&] {
    int answered = 0;
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
      wake.wait(guard, [&] { return asks > answered || runEnded; });
      if (asks == answered) return;
      answered = asks;
      guard.unlock();
      ShownProgress::Changes changes = shown.Take();
      stepsShown += changes.Steps;
      guard.lock();
    }
  });
  for (int i = 0; i < kSteps; ++i) {
    if (i % 100 == 0) shown.UnitBegins(FileUnit(RunStage::Read, i / 100, kSteps / 100));
    shown.Step();
  }
  {
    std::lock_guard<std::mutex> guard(lock);
    runEnded = true;
    wake.notify_one();
  }
  window.join();
  EXPECT_EQ(stepsShown, kSteps);
  EXPECT_EQ(shown.Take().Steps, 0);
}

}  // namespace
