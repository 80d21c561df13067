/*
 * Checks how LoginShell chooses a shell, builds its command line and quotes a value for it. The
 * choice is tested on small files in a temporary folder, whose kind, mode and name decide the
 * outcome. Quoting is checked twice: against the expected text, and by sending the quoted text
 * through a real /bin/sh with echoed().
 */
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <PlatformKit/LoginShell.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(LoginShellTests, ThePreferredShellIsReplacedOnlyWhenItCannotRun) {
  const TemporaryDirectory root;
  const std::string zsh = root.writeFile("bin/zsh", "#!/bin/sh\n", 0755);
  const std::string bash = root.writeFile("bin/bash", "#!/bin/sh\n", 0755);
  // Same content as the shells above but mode 0644, so the missing execute bit is what rules it
  // out.
  const std::string plain = root.writeFile("bin/plain", "#!/bin/sh\n", 0644);
  const std::string nologin = root.writeFile("sbin/nologin", "#!/bin/sh\n", 0755);
  const std::string folder = root.makeFolder("bin/folder");
  const std::string linked = root.makeLink("bin/linked", bash);
  struct Case {
    std::string preferred;
    std::optional<std::string> user;
    std::string expected;
  };
  for (const auto& [preferred, user, expected] : std::vector<Case>{
           {zsh, bash, zsh},
           {root / "bin/missing", bash, bash},
           {plain, bash, bash},  // not executable
           {folder, bash, bash},
           {root / "bin/missing", linked, linked},
           {root / "bin/missing", nologin, "/bin/sh"},
           {root / "bin/missing", "bin/bash", "/bin/sh"},  // not absolute
           {root / "bin/missing", std::nullopt, "/bin/sh"},
       }) {
    EXPECT_EQ(LoginShell::resolve(preferred, user), expected)
        << preferred << " / " << user.value_or("none");
  }
  // The third argument takes the place of /bin/sh as the last resort.
  EXPECT_EQ(LoginShell::resolve(root / "bin/missing", std::nullopt, zsh), zsh);
}

TEST(LoginShellTests, TheResolvedShellOfThisMachineRunsLoginCommandLines) {
  const std::string shell = LoginShell::resolve();
  ASSERT_TRUE(shell.starts_with('/'));
  EXPECT_EQ(LoginShell::command(shell, "true"), (std::vector<std::string>{shell, "-lc", "true"}));
}

// What /bin/sh makes of `echo <quoted value>`.
std::string echoed(const std::string& quoted) {
  // The shell that popen starts parses the quoted text; the inner one prints its $1, with "sh"
  // filling $0. A value that split into two words would lose the second, and printf %s adds no
  // newline that would spoil the comparison.
  const std::string line = "/bin/sh -c 'printf %s \"$1\"' sh " + quoted;
  FILE* pipe = ::popen(line.c_str(), "r");
  std::string output;
  std::array<char, 256> buffer{};
  while (pipe != nullptr && std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
    output += buffer.data();
  }
  if (pipe != nullptr) {
    ::pclose(pipe);
  }
  return output;
}

TEST(LoginShellTests, QuotedValuesReachTheShellAsOneUninterpretedWord) {
  struct Case {
    std::string value;
    std::string quoted;
  };
  // A single quote cannot stand inside single quotes, so each one closes the run, adds \' and
  // opens a new run: it's becomes 'it'\''s'.
  for (const auto& [value, quoted] : std::vector<Case>{
           {"tool", "'tool'"},
           {"", "''"},
           {"it's", "'it'\\''s'"},
           {"'", "''\\'''"},
           {"$(touch x); `id` \"a\" \\ *", "'$(touch x); `id` \"a\" \\ *'"},
       }) {
    EXPECT_EQ(LoginShell::singleQuoted(value), quoted) << value;
    EXPECT_EQ(echoed(LoginShell::singleQuoted(value)), value) << value;
  }
}

}  // namespace
}  // namespace corvane
