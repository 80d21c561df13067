// Times the listing of a Linux desktop's applications with 2,000 desktop entries, half of them
// owned by packages of a dpkg database of 1,000 packages: the first listing (the entries parsed
// and dpkg's status and file lists read) and a listing when nothing changed (both kept by their
// modification-time rules), which the software page, the junk scan and the gates do often.
// Targets: a first listing under 500 ms, an unchanged one under 50 ms.
//
//   AppCatalogBenchmark [--entries=2000] [benchmark flags]

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

#include "Support/BenchmarkFlags.hpp"

namespace corvane::bench {
namespace {

struct Settings {
  std::int64_t entries = 2'000;
};

Settings settings;

void write(const std::string& path, const std::string& text) {
  static_cast<void>(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755));
  std::ofstream(path) << text;
}

// A system root with the entries and a dpkg database owning every other one.
std::string makeMachine() {
  char pattern[] = "/tmp/app-catalog-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  std::string status;
  for (std::int64_t index = 0; index < settings.entries; ++index) {
    const std::string id = "org.example.App" + std::to_string(index);
    write(root + "/usr/share/applications/" + id + ".desktop",
          "[Desktop Entry]\nType=Application\nName=App " + std::to_string(index) +
              "\nName[zh_CN]=应用 " + std::to_string(index) + "\nExec=app" + std::to_string(index) +
              " %U\nIcon=" + id + "\nCategories=Utility;\n");
    if (index % 2 == 0) {
      const std::string package = "app" + std::to_string(index);
      status += "Package: " + package +
                "\nStatus: install ok installed\nPriority: optional\nInstalled-Size: 1200\n"
                "Version: 1.0-1\nDescription: x\n line\n\n";
      std::string list = "/.\n/usr\n/usr/bin\n/usr/bin/" + package + "\n";
      for (int file = 0; file < 40; ++file) {
        list += "/usr/share/" + package + "/file" + std::to_string(file) + "\n";
      }
      write(root + "/var/lib/dpkg/info/" + package + ".list",
            list + "/usr/share/applications/" + id + ".desktop\n");
    }
  }
  write(root + "/var/lib/dpkg/status", status);
  return root;
}

LinuxAppCatalog::Sources sourcesFor(const std::string& root) {
  return {std::make_shared<DesktopEntryIndex>(
              std::vector<std::string>{root + "/usr/share/applications"},
              std::vector<std::string>{"/nonexistent"}),
          {"en"}};
}

// Every round with a new index and dpkg's status file touched, so everything is read again.
void BM_FirstListing(benchmark::State& state) {
  const std::string root = makeMachine();
  const PlatformContext context = PlatformContext::forHome(root + "/home", root);
  for (auto _ : state) {
    ::utimensat(AT_FDCWD, (root + "/var/lib/dpkg/status").c_str(), nullptr, 0);
    benchmark::DoNotOptimize(LinuxAppCatalog::applications(sourcesFor(root), {}, context));
  }
  state.counters["entries"] = static_cast<double>(settings.entries);
  std::filesystem::remove_all(root);
}

// One index, nothing changed between rounds.
void BM_UnchangedListing(benchmark::State& state) {
  const std::string root = makeMachine();
  const PlatformContext context = PlatformContext::forHome(root + "/home", root);
  const LinuxAppCatalog::Sources sources = sourcesFor(root);
  static_cast<void>(LinuxAppCatalog::applications(sources, {}, context));
  for (auto _ : state) {
    benchmark::DoNotOptimize(LinuxAppCatalog::applications(sources, {}, context));
  }
  state.counters["entries"] = static_cast<double>(settings.entries);
  std::filesystem::remove_all(root);
}

BENCHMARK(BM_FirstListing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnchangedListing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  const corvane::bench::BenchmarkFlags flags(argc, argv, {"entries"});
  corvane::bench::settings.entries = flags.number("entries", corvane::bench::settings.entries);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
