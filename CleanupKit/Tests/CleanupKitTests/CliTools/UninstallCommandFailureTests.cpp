/*
 * Pins down how a failed command's output and exit status become one stable code string. The first
 * test drives a table through `UninstallCommandFailure::code` and covers both the wording that
 * selects a code and which rule wins when several could apply. The second fixes how much of the
 * text is looked at, counted in characters and from before any trimming.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/CliTools/UninstallCommandFailure.hpp>

namespace corvane {
namespace {

// One call and its expected result: `text` goes in raw, with its case, blanks and line breaks, and
// `code` is the string that must come back.
struct Case {
  std::string text;
  std::int32_t exitCode;
  std::string code;
};

TEST(UninstallCommandFailureTests, EveryRuleInItsOrder) {
  // Rows that differ in one input show the precedence. "cannot uninstall it" gives
  // `command_failed` with status 1 but `command_not_found` with 127, so that phrase alone proves
  // no dependency; it needs a second one such as "depends on". "Permission denied" keeps its own
  // code even with 127. "No such file or directory" counts as a missing command in the `env:` row,
  // but not alone with status 1.
  const std::vector<Case> cases = {
      {"  TimeOut \n", 1, "timeout"},
      {"cancelled", 0, "cancelled"},
      {"output_limit", 0, "output_limit"},
      {"launch_failed", 1, "command_launch_failed"},
      {"timeout reached", 1, "command_failed"},  // a marker counts only as the whole text
      {"rm: EROFS while writing", 1, "command_read_only"},
      {"Read-only file system", 1, "command_read_only"},
      {"read only file system", 1, "command_read_only"},
      {"write failed: ENOSPC", 1, "command_disk_full"},
      {"EDQUOT", 1, "command_disk_full"},
      {"No space left on device", 1, "command_disk_full"},
      {"Disk quota exceeded", 1, "command_disk_full"},
      {"EBUSY: resource", 1, "command_locked"},
      {"(etxtbsy)", 1, "command_locked"},
      {"Resource busy", 1, "command_locked"},
      {"Text file busy", 1, "command_locked"},
      {"the file is locked", 1, "command_locked"},
      {"sudo: a terminal is required to read the password", 1, "command_authorization_required"},
      {"sudo: no tty present", 1, "command_authorization_required"},
      {"a password is required", 1, "command_authorization_required"},
      {"this must be run as root", 1, "command_authorization_required"},
      {"you must be root", 1, "command_authorization_required"},
      {"requires root privileges", 1, "command_authorization_required"},
      {"Requires administrator privileges", 1, "command_authorization_required"},
      {"npm ERR! code EACCES\npermission denied", 243, "command_permission_denied"},
      {"Permission denied", 127, "command_permission_denied"},  // phrases before the status
      {"EPERM: operation", 1, "command_operation_not_permitted"},
      {"Operation not permitted", 1, "command_operation_not_permitted"},
      {"Refusing to uninstall x because it is required by y", 1, "command_dependencies_blocked"},
      {"cannot uninstall: other formulae depend on it; dependencies", 1,
       "command_dependencies_blocked"},
      {"can't uninstall, x depends on it", 1, "command_dependencies_blocked"},
      {"cannot uninstall it", 1, "command_failed"},
      {"cannot uninstall it", 127, "command_not_found"},
      {"", 127, "command_not_found"},
      {"zsh: command not found: npm", 1, "command_not_found"},
      {"env: node: No such file or directory", 0, "command_not_found"},
      {"No such file or directory", 1, "command_failed"},
      {"", 126, "command_not_executable"},
      {"", 1, "command_failed"},
      // Tokens are whole words: inside a longer word or next to a digit or "_" they do not hold.
      {"xeperm failed", 1, "command_failed"},
      {"eperm_x", 1, "command_failed"},
      {"eacces2", 1, "command_failed"},
      {"ebusyness", 1, "command_failed"},
      {"-eperm-", 1, "command_operation_not_permitted"},
      {"EPERM", 1, "command_operation_not_permitted"},
  };
  for (const Case& entry : cases) {
    // A mismatch does not stop the loop, so one run reports every row that a changed rule breaks.
    EXPECT_EQ(UninstallCommandFailure::code(entry.text, entry.exitCode), entry.code)
        << "\"" << entry.text << "\" " << entry.exitCode;
  }
}

TEST(UninstallCommandFailureTests, OnlyTheFirst32768CharactersAreExamined) {
  const std::string filler(32'768 - 4, 'x');
  // "EROFS" would begin at character 32,766 and is cut to "ERO", then to "EROF".
  EXPECT_EQ(UninstallCommandFailure::code(filler + " EROFS", 1), "command_failed");
  // Here 32,763 fillers and a blank put the "E" at character 32,765, one too late for the whole
  // word to fit.
  EXPECT_EQ(UninstallCommandFailure::code(filler.substr(1) + " EROFS", 1), "command_failed");
  // With 32,759 fillers the token fills characters 32,761 to 32,765 and is seen whole.
  EXPECT_EQ(UninstallCommandFailure::code(filler.substr(5) + " EROFS", 1), "command_read_only");
  // Characters, not bytes: two-byte characters leave room for the same number of characters.
  std::string wide;
  for (int index = 0; index < 32'760; ++index) {
    wide += "\xc3\xa9";  // é
  }
  // The token ends at character 32,766 but beyond byte 65,520, so a limit counted in bytes would
  // lose it.
  EXPECT_EQ(UninstallCommandFailure::code(wide + " erofs", 1), "command_read_only");
  // Leading blanks count before the text is trimmed.
  EXPECT_EQ(UninstallCommandFailure::code(std::string(32'768, ' ') + "erofs", 1), "command_failed");
}

}  // namespace
}  // namespace corvane
