/*
 * Builds the inputs of the diagnostics tests, from string tables and snapshots to a folder tree
 * that imitates /proc. The application fixture keeps its programs, bundles, desktop entries and
 * process entries in one temporary folder, and the RunningApplications object made in its
 * constructor is pointed at that folder. Adding a process first writes the program and what
 * describes it, then the process entry whose link leads to it. Snapshots start from an empty one
 * and are filled with readings stamped with the caller's time, so their freshness depends on the
 * clock the test uses.
 */
#include "DiagnosticTestSupport.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sys/stat.h>

#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Localization/StringTable.hpp"

namespace corvane::testing {

std::string echoStringTable() {
  const auto english = StringTable::parse(builtInStringTable("en").value_or(""));
  EXPECT_TRUE(english.hasValue());
  // EXPECT_TRUE records a failure but does not leave the function, so this return keeps the
  // dereferences below from running without a table.
  if (!english) {
    return {};
  }
  std::string table;
  for (const std::string& key : english->keys()) {
    const std::string signature = FormatText::argumentSignature(*english->find(key));
    std::string text = key;
    // The signature holds one character per argument. For a key `k` with signature "@d" the loop
    // builds "k(%1$@,%2$d": numbered placeholders that keep each argument's own kind.
    for (std::size_t index = 0; index < signature.size(); ++index) {
      text += (index == 0 ? "(" : ",") + std::string("%") + std::to_string(index + 1) + "$" +
              signature[index];
    }
    text += signature.empty() ? "" : ")";
    table += "\"" + key + "\" = \"" + text + "\";\n";
  }
  return table;
}

std::vector<std::string> findingIds(const DiagnosticReport& report) {
  std::vector<std::string> ids;
  for (const DiagnosticFinding& finding : report.findings) {
    ids.push_back(finding.id);
  }
  return ids;
}

std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // The rest after the last break is always added, so "a\n" gives "a" and an empty line, and an
  // empty text gives one empty line. The result therefore never is empty, and back() can be called
  // on it.
  lines.push_back(text.substr(start));
  return lines;
}

// Nothing is checked here, so tests can pass impossible sizes. Total comes before free, and both
// are plain doubles that the compiler would let a caller swap.
DiskVolume diskVolume(std::string name, std::string path, DiskVolumeKind kind, double total,
                      double free, std::string bsdName) {
  DiskVolume volume;
  volume.name = std::move(name);
  volume.path = std::move(path);
  volume.bsdName = std::move(bsdName);
  volume.kind = kind;
  volume.total = total;
  volume.free = free;
  return volume;
}

MonitorSnapshot healthySnapshot(Clock::WallTime now) {
  MonitorSnapshot snapshot = MonitorSnapshot::empty(now);
  CPULoad cpu;
  cpu.sampledAt = now;
  cpu.totalUsage = 0.3;
  snapshot.cpu = cpu;
  RAMUsage ram;
  ram.sampledAt = now;
  ram.total = 16e9;
  ram.used = 6e9;
  ram.free = 10e9;
  ram.pressure = MemoryPressureInfo::forLevel(1);
  ram.swap.isAvailable = true;
  snapshot.ram = ram;
  // The time is set although the list is empty, which makes "no busy process" a fresh reading
  // instead of an absent one.
  snapshot.topCPUSampledAt = now;
  snapshot.disks = {diskVolume("Root", "/", DiskVolumeKind::system, 1e12, 500e9)};
  snapshot.disksSampledAt = now;
  return snapshot;
}

// `folder_` is declared before `applications_`, so the folder exists when these paths are built
// from it. The user id passed here is the one process() writes into each status file.
FixtureApplications::FixtureApplications()
    : applications_(std::make_shared<const RunningApplications>(
          folder_ / "proc",
          std::make_shared<DesktopEntryIndex>(std::vector<std::string>{folder_ / "applications"},
                                              std::vector<std::string>{}),
          ::getuid(), std::vector<std::string>{})) {}

void FixtureApplications::bundleProcess(int pid, const std::string& bundleName,
                                        const std::string& identifier) {
  // An empty identifier leaves the key out of the dictionary altogether instead of storing an
  // empty string.
  const std::string info =
      identifier.empty() ? "" : "<key>CFBundleIdentifier</key><string>" + identifier + "</string>";
  folder_.writeFile("Apps/" + bundleName + "/Contents/Info.plist",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                        info + "</dict></plist>\n");
  const std::string program = "Apps/" + bundleName + "/Contents/MacOS/main";
  folder_.writeFile(program, "", 0755);
  process(pid, program);
}

// The program lies outside any .app bundle, so the Exec line is what links it to its entry. "%U"
// stands for the URLs to open and is not part of the program's path.
void FixtureApplications::desktopEntryProcess(int pid, const std::string& fileId) {
  const std::string program = "opt/" + fileId + "/run";
  folder_.writeFile(program, "", 0755);
  folder_.writeFile("applications/" + fileId + ".desktop",
                    "[Desktop Entry]\nType=Application\nName=" + fileId +
                        "\nExec=" + (folder_ / program) + " %U\n");
  // The index is rebuilt when its folder's time changes; make each change visible.
  ++entryChanges_;
  // Times are set after the entry is written, since writing it moves the folder's time as well.
  // The counter gives 1001 s, then 1002 s, so two quick calls still differ by a whole second.
  const timespec times[2] = {{1000 + entryChanges_, 0}, {1000 + entryChanges_, 0}};
  EXPECT_EQ(::utimensat(AT_FDCWD, (folder_ / "applications").c_str(), times, 0), 0);
  process(pid, program);
}

void FixtureApplications::process(int pid, const std::string& program) const {
  const std::string user = std::to_string(::getuid());
  const std::string entry = "proc/" + std::to_string(pid);
  // The Uid line of a status file lists the real, effective, saved and file system ids, here all
  // the current user's.
  folder_.writeFile(entry + "/status", "Name:\tmain\nUid:\t" + user + "\t" + user + "\t" + user +
                                           "\t" + user + "\nGid:\t0\t0\t0\t0\n");
  folder_.makeLink(entry + "/exe", folder_ / program);
}

}  // namespace corvane::testing
