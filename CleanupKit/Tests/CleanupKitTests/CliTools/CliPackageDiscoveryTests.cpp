/*
 * Checks how packages installed by npm, Homebrew and uv are discovered, from parsing one manifest
 * or listing up to finished records. The scans run against a CliFakeMachine, whose temporary root
 * holds the folders and whose scripted commands stand in for the package managers; its environment
 * is handed to the function under test. Folders and scripts must be in place before that call,
 * because the scan reads them while it runs. One case builds and installs a package with the real
 * npm under a private prefix, so that the folder layout written by hand elsewhere is also compared
 * with what npm produces.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliPackageDiscovery.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ProcessRunner.hpp>

namespace corvane {
namespace {

using namespace CliToolInventory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The pointer leads into `records`, so the vector has to outlive it and stay unchanged. It is null
// when no record has the id.
const MutableTool* findRecord(const std::vector<MutableTool>& records, std::string_view id) {
  const auto found =
      std::ranges::find_if(records, [&](const MutableTool& record) { return record.id == id; });
  return found == records.end() ? nullptr : &*found;
}

TEST(CliPackageDiscoveryTests, PackageManifestsDeclareCommandsAsATextOrAnObject) {
  const testing::TemporaryDirectory root;
  struct Case {
    std::string folder;
    std::string manifest;
    std::vector<std::string> bins;
  };
  // A "bin" text names no command, so the last part of the folder is used: "@scope/tool" gives
  // "tool". For an object the keys are the commands and come back sorted, so "b", "a" in the
  // manifest gives {"a", "b"}. A list, a number, a top-level array, cut-off JSON and an empty file
  // all give no commands rather than an error.
  for (const auto& [folder, manifest, bins] : std::vector<Case>{
           {"@scope/tool", R"({"name":"@scope/tool","bin":"./cli.js"})", {"tool"}},
           {"pair", R"({"bin":{"b":"b.js","a":"a.js"}})", {"a", "b"}},
           {"none", R"({"name":"none"})", {}},
           {"list", R"({"bin":["a.js"]})", {}},
           {"number", R"({"bin":7})", {}},
           {"array", R"([{"bin":"x"}])", {}},
           {"broken", R"({"bin":"x")", {}},
           {"empty", "", {}},
       }) {
    root.writeFile(folder + "/package.json", manifest);
    EXPECT_EQ(binsFromPackage(root / folder), bins) << folder;
  }
  // A folder without a manifest counts the same as one whose manifest cannot be read.
  EXPECT_THAT(binsFromPackage(root / "missing"), IsEmpty());
}

TEST(CliPackageDiscoveryTests, NpmPackagesOfEveryGlobalRootAreListedWithTheirScopes) {
  CliFakeMachine machine;
  const testing::TemporaryDirectory& root = machine.root;
  const std::string system = root / "system/usr/local/lib/node_modules";
  // This manifest has no "name", so the id "npm:@scope/tool" can only come from the two folder
  // levels below node_modules.
  root.writeFile("system/usr/local/lib/node_modules/@scope/tool/package.json",
                 R"({"bin":"cli.js"})");
  // Hidden folders, both inside a scope and at the top, and plain files must not turn into
  // packages; the ids expected below leave out all three.
  root.makeFolder("system/usr/local/lib/node_modules/@scope/.cache");
  root.makeFolder("system/usr/local/lib/node_modules/.bin");
  root.writeFile("system/usr/local/lib/node_modules/stray-file", "x");
  root.writeFile("system/usr/local/lib/node_modules/left-pad/package.json", "{}");
  root.writeFile("home/.npm-global/lib/node_modules/corvane-helper/package.json",
                 R"({"bin":{"corvane":"x"}})");
  // npm answers in the login shell only, after what the login profile prints; its folder is
  // listed once although printed with a "/".
  root.writeFile("shell-npm/lib/node_modules/@openai/codex/package.json",
                 R"({"bin":{"codex":"bin/codex.js"}})");
  // The second line of the profile is an absolute path, so looking for a leading "/" would not be
  // enough to tell npm's answer from the noise before it.
  machine.setLoginShellSetup("echo 'Welcome back'\necho '/from/the/profile'\n");
  // The script answers `root -g` alone and prints an empty line after the path, so the reader has
  // to cope with text on both sides of the answer.
  machine.script("npm", "[ \"$1 $2\" = \"root -g\" ] && echo '" +
                            root / "shell-npm/lib/node_modules/" + "' && echo\n");

  // The order is part of the check: the system root, then the one in the home folder, then the one
  // npm itself reports.
  EXPECT_THAT(npmGlobalRoots(machine.environment),
              ElementsAre(system, machine.inHome(".npm-global/lib/node_modules"),
                          root / "shell-npm/lib/node_modules"));
  // The first argument turns size measuring off, which is why programBytes is expected to be 0
  // further down.
  const std::vector<MutableTool> records = scanNpmGlobals(false, machine.environment);
  EXPECT_THAT(ids(records), UnorderedElementsAre("npm:@scope/tool", "npm:left-pad",
                                                 "npm:corvane-helper", "npm:@openai/codex"));

  const MutableTool* scoped = findRecord(records, "npm:@scope/tool");
  ASSERT_NE(scoped, nullptr);
  EXPECT_EQ(scoped->packageId, "@scope/tool");
  // The display name drops the scope and capitalises the rest, while packageId keeps the full name
  // that npm needs.
  EXPECT_EQ(scoped->displayName, "Tool");
  EXPECT_EQ(scoped->channel, CliToolChannel::npm);
  EXPECT_THAT(scoped->programPaths, ElementsAre(system + "/@scope/tool"));
  EXPECT_EQ(scoped->detail, system + "/@scope/tool");
  EXPECT_THAT(scoped->bins, ElementsAre("tool"));
  EXPECT_EQ(scoped->programBytes, 0u);
  EXPECT_FALSE(scoped->isProtected);
  // A package is identified by its channel and package id, so it carries no standalone key.
  EXPECT_FALSE(scoped->standaloneKey.has_value());
  EXPECT_TRUE(findRecord(records, "npm:corvane-helper")->isProtected);
  EXPECT_EQ(findRecord(records, "npm:@openai/codex")->displayName, "Codex");
}

TEST(CliPackageDiscoveryTests, SizesAreMeasuredOnlyWhenAskedFor) {
  CliFakeMachine machine;
  machine.root.writeFile("home/.local/lib/node_modules/big/package.json", "{}");
  // The folder also holds package.json, so the measured size is compared with "at least" and not
  // with an exact number.
  machine.root.writeFile("home/.local/lib/node_modules/big/blob", std::string(100'000, 'x'));
  EXPECT_EQ(scanNpmGlobals(false, machine.environment).at(0).programBytes, 0u);
  EXPECT_GE(scanNpmGlobals(true, machine.environment).at(0).programBytes, 100'000u);
  // A check that reports cancellation from the start stops the measuring but not the listing: the
  // record is still there, with a size of 0.
  EXPECT_EQ(scanNpmGlobals(true, machine.environment, [] { return true; }).at(0).programBytes, 0u);
}

TEST(CliPackageDiscoveryTests, TheRealNpmListsAPackageInstalledIntoAPrivatePrefix) {
  ASSERT_TRUE(FileSystem::exists("/usr/bin/npm")) << "the setup script installs npm";
  CliFakeMachine machine;
  const testing::TemporaryDirectory& root = machine.root;
  // "hi" stands before "hello" here, while the scan is expected to return "hello", "hi", so the
  // commands are sorted and not kept in manifest order.
  root.writeFile(
      "source/package.json",
      R"({"name":"@fixture/hello-cli","version":"1.0.0","bin":{"hi":"cli.js","hello":"cli.js"}})");
  root.writeFile("source/cli.js", "#!/usr/bin/env node\n", 0755);
  // Offline, with a registry nobody listens on: npm never reaches the network.
  const std::map<std::string, std::string> npmSettings = {
      {"npm_config_offline", "true"},
      {"npm_config_registry", "http://127.0.0.1:9/"},
      {"npm_config_audit", "false"},
      {"npm_config_fund", "false"},
      {"npm_config_update_notifier", "false"},
      {"npm_config_cache", root / "npm-cache"},
      {"npm_config_userconfig", root / "npmrc"},
      {"npm_config_globalconfig", root / "global-npmrc"},
      {"npm_config_prefix", root / "prefix"},
  };
  // The same settings serve twice: here for running npm directly, and below as exports in the
  // login shell. Both need the same prefix, or the scan would ask about another folder than the
  // one installed into.
  ProcessRunner::Environment environment(npmSettings.begin(), npmSettings.end());
  // npm is itself a script started through `env node`, so PATH must lead to node as well.
  environment["PATH"] = "/usr/bin:/bin";
  environment["HOME"] = root.makeFolder("npm-home");
  const ProcessOutputLimits limits(stdoutLimitBytes, stderrLimitBytes);
  // npm names the archive after the package and its version: "@fixture/hello-cli" at 1.0.0 becomes
  // fixture-hello-cli-1.0.0.tgz, the name that the install step relies on.
  const ProcessRunner::Outcome packed =
      ProcessRunner::runSync({"/usr/bin/npm", "pack", "--pack-destination", root.path()},
                             environment, root / "source", 120, limits);
  // The outcome is empty when the process could not be started, so it is tested before its error
  // text is read.
  ASSERT_TRUE(packed && packed->succeeded()) << (packed ? packed->stderrString() : "no start");
  // Installing from the archive unpacks real files into the prefix. Given the source folder, npm
  // would only place a link to it there.
  const ProcessRunner::Outcome installed = ProcessRunner::runSync(
      {"/usr/bin/npm", "install", "-g", root / "fixture-hello-cli-1.0.0.tgz"}, environment,
      std::nullopt, 120, limits);
  ASSERT_TRUE(installed && installed->succeeded())
      << (installed ? installed->stderrString() : "no start");

  // The system folders are appended to PATH, so entries already there keep their precedence.
  std::string setup = "PATH=\"$PATH:/usr/bin:/bin\"\nexport";
  for (const auto& [name, value] : npmSettings) {
    setup += " " + name + "='" + value + "'";
  }
  machine.setLoginShellSetup(setup + "\n");
  const std::string globalRoot = root / "prefix/lib/node_modules";
  // No system or home root was created on this machine, so the root npm reports is the only one.
  EXPECT_THAT(npmGlobalRoots(machine.environment), ElementsAre(globalRoot));
  const std::vector<MutableTool> records = scanNpmGlobals(true, machine.environment);
  const MutableTool* hello = findRecord(records, "npm:@fixture/hello-cli");
  ASSERT_NE(hello, nullptr);
  EXPECT_THAT(hello->programPaths, ElementsAre(globalRoot + "/@fixture/hello-cli"));
  EXPECT_THAT(hello->bins, ElementsAre("hello", "hi"));
  // The hyphen becomes a space, and "cli" is written in capitals instead of as "Cli".
  EXPECT_EQ(hello->displayName, "Hello CLI");
  EXPECT_GT(hello->programBytes, 0u);
}

TEST(CliPackageDiscoveryTests, HomebrewFormulaeArePickedThenLocatedByTheirPrefix) {
  CliFakeMachine machine;
  const testing::TemporaryDirectory& root = machine.root;
  const std::string ghCellar = root.makeFolder("brew/Cellar/gh/2.40.0");
  const std::string ytCellar = root.makeFolder("brew/Cellar/yt-dlp/2024.1");
  // brew reports the prefix of yt-dlp as this link, while the record is expected to hold the
  // Cellar folder behind it.
  root.makeLink("brew/opt/yt-dlp", ytCellar);
  // Only gh and yt-dlp answer with an absolute prefix. The one for yt-dlp has spaces before it and
  // an empty line after it, which must be trimmed. codex answers with a relative path, ollama with
  // an empty line, and the other names exit with 1, so none of these becomes a record.
  machine.script("brew",
                 "case \"$1\" in\n"
                 "  list) [ \"$2\" = --formula ] && printf 'node@20\\nlibyaml\\ngh\\n\\nyt-dlp\\n"
                 "htop\\nllm\\ncodex\\nollama\\n' ;;\n"
                 "  --prefix) case \"$2\" in\n"
                 "    gh) echo '" +
                     ghCellar +
                     "' ;;\n"
                     "    yt-dlp) printf '  " +
                     root / "brew/opt/yt-dlp" +
                     "\\n\\n' ;;\n"
                     "    codex) echo 'relative/prefix' ;;\n"
                     "    ollama) echo ;;\n"
                     "    *) exit 1 ;;\n"
                     "  esac ;;\n"
                     "esac\n");
  const std::vector<MutableTool> records = scanBrew(false, machine.environment);
  EXPECT_THAT(ids(records), ElementsAre("brew:gh", "brew:yt-dlp"));
  const MutableTool& gh = records.at(0);
  EXPECT_EQ(gh.displayName, "gh");
  EXPECT_EQ(gh.channel, CliToolChannel::brew);
  EXPECT_THAT(gh.programPaths, ElementsAre(ghCellar));
  // The Cellar folder is empty, so the command name comes from the formula and not from files on
  // disk.
  EXPECT_THAT(gh.bins, ElementsAre("gh"));
  const MutableTool& ytDlp = records.at(1);
  EXPECT_THAT(ytDlp.programPaths, ElementsAre(ytCellar));  // the link resolved
  EXPECT_EQ(ytDlp.detail, ytCellar);
  // The two-letter "yt" keeps its lower case, as "gh" does above, while "dlp" gets a capital.
  EXPECT_EQ(ytDlp.displayName, "yt Dlp");
}

TEST(CliPackageDiscoveryTests, PackageManagersOffTheSearchPathOrFailingGiveNothing) {
  CliFakeMachine machine;
  // Installed, but not where the application's own search path (the fake "which") looks.
  machine.root.writeFile("elsewhere/brew", "#!/bin/sh\necho gh\n", 0755);
  EXPECT_THAT(scanBrew(false, machine.environment), IsEmpty());
  EXPECT_THAT(scanUvTools(false, machine.environment), IsEmpty());

  // The name is printed before the failure, so this shows that output is dropped when the exit
  // status is not 0.
  machine.script("brew", "echo gh; exit 1\n");
  // This script prints nothing and sleeps, so the scan gets a check that already reports
  // cancellation and has to come back empty.
  machine.script("uv", "sleep 30\n");
  EXPECT_THAT(scanBrew(false, machine.environment), IsEmpty());
  EXPECT_THAT(scanUvTools(false, machine.environment, [] { return true; }), IsEmpty());
}

TEST(CliPackageDiscoveryTests, UvListingsNameToolsAndTheirCommands) {
  struct Case {
    std::string output;
    std::vector<UvToolListing> tools;
  };
  // A line without a dash opens a tool, and its first word is the name; "v1 (extra)" is ignored. A
  // line with a dash adds a command to the tool opened last, so "blackd" goes to black.
  // Surrounding blanks are trimmed, and a tool without commands stays in the list.
  for (const auto& [output, tools] : std::vector<Case>{
           {"ruff v0.4.1\n- ruff\nblack 24.1.0\n- black\n- blackd\n",
            {{"ruff", {"ruff"}}, {"black", {"black", "blackd"}}}},
           {"httpie v3.2\n", {{"httpie", {}}}},
           {"  \t tool v1 (extra)\n\t-  spaced  \n", {{"tool", {"spaced"}}}},
           {"", {}},
           {"\n\n", {}},
       }) {
    EXPECT_EQ(parseUvToolList(output), tools) << output;
  }
}

TEST(CliPackageDiscoveryTests, UvToolsAreFoundWithTheirEnvironmentFolders) {
  CliFakeMachine machine;
  const testing::TemporaryDirectory& root = machine.root;
  // ruff lies in the default folder below the home folder and black in the one that `uv tool dir`
  // reports, so both places have to be searched.
  const std::string ruff = root.makeFolder("home/.local/share/uv/tools/ruff");
  const std::string black = root.makeFolder("uv-tools/black");
  machine.script("uv",
                 "case \"$1 $2\" in\n"
                 "  'tool list') printf 'ruff v0.4.1\\n- ruff\\nblack 24.1\\n- black\\n- blackd\\n"
                 "httpie 3.2\\n.. 1.0\\n' ;;\n"
                 "  'tool dir') echo '" +
                     root / "uv-tools" +
                     "' ;;\n"
                     "  *) exit 2 ;;\n"
                     "esac\n");
  const std::vector<MutableTool> records = scanUvTools(false, machine.environment);
  // The records keep the order of the listing, and ".." is still listed as a tool; it just gets no
  // folder.
  EXPECT_THAT(ids(records), ElementsAre("uv:ruff", "uv:black", "uv:httpie", "uv:.."));
  EXPECT_THAT(records.at(0).programPaths, ElementsAre(ruff));
  EXPECT_THAT(records.at(1).programPaths, ElementsAre(black));
  EXPECT_THAT(records.at(1).bins, ElementsAre("black", "blackd"));
  EXPECT_EQ(records.at(1).channel, CliToolChannel::uv);
  const MutableTool& httpie = records.at(2);
  // Without an environment folder the record stays, with no path and an empty detail. The listing
  // gave no command for httpie either, so the tool's own name is used.
  EXPECT_THAT(httpie.programPaths, IsEmpty());
  EXPECT_EQ(httpie.detail, "");
  EXPECT_THAT(httpie.bins, ElementsAre("httpie"));
  // A name that would climb out of the tools folder never names a folder.
  EXPECT_THAT(records.at(3).programPaths, IsEmpty());
  EXPECT_EQ(uvToolEnvPath("..", machine.environment), "");
  // A slash would lead into a subfolder, so the lookup gives an empty path here too.
  EXPECT_EQ(uvToolEnvPath("a/b", machine.environment), "");
  EXPECT_EQ(uvToolEnvPath("ruff", machine.environment), ruff);
}

}  // namespace
}  // namespace corvane
