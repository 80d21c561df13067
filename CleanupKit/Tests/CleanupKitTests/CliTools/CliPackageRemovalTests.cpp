/*
 * Checks how npm, Homebrew and uv tools are uninstalled: which executable is chosen, which
 * arguments it receives, and how its exit status and error text become the steps, errors and ok
 * flag of a Program. The fixture's fake machine holds scripted commands that log their arguments
 * and exit with prepared statuses. A test sets up the scripts and the environment first, then asks
 * the fixture for an executor and compares both the outcome and the log. For npm the tool's
 * program path matters too, because the prefix to uninstall from is derived from it.
 */
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/ScopedEnvironment.hpp>

#include "CliUninstallFixture.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Program = CliUninstallExecutor::ProgramOutcome;

CliTool packageTool(CliToolChannel channel, std::string packageId,
                    std::vector<std::string> programPaths = {}) {
  // Initializers in braces run in the order written, so the id and the display name copy packageId
  // before the move further down takes its content.
  return CliTool{.id = std::string(rawValue(channel)) + ":" + packageId,
                 .displayName = packageId,
                 .channel = channel,
                 .packageId = std::move(packageId),
                 .programPaths = std::move(programPaths)};
}

// The constructor points both fixed npm locations at files that do not exist, so a test finds npm
// only where it puts one itself. GoogleTest builds a new object for each test, so scripts and logs
// do not carry over.
class CliPackageRemovalTests : public ::testing::Test {
 protected:
  CliPackageRemovalTests() {
    // No npm of the machine is ever found.
    fixture.machine.environment.homebrewNpmPaths = {machine().root / "absent/brew-npm"};
    fixture.machine.environment.systemNpmPath = machine().root / "absent/npm";
  }

  CliFakeMachine& machine() { return fixture.machine; }
  // An npm global prefix in the fixture with the package folder `name`.
  std::string npmPackage(const std::string& name) {
    // A scoped name such as "@scope/pkg" adds one more folder level, but the prefix to expect is
    // "prefix" below the root either way.
    return machine().root.makeFolder("prefix/lib/node_modules/" + name);
  }

  testing::CliUninstallFixture fixture;
};

TEST(CliNpmPrefixTests, ThePrefixIsAboveTheNearestNodeModulesFolder) {
  struct Case {
    std::string packagePath;
    std::optional<std::string> prefix;
  };
  // The search goes upwards and starts with the path itself, so "/d/node_modules" already gives
  // "/d". A "lib" right above node_modules is dropped as well, which turns
  // "/p/lib/node_modules/pkg" into "/p". With nested folders the nearest one counts: the package
  // "inner" belongs to "/p/lib/node_modules/pkg", not to "/p".
  for (const auto& [packagePath, prefix] : std::vector<Case>{
           {"/p/lib/node_modules/@scope/pkg", "/p"},
           {"/p/lib/node_modules/pkg/", "/p"},
           {"/d/node_modules/pkg", "/d"},
           {"/d/node_modules", "/d"},
           {"/node_modules/pkg", "/"},
           {"/p/lib/node_modules/pkg/lib/node_modules/inner", "/p/lib/node_modules/pkg"},
           // "node_modules" as the seventh ancestor is the last that is looked at.
           {"/p/node_modules/1/2/3/4/5/6/7", "/p"},
           {"/p/node_modules/1/2/3/4/5/6/7/8", std::nullopt},
           {"/usr/local/bin/tool", std::nullopt},
           {"/", std::nullopt},
       }) {
    EXPECT_EQ(CliUninstallExecutor::npmPrefix(packagePath), prefix) << packagePath;
  }
}

TEST_F(CliPackageRemovalTests, NpmIsChosenByThePrefixItServes) {
  // Empty files with the executable bit are enough, because the test compares only which path is
  // chosen.
  const std::string nodeNpm = machine().root.writeFile("cellar/node/bin/npm", "", 0755);
  const std::string node20Npm = machine().root.writeFile("cellar/node@20/bin/npm", "", 0755);
  const std::string fixedNpm = machine().root.writeFile("opt/node/bin/npm", "", 0755);
  const std::string systemNpm = machine().root.writeFile("usr/bin/npm", "", 0755);
  // The script looks at its second argument, the formula name, and fails for anything but node and
  // node@20.
  machine().script("brew", "case \"$2\" in node) echo '" + machine().root.path() +
                               "/cellar/node';; node@20) echo '" + machine().root.path() +
                               "/cellar/node@20';; *) exit 1;; esac\n");
  // The executor is asked for anew on each call, so that changes made to the environment between
  // the calls count.
  const auto resolve = [&](bool preferHomebrew) {
    return fixture.executor().resolveNpmBinary(preferHomebrew);
  };
  EXPECT_EQ(resolve(true), nodeNpm);
  // brew still names the folder of node afterwards, but no npm is left in it, so the next formula
  // has to be tried.
  ASSERT_EQ(::unlink(nodeNpm.c_str()), 0);
  EXPECT_EQ(resolve(true), node20Npm);  // node@22 answers nothing, node@20 has its npm
  ASSERT_EQ(::unlink((machine().commands + "/brew").c_str()), 0);
  // The list is tried in order: the first path does not exist, so the second one is taken.
  fixture.machine.environment.homebrewNpmPaths = {machine().root / "absent/npm", fixedNpm};
  EXPECT_EQ(resolve(true), fixedNpm);  // without brew, the fixed locations still count
  // The Homebrew locations are left out when they are not preferred, and the system path still
  // points at a missing file.
  EXPECT_EQ(resolve(false), std::nullopt);
  fixture.machine.environment.systemNpmPath = systemNpm;
  EXPECT_EQ(resolve(false), systemNpm);
  // systemNpmPath is still set here, so this shows that an npm on the search path goes before it.
  const std::string searched = machine().script("npm", "exit 0\n");
  EXPECT_EQ(resolve(false), searched);
}

TEST_F(CliPackageRemovalTests, NpmRunsByPathAndRetriesThroughTheLoginShell) {
  const std::string package = npmPackage("@scope/pkg");
  const std::string prefix = machine().root / "prefix";
  const std::string npm = fixture.loggingCommand("npm");
  // The step is a plain text for the report; the log below shows the arguments that were really
  // passed.
  const std::string step = "npm uninstall -g @scope/pkg --prefix " + prefix;
  const CliTool tool = packageTool(CliToolChannel::npm, "@scope/pkg", {package});

  EXPECT_EQ(fixture.executor().uninstallNpm(tool), (Program{.steps = {step}, .ok = true}));
  EXPECT_THAT(fixture.log("npm"),
              ElementsAre("[uninstall][-g][@scope/pkg][--prefix][" + prefix + "]"));

  // The statuses count from the first logged call. The 0 belongs to the run above, the 1 makes the
  // direct run fail, and the last 0 lets the retry through the login shell succeed. That makes
  // three log entries, and only the successful retry is reported, marked "(zsh)".
  fixture.scriptStatuses("npm", {0, 1, 0});
  EXPECT_EQ(fixture.executor().uninstallNpm(tool),
            (Program{.steps = {step + " (zsh)"}, .ok = true}));
  EXPECT_EQ(fixture.log("npm").size(), 3U);

  // Both attempts fail with nothing on standard error: the runner's code, not "npm_failed".
  fixture.scriptStatuses("npm", {0, 1, 0, 1, 1});
  EXPECT_EQ(fixture.executor().uninstallNpm(tool),
            (Program{.steps = {step}, .errors = {"command_failed"}, .ok = false}));
  // With "EACCES" in the error text the failure gets its own code instead of the general
  // "command_failed". Two more statuses of 1 cover the sixth and seventh call.
  fixture.scriptStderr("npm", "npm ERR! code EACCES\n");
  fixture.scriptStatuses("npm", {0, 1, 0, 1, 1, 1, 1});
  EXPECT_THAT(fixture.executor().uninstallNpm(tool).errors,
              ElementsAre("command_permission_denied"));
}

TEST_F(CliPackageRemovalTests, NpmNeedsAPrefixAndAnExecutable) {
  // npm is absent in all three calls, yet the first two report the prefix, so the prefix is
  // checked before the executable. No step is recorded, because nothing was started.
  EXPECT_EQ(fixture.executor().uninstallNpm(packageTool(CliToolChannel::npm, "pkg")),
            (Program{.errors = {"npm_prefix"}}));
  EXPECT_EQ(fixture.executor().uninstallNpm(
                packageTool(CliToolChannel::npm, "pkg", {machine().root / "loose/pkg"})),
            (Program{.errors = {"npm_prefix"}}));
  // This path does lie below a node_modules folder, so the search for npm is reached and fails.
  EXPECT_EQ(
      fixture.executor().uninstallNpm(packageTool(CliToolChannel::npm, "pkg", {npmPackage("pkg")})),
      (Program{.errors = {"npm_missing"}}));
}

TEST_F(CliPackageRemovalTests, AQuoteInAPackageIdReachesTheCommandAsOneArgument) {
  // In a shell an unquoted id like this would open a string, end the command at ";" and expand
  // $HOME.
  const std::string id = "it's; echo $HOME";
  fixture.loggingCommand("npm");
  fixture.loggingCommand("uv");
  // The direct run fails on purpose, so that the id also passes through the login shell, where
  // quoting matters.
  fixture.scriptStatuses("npm", {1, 0});
  const CliTool npmTool = packageTool(CliToolChannel::npm, id, {npmPackage(id)});
  const std::string prefix = machine().root / "prefix";
  EXPECT_EQ(fixture.executor().uninstallNpm(npmTool),
            (Program{.steps = {"npm uninstall -g " + id + " --prefix " + prefix + " (zsh)"},
                     .ok = true}));
  const std::string expected = "[uninstall][-g][" + id + "][--prefix][" + prefix + "]";
  // Two equal entries show that the shell hands over exactly the arguments that the direct run
  // did.
  EXPECT_THAT(fixture.log("npm"), ElementsAre(expected, expected));

  EXPECT_EQ(fixture.executor().uninstallUv(packageTool(CliToolChannel::uv, id)),
            (Program{.steps = {"uv tool uninstall " + id}, .ok = true}));
  EXPECT_THAT(fixture.log("uv"), ElementsAre("[tool][uninstall][" + id + "]"));
}

TEST_F(CliPackageRemovalTests, AnIdThatLooksLikeAnOptionRunsNothing) {
  fixture.loggingCommand("npm");
  fixture.loggingCommand("brew");
  fixture.loggingCommand("uv");
  const CliUninstallExecutor executor = fixture.executor();
  // With a leading "-" the command would read the id as an option of its own, as with "--force"
  // for brew. The id is refused before a step is recorded, and the error is the general one of the
  // channel.
  EXPECT_EQ(executor.uninstallNpm(packageTool(CliToolChannel::npm, "-g", {npmPackage("-g")})),
            (Program{.errors = {"npm_failed"}}));
  EXPECT_EQ(executor.uninstallBrew(packageTool(CliToolChannel::brew, "--force")),
            (Program{.errors = {"brew_failed"}}));
  EXPECT_EQ(executor.uninstallUv(packageTool(CliToolChannel::uv, "-v")),
            (Program{.errors = {"uv_failed"}}));
  // The commands exist and would have logged a call, so an empty log proves that none was started.
  for (const char* name : {"npm", "brew", "uv"}) {
    EXPECT_THAT(fixture.log(name), IsEmpty()) << name;
  }
}

TEST_F(CliPackageRemovalTests, HomebrewAndUvReportTheirCommandsOutcome) {
  const CliTool formula = packageTool(CliToolChannel::brew, "wget");
  // No brew script exists yet, so nothing is run and no step is recorded.
  EXPECT_EQ(fixture.executor().uninstallBrew(formula), (Program{.errors = {"brew_missing"}}));
  fixture.loggingCommand("brew");
  EXPECT_EQ(fixture.executor().uninstallBrew(formula),
            (Program{.steps = {"brew uninstall wget"}, .ok = true}));
  EXPECT_THAT(fixture.log("brew"), ElementsAre("[uninstall][wget]"));
  // The first status was used up by the run above, so this uninstall is the one that fails.
  fixture.scriptStatuses("brew", {0, 1});
  fixture.scriptStderr("brew",
                       "Error: Refusing to uninstall wget\nbecause it is required by curl\n");
  // The step stays in the outcome even though the command failed, next to the code derived from
  // its error text.
  EXPECT_EQ(fixture.executor().uninstallBrew(formula),
            (Program{.steps = {"brew uninstall wget"},
                     .errors = {"command_dependencies_blocked"},
                     .ok = false}));

  // uv is found only by the login shell's search path.
  const CliTool tool = packageTool(CliToolChannel::uv, "ruff");
  // Unlike brew above, a missing uv shows only once the shell has tried to run it, so the step is
  // recorded along with the error.
  EXPECT_EQ(fixture.executor().uninstallUv(tool),
            (Program{.steps = {"uv tool uninstall ruff"}, .errors = {"command_not_found"}}));
  fixture.loggingCommand("uv");
  fixture.scriptStatuses("uv", {2});
  EXPECT_EQ(fixture.executor().uninstallUv(tool),
            (Program{.steps = {"uv tool uninstall ruff"}, .errors = {"command_failed"}}));
}

TEST_F(CliPackageRemovalTests, TheRealNpmRemovesAPackageFromItsPrefix) {
  if (!FileSystem::isExecutableFile("/usr/bin/npm")) {
    GTEST_SKIP() << "npm is not installed (scripts/setup.sh installs it)";
  }
  // npm keeps its cache and logs away from the real home, and never asks the registry.
  const testing::ScopedEnvironment cache("npm_config_cache",
                                         machine().root.makeFolder("npm-cache"));
  // These objects need names: an unnamed one would be destroyed at the end of its own statement,
  // before npm runs.
  const testing::ScopedEnvironment offline("npm_config_offline", "true");
  const testing::ScopedEnvironment logs("npm_config_logs_max", "0");
  const testing::ScopedEnvironment notifier("npm_config_update_notifier", "false");
  const std::string package = npmPackage("fixture-tool");
  // The package is laid out by hand as a global install would leave it. A "bin" text makes the
  // package name the command, so npm looks for the link prefix/bin/fixture-tool.
  machine().root.writeFile("prefix/lib/node_modules/fixture-tool/package.json",
                           R"({"name": "fixture-tool", "version": "1.0.0", "bin": "cli.js"})");
  machine().root.writeFile("prefix/lib/node_modules/fixture-tool/cli.js", "#!/usr/bin/env node\n",
                           0755);
  // A relative target is resolved from the folder of the link, here prefix/bin.
  machine().root.makeLink("prefix/bin/fixture-tool", "../lib/node_modules/fixture-tool/cli.js");
  fixture.machine.environment.systemNpmPath = "/usr/bin/npm";
  const std::string prefix = machine().root / "prefix";

  const Program removed =
      fixture.executor().uninstallNpm(packageTool(CliToolChannel::npm, "fixture-tool", {package}));
  EXPECT_EQ(removed,
            (Program{.steps = {"npm uninstall -g fixture-tool --prefix " + prefix}, .ok = true}));
  EXPECT_FALSE(FileSystem::exists(package));
  // The link itself is asked about, because one left behind would point to a file that is gone.
  EXPECT_FALSE(FileSystem::isSymbolicLink(prefix + "/bin/fixture-tool"));
}

}  // namespace
}  // namespace corvane
