/*
 * Turns raw failure strings, a code optionally followed by a colon and a path, into localized
 * messages. `entries` splits each string, looks the code up in two tables and keeps the path only
 * if the table allows it and it passes validation. `values` then localizes the entries for QML. An
 * unknown code yields the general message and no path, so the raw text is not carried along.
 */
#include "Views/Software/UninstallErrorText.hpp"

#include <algorithm>
#include <array>
#include <set>

#include <sys/stat.h>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::UninstallErrorText {
namespace {

// An explicit mapping, for codes whose text key does not follow from their name or whose path must
// not be shown.
struct Row {
  std::string_view code;
  std::string_view key;
  // When false, whatever follows the colon is dropped, even a valid absolute path.
  bool keepsPath;
};

// Application uninstall and the Trash boundary: the key is the code with "uninstall_" replaced by
// "uninstall.error.", and every row keeps the path.
constexpr std::array<std::string_view, 38> derivedCodes = {
    "uninstall_identity_changed",
    "uninstall_application_metadata_unavailable",
    "uninstall_application_metadata_invalid",
    "uninstall_container_unverified",
    "uninstall_container_in_use",
    "uninstall_container_shared",
    "uninstall_container_changed",
    "uninstall_extension_unverified",
    "uninstall_trash_unsafe",
    "uninstall_manual_required",
    "uninstall_permission_denied",
    "uninstall_operation_not_permitted",
    "uninstall_read_only",
    "uninstall_cross_volume",
    "uninstall_missing",
    "uninstall_locked",
    "uninstall_disk_full",
    "uninstall_authorization_cancelled",
    "uninstall_system_result_unknown",
    "uninstall_link_manual",
    "uninstall_finder_permission",
    "uninstall_boundary_failed",
    "uninstall_data_preserved",
    "uninstall_still_running",
    // Removing a desktop application through its package manager or its own command.
    "uninstall_package_protected",
    "uninstall_package_session",
    "uninstall_package_manager_missing",
    "uninstall_package_missing",
    "uninstall_package_check_failed",
    "uninstall_package_not_authorized",
    "uninstall_package_failed",
    "uninstall_package_set_changed",
    "uninstall_app_not_installed",
    "uninstall_command_missing",
    "uninstall_invalid_reference",
    "uninstall_unmanaged",
    // The privileged helper's own look at dpkg's database for a folder under /opt.
    "uninstall_package_owned",
    "uninstall_package_database_unavailable",
};
// `lookUp` cuts this many characters without checking them, so each entry of `derivedCodes` has to
// start with it. The array's size must match its list as well: a surplus element would be an empty
// string, on which `substr` throws.
constexpr std::string_view derivedPrefix = "uninstall_";

// Several codes may share one key, as the missing package managers do. The size has to equal the
// number of rows, since a surplus row would have an empty code and match an empty failure with an
// empty key.
constexpr std::array<Row, 60> rows = {{
    {"resource_mutation_busy", "aitools.reason.resource_mutation_busy", false},
    // Refusals of the AI tool guard.
    {"ai_cleanup_in_use", "aitools.reason.in_use", true},
    {"ai_cleanup_probe_unknown", "aitools.reason.probe_unknown", true},
    {"ai_cleanup_open_files", "aitools.reason.open_files", true},
    {"ai_cleanup_handle_probe_unknown", "aitools.reason.handle_probe_unknown", true},
    {"ai_cleanup_changed", "aitools.reason.changed", true},
    {"ai_cleanup_dedicated_preview_required", "aitools.reason.dedicated_preview_required", true},
    // The privileged helper.
    {"uninstall_helper_signature_invalid", "uninstall.error.helper_signature", true},
    {"uninstall_helper_configuration_missing", "uninstall.error.helper_configuration", true},
    {"uninstall_helper_unavailable", "uninstall.error.helper_unavailable", true},
    {"uninstall_helper_root_required", "uninstall.error.helper_unavailable", true},
    {"uninstall_helper_registration_failed", "uninstall.error.helper_registration", true},
    {"uninstall_helper_approval_required", "uninstall.error.helper_approval", true},
    {"uninstall_helper_authorization_denied", "uninstall.error.helper_authorization_denied", true},
    {"uninstall_helper_authorization_invalid", "uninstall.error.helper_authorization_invalid",
     true},
    {"uninstall_helper_authorization_policy_invalid",
     "uninstall.error.helper_authorization_policy_invalid", true},
    {"uninstall_helper_authorization_expired", "uninstall.error.helper_authorization_expired",
     true},
    {"uninstall_helper_update_required", "uninstall.error.helper_update_required", true},
    {"uninstall_helper_connection_invalid", "uninstall.error.helper_safety", true},
    {"uninstall_helper_request_invalid", "uninstall.error.helper_safety", true},
    {"uninstall_helper_caller_invalid", "uninstall.error.helper_safety", true},
    {"uninstall_helper_safety_refused", "uninstall.error.helper_safety", true},
    {"uninstall_helper_scope_rejected", "uninstall.error.helper_scope", true},
    {"uninstall_helper_recovery_required", "uninstall.error.helper_recovery", true},
    {"uninstall_helper_restored", "uninstall.error.helper_restored", true},
    // Command-line tools: data folders, hand-installed programs and launch agents.
    {"cli_data_preserved_program_failed", "uninstall.error.cli_data_preserved", false},
    {"cli_manual_owner_changed", "uninstall.error.cli_manual_owner_changed", true},
    {"cli_manual_shared_root", "uninstall.error.cli_manual_shared_root", true},
    {"cli_manual_ownership_unverified", "uninstall.error.cli_manual_ownership_unverified", true},
    {"cli_agent_owner_changed", "uninstall.error.cli_agent_owner_changed", true},
    {"cli_agent_stop_failed", "uninstall.error.cli_agent_stop_failed", true},
    {"blocked", "cli.uninstall.err.blocked", true},
    {"program_still_present", "uninstall.error.program_still_present", false},
    {"protected", "cli.uninstall.err.protected", false},
    {"protected_data", "cli.uninstall.err.protected_data", false},
    {"manual_program", "cli.uninstall.err.manual", false},
    // Command-line tools: package managers and external commands.
    {"npm_prefix", "uninstall.error.npm_prefix", false},
    {"npm_missing", "uninstall.error.command_not_found", false},
    {"brew_missing", "uninstall.error.command_not_found", false},
    {"uv_missing", "uninstall.error.command_not_found", false},
    {"command_not_found", "uninstall.error.command_not_found", false},
    {"npm_failed", "cli.uninstall.err.npm", false},
    {"brew_failed", "cli.uninstall.err.brew", false},
    {"uv_failed", "cli.uninstall.err.uv", false},
    {"command_permission_denied", "uninstall.error.command_permission_denied", false},
    {"command_operation_not_permitted", "uninstall.error.command_operation_not_permitted", false},
    {"command_read_only", "uninstall.error.command_read_only", false},
    {"command_locked", "uninstall.error.command_locked", false},
    {"command_disk_full", "uninstall.error.disk_full", false},
    {"command_authorization_required", "uninstall.error.command_authorization_required", false},
    {"command_dependencies_blocked", "uninstall.error.command_dependencies_blocked", false},
    {"command_not_executable", "uninstall.error.command_not_executable", false},
    {"command_launch_failed", "uninstall.error.command_launch_failed", false},
    {"command_failed", "uninstall.error.command_failed", false},
    {"output_limit", "uninstall.error.output_limit", false},
    {"timeout", "uninstall.error.timed_out", false},
    {"cancelled", "uninstall.error.cancelled", false},
    // Texts of the Trash executor, matched by the text before the colon.
    {"路径不存在", "uninstall.error.missing", true},
    {"移入废纸篓超时（可能在等系统授权），结果未知按失败处理", "uninstall.error.timed_out", true},
    {"安全策略拒绝", "cli.uninstall.err.blocked", true},
}};

// Returns the text key and whether the path may be kept. Codes match as a whole, never by prefix.
// "uninstall_disk_full" is in the derived list and gives "uninstall.error.disk_full" with true,
// while "command_disk_full" comes from `rows` and gives the same key with false.
std::optional<std::pair<std::string, bool>> lookUp(std::string_view code) {
  if (std::find(derivedCodes.begin(), derivedCodes.end(), code) != derivedCodes.end()) {
    return std::pair{"uninstall.error." + std::string(code.substr(derivedPrefix.size())), true};
  }
  for (const Row& row : rows) {
    if (row.code == code) {
      return std::pair{std::string(row.key), row.keepsPath};
    }
  }
  return std::nullopt;
}

// The code and, after the first ":" or "：", the rest.
std::pair<std::string_view, std::optional<std::string_view>> split(std::string_view failure) {
  // This colon takes three bytes in UTF-8, so the rest starts after its full size and not one byte
  // on.
  constexpr std::string_view fullWidthColon = "：";
  const std::size_t ascii = failure.find(':');
  const std::size_t wide = failure.find(fullWidthColon);
  if (ascii == std::string_view::npos && wide == std::string_view::npos) {
    // No colon gives no rest at all, unlike a trailing colon, which gives an empty one.
    return {failure, std::nullopt};
  }
  // The earlier colon separates; a later one belongs to the rest. In "cli_agent_stop_failed:/a：b"
  // the ASCII colon is at 21 and the wide one at 24, so the rest is "/a：b".
  if (wide == std::string_view::npos || (ascii != std::string_view::npos && ascii < wide)) {
    return {failure.substr(0, ascii), failure.substr(ascii + 1)};
  }
  return {failure.substr(0, wide), failure.substr(wide + fullWidthColon.size())};
}

// For "uninstall_locked:/opt/x" the key is "uninstall.error.locked" and the path "/opt/x"; the
// reveal path is set only if that item exists now. For "command_locked:/opt/x" the message stands
// alone.
Entry entry(std::int64_t id, std::string_view failure) {
  const auto [code, rest] = split(failure);
  Entry built{.id = id, .messageKey = std::string(unknownKey)};
  const auto row = lookUp(code);
  if (!row) {
    return built;
  }
  built.messageKey = row->first;
  if (row->second && rest) {
    // A rest that is no valid path costs only the path; the message found for the code stays.
    built.path = validAbsolutePath(*rest);
    if (built.path) {
      built.revealPath = existingPath(*built.path);
    }
  }
  return built;
}

}  // namespace

std::vector<Entry> entries(const std::vector<std::string>& failures) {
  std::vector<Entry> built;
  built.reserve(failures.size());
  for (std::size_t index = 0; index < failures.size(); ++index) {
    // The position serves as the identifier, so two identical failures remain separate entries.
    built.push_back(entry(static_cast<std::int64_t>(index), failures[index]));
  }
  return built;
}

// Accepts a path with exactly one leading slash and returns it unchanged. Relative paths, the
// empty string and a leading "//" are refused.
std::optional<std::string> validAbsolutePath(std::string_view path) {
  if (!path.starts_with('/') || path.starts_with("//")) {
    return std::nullopt;
  }
  const std::optional<std::u32string> scalars = Text::scalars(path);
  // Control and format characters could break up or disguise the path when it is displayed, so one
  // of them is enough to refuse it. So is text that cannot be turned into scalars.
  if (!scalars || std::any_of(scalars->begin(), scalars->end(), Text::isControlOrFormatCharacter)) {
    return std::nullopt;
  }
  return std::string(path);
}

std::optional<std::string> existingPath(std::string_view path) {
  std::optional<std::string> valid = validAbsolutePath(path);
  struct stat status {};
  // `lstat` does not follow a final link, so a link whose target is gone still counts as existing.
  // Any failure of the call, a denied permission included, reads as not existing. The validity
  // check comes first because `valid` is dereferenced right after it.
  if (!valid || ::lstat(valid->c_str(), &status) != 0) {
    return std::nullopt;
  }
  return valid;
}

std::vector<std::string> messageKeys() {
  // The set merges keys that several codes share and puts the result in sorted order.
  std::set<std::string> keys = {std::string(unknownKey)};
  for (const std::string_view code : derivedCodes) {
    // Dereferenced without a check because a code taken from `derivedCodes` is always found by
    // `lookUp`.
    keys.insert(lookUp(code)->first);
  }
  for (const Row& row : rows) {
    keys.emplace(row.key);
  }
  return {keys.begin(), keys.end()};
}

QList<UninstallErrorValue> values(const std::vector<Entry>& entries) {
  QList<UninstallErrorValue> list;
  for (const Entry& entry : entries) {
    // The message is localized at this moment, so the list has to be built again after a language
    // change. A missing path becomes an empty string, as the value has no optional fields here.
    list.append({.id = entry.id,
                 .message = QString::fromStdString(L10n::string(entry.messageKey)),
                 .path = QString::fromStdString(entry.path.value_or("")),
                 .revealPath = QString::fromStdString(entry.revealPath.value_or(""))});
  }
  return list;
}

}  // namespace corvane::UninstallErrorText
