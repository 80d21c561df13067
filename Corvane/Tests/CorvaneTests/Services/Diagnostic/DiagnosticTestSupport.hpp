// Fixtures of the health diagnostics tests: a string table that echoes each key with its
// arguments, a snapshot whose every part is fresh, and the user's running applications from a
// fixture /proc with .app bundles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RunningApplication.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/Diagnostic/DiagnosticEnvironment.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane::testing {

// Every key of the built-in English table with the text "key" when it takes no arguments and
// "key(%1$@,%2$d)" with its own argument kinds otherwise, so a lookup shows which key was used
// with which arguments in which order.
[[nodiscard]] std::string echoStringTable();

// Processor 30 %, 16 GB memory with 10 GB free under normal pressure and swap available, one
// system volume "Root" at "/" (1 TB, 500 GB free) and an empty busiest-process list, all sampled
// at `now`.
[[nodiscard]] MonitorSnapshot healthySnapshot(Clock::WallTime now);

// The identifiers of the report's findings, in order.
[[nodiscard]] std::vector<std::string> findingIds(const DiagnosticReport& report);

// The lines of a text, empty ones included.
[[nodiscard]] std::vector<std::string> textLines(const std::string& text);

[[nodiscard]] DiskVolume diskVolume(std::string name, std::string path, DiskVolumeKind kind,
                                    double total, double free, std::string bsdName = {});

// Processes of this user in a fixture /proc, each running a program inside a fixture bundle.
class FixtureApplications {
 public:
  FixtureApplications();

  // A process `pid` running "<name>/Contents/MacOS/main" of a bundle with `identifier` (none for
  // an empty one) under the fixture folder.
  void bundleProcess(int pid, const std::string& bundleName, const std::string& identifier);

  // A process `pid` running a program that the desktop entry "<fileId>.desktop" starts.
  void desktopEntryProcess(int pid, const std::string& fileId);

  [[nodiscard]] const RunningApplications& applications() const { return *applications_; }

 private:
  void process(int pid, const std::string& program) const;

  TemporaryDirectory folder_;
  int entryChanges_ = 0;
  std::shared_ptr<const RunningApplications> applications_;
};

// Echo texts in English, fixture applications and a manual clock.
struct DiagnosticFixture {
  LanguageFixture language{{{"en", echoStringTable()}}};
  FixtureApplications processes;
  ManualClock clock;
  DiagnosticEnvironment environment{language.localizer, processes.applications(), clock};

  [[nodiscard]] Clock::WallTime now() const { return clock.now(); }
};

}  // namespace corvane::testing
