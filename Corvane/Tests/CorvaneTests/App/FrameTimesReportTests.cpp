// The frame times a benchmark reads: one whole line for every swapped frame, in order, taken
// from the monotonic clock, added to what the file held.
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "App/FrameTimesReport.hpp"

namespace corvane {
namespace {

std::vector<long long> linesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<long long> values;
  for (std::string line; std::getline(file, line);) {
    values.push_back(std::stoll(line));
  }
  return values;
}

// Shows a small window with the report installed and waits for `frames` swapped frames.
void drawFrames(int frames) {
  QQuickWindow window;
  window.resize(120, 80);
  QQuickItem content(window.contentItem());
  FrameTimesReport::install(&window);
  QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
  window.show();
  while (swapped.count() < frames) {
    window.update();
    ASSERT_TRUE(swapped.wait(10'000));
  }
}

TEST(FrameTimesReportTests, EveryFrameAddsItsMomentAfterWhatTheFileHeld) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath(QStringLiteral("frames")).toStdString();
  {
    std::ofstream earlier(path);
    earlier << "1\n";
  }
  qputenv(FrameTimesReport::variable, QByteArray::fromStdString(path));
  const auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  drawFrames(3);
  const auto after = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::steady_clock::now().time_since_epoch())
                         .count();
  qunsetenv(FrameTimesReport::variable);

  const std::vector<long long> lines = linesOf(path);
  ASSERT_GE(lines.size(), 4U);
  EXPECT_EQ(lines.front(), 1) << "what the file held stays";
  for (std::size_t index = 1; index < lines.size(); ++index) {
    EXPECT_GE(lines[index], before);
    EXPECT_LE(lines[index], after);
    if (index > 1) {
      EXPECT_GE(lines[index], lines[index - 1]) << "frames are written in their order";
    }
  }
}

}  // namespace
}  // namespace corvane
