/*
 * Support code for the tests: polling waits, a walk over the source tree, a search through a scene
 * and a private D-Bus daemon. The waits process Qt events on the calling thread between checks, so
 * signals and timers can arrive while a test waits for their effect. The daemon's address is read
 * before its constructor returns.
 */
#include "AppTestSupport.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>
#include <fstream>

namespace corvane::testing {

PrivateBus::PrivateBus() {
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  // The address is the first line the daemon prints; a failed start or ten seconds without output
  // leave `address_` empty.
  if (daemon_.waitForStarted(10'000) && daemon_.waitForReadyRead(10'000)) {
    address_ = daemon_.readLine().trimmed();
  }
}

PrivateBus::~PrivateBus() {
  daemon_.terminate();
  daemon_.waitForFinished(5000);
}

void forEachSourceLine(const std::function<void(const SourceLine&)>& visit) {
  namespace fs = std::filesystem;
  const fs::path root = CORVANE_SOURCE_DIR;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = fs::relative(entry.path(), root);
    // Only the first path component counts: `Tests/A.cpp` is skipped, `Views/Tests/A.cpp` is not.
    if (!entry.is_regular_file() || *relative.begin() == "Tests") {
      continue;
    }
    const std::string extension = entry.path().extension().string();
    if (extension != ".cpp" && extension != ".hpp" && extension != ".qml" && extension != ".js") {
      continue;
    }
    std::ifstream file(entry.path());
    SourceLine line{.file = relative.string()};
    for (line.number = 1; std::getline(file, line.text); ++line.number) {
      if (const std::size_t start = line.text.find_first_not_of(" \t");
          start != std::string::npos && line.text.compare(start, 2, "//") == 0) {
        // The loop still advances the number here, so a reported place matches the line in the
        // file.
        continue;
      }
      visit(line);
    }
  }
}

Tables builtInTables() {
  Tables tables;
  for (const char* code : {"en", "zh-Hans"}) {
    tables[code] = builtInStringTable(code).value_or("");
  }
  return tables;
}

bool waitUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10'000) {
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

bool waitPatiently(const std::function<bool()>& done) {
  // Six waits of about ten seconds make up the minute.
  for (int round = 0; round < 6; ++round) {
    if (waitUntil(done)) {
      return true;
    }
  }
  return false;
}

QQuickItem* findItem(QQuickItem* root, const QString& name) {
  // Depth-first: a child's whole subtree is searched before its next sibling, and `root` itself is
  // not compared.
  for (QQuickItem* child : root->childItems()) {
    if (child->objectName() == name) {
      return child;
    }
    if (QQuickItem* found = findItem(child, name)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace corvane::testing
