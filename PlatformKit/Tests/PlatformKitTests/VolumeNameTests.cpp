/*
 * Checks, mostly from tables, how os-release text becomes a short and a full system name, and how
 * a volume gets its display name from its label, that system name, its device or its mount point.
 * The parsing cases work on strings and the lookup case on files in a temporary root. The volume
 * cases then use a release parsed from the Debian sample and a default-constructed one that names
 * nothing.
 */
#include <gtest/gtest.h>

#include <PlatformKit/OperatingSystemRelease.hpp>
#include <PlatformKit/VolumeName.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// The pretty name carries "(bookworm)", which NAME and VERSION_ID joined would lack, so an
// expected full name with it proves PRETTY_NAME was used.
constexpr std::string_view debianRelease =
    "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
    "NAME=\"Debian GNU/Linux\"\n"
    "VERSION_ID=\"12\"\n"
    "ID=debian\n";

TEST(OperatingSystemReleaseTests, ReadsTheNamesWithTheirQuotesAndEscapesResolved) {
  struct Case {
    const char* what;
    std::string_view text;
    std::optional<std::string> shortName;
    std::optional<std::string> fullName;
  };
  // Without a pretty name the full name is NAME plus VERSION_ID, as in "Arch Linux" and "rolling";
  // an empty PRETTY_NAME= counts as missing, and ID alone names nothing.
  const Case cases[] = {
      {"Debian", debianRelease, "Debian GNU/Linux", "Debian GNU/Linux 12 (bookworm)"},
      {"no pretty name", "NAME='Arch Linux'\nVERSION_ID=rolling\n", "Arch Linux",
       "Arch Linux rolling"},
      {"no version either", "NAME=NixOS\n", "NixOS", "NixOS"},
      {"only a pretty name", "PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\"", "Say \"hi\""},
      {"comments, blanks and empty values",
       "# NAME=Commented\n  NAME = \"  Alpine  \"\nPRETTY_NAME=\n", "Alpine", "Alpine"},
      {"nothing that names the system", "ID=debian\nnot an assignment\n", std::nullopt,
       std::nullopt},
  };
  for (const Case& test : cases) {
    const OperatingSystemRelease release = OperatingSystemRelease::parse(test.text);
    EXPECT_EQ(release.shortName(), test.shortName) << test.what;
    EXPECT_EQ(release.fullName(), test.fullName) << test.what;
  }
}

TEST(OperatingSystemReleaseTests, TheEtcFileComesFirstThenTheOneInUsrLib) {
  const TemporaryDirectory root;
  EXPECT_EQ(OperatingSystemRelease::read(root / "etc"), OperatingSystemRelease{});
  // The lookup is given only the etc folder, so this file is found relative to it and not in the
  // machine's own /usr/lib.
  root.writeFile("usr/lib/os-release", "NAME=\"Fedora Linux\"\n");
  EXPECT_EQ(OperatingSystemRelease::read(root / "etc").shortName(), "Fedora Linux");
  // The usr/lib file stays in place, so the Debian name shows precedence and not mere presence.
  root.writeFile("etc/os-release", debianRelease);
  EXPECT_EQ(OperatingSystemRelease::read(root / "etc").fullName(),
            "Debian GNU/Linux 12 (bookworm)");
}

TEST(VolumeNameTests, ALabelElseTheSystemForTheRootElseTheDeviceOrTheMountPoint) {
  const OperatingSystemRelease debian = OperatingSystemRelease::parse(debianRelease);
  const OperatingSystemRelease unknown;
  struct Case {
    const char* what;
    VolumeName::Facts volume;
    // A reference, so the releases must outlive the table; both are locals declared before it.
    const OperatingSystemRelease& system;
    std::string expected;
  };
  const Case cases[] = {
      {"a labelled root", {"  Debian System \n", "/", true, "vda"}, debian, "Debian System"},
      {"an unlabelled /dev/vda root", {std::nullopt, "/", true, "vda"}, debian, "Debian GNU/Linux"},
      {"a blank label", {" \t", "/", true, "vda"}, debian, "Debian GNU/Linux"},
      {"no os-release", {std::nullopt, "/", true, "vda"}, unknown, "vda"},
      {"no os-release and no device", {std::nullopt, "/", true, ""}, unknown, "Linux"},
      {"another unlabelled volume",
       {std::nullopt, "/media/me/USB STICK", false, "sdb1"},
       debian,
       "USB STICK"},
      {"another labelled volume", {"Backup", "/mnt/b", false, "sdc1"}, debian, "Backup"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(VolumeName::of(test.volume, test.system), test.expected) << test.what;
  }
  EXPECT_EQ(VolumeName::unlabelledRoot(debian), "Debian GNU/Linux");
  EXPECT_EQ(VolumeName::unlabelledRoot(unknown), "Linux");
}

}  // namespace
}  // namespace corvane
