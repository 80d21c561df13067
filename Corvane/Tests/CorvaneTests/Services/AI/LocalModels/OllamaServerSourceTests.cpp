// Where a server comes from while none answers: a program on the machine or installed earlier
// wins over the build's download, and a build without a download host or digest offers none.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/LocalModels/OllamaServerSource.hpp"

namespace corvane {
namespace {

TEST(OllamaServerSourceTests, AProgramOnTheMachineOrInstalledEarlierWinsOverTheDownload) {
  const testing::TemporaryDirectory folder;
  folder.writeFile("bin/ollama", "#!/bin/sh\n", 0755);
  folder.writeFile("plain/ollama", "not executable", 0644);
  const std::string program = folder / "bin/ollama";
  const std::string notExecutable = folder / "plain/ollama";
  const std::string missing = folder / "missing/ollama";

  // This base has neither an archive URL nor a digest, and nothing is installed under its root, so
  // on its own it offers no server. The settings below are copies that each change only what their
  // case needs.
  OllamaRuntimeInstaller::Settings installer{.installRoot = folder / "runtime", .version = "v1"};
  const OllamaRuntimeInstaller::Settings earlier = [&] {
    // An earlier install is looked up under the root and then the version: with root `earlier` and
    // version `v1` the programs lie in `earlier/v1/bin`. The version is copied from `installer`,
    // so both must change together.
    folder.writeFile("earlier/v1/bin/ollama", "#!/bin/sh\n", 0755);
    folder.writeFile("earlier/v1/bin/llama-server", "#!/bin/sh\n", 0755);
    OllamaRuntimeInstaller::Settings settings = installer;
    settings.installRoot = folder / "earlier";
    return settings;
  }();
  OllamaRuntimeInstaller::Settings download = installer;
  download.archiveURL = "https://downloads.example.org/ollama.tgz";
  // A SHA-256 digest in hexadecimal has 64 characters, so this has the right form without matching
  // an archive.
  download.expectedSHA256 = std::string(64, 'a');
  OllamaRuntimeInstaller::Settings hostOnly = download;
  hostOnly.expectedSHA256.clear();

  const struct {
    const char* name;
    std::vector<std::string> candidates;
    // A reference, so the settings above have to outlive the table.
    const OllamaRuntimeInstaller::Settings& installer;
    OllamaServerSource expected;
  } cases[] = {
      {"a program", {missing, program}, download, OllamaServerSource::installedProgram},
      {"an earlier install", {missing}, earlier, OllamaServerSource::installedProgram},
      {"a download", {missing, notExecutable}, download, OllamaServerSource::download},
      {"a host without a digest", {missing}, hostOnly, OllamaServerSource::none},
      {"nothing", {missing, notExecutable}, installer, OllamaServerSource::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OllamaServerSources::find(c.candidates, c.installer), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace corvane
