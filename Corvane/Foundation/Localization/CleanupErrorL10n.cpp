/*
 * Translates the cleanup engine's error text by recognising its fixed phrases, since the error
 * arrives as a plain string. localize() first tries the forms that concern the whole message, then
 * cuts the text at successive ": " separators and asks reasonText() whether the remainder is a
 * known reason. The part before the cut is kept as the item's label. Text that matches nothing is
 * returned unchanged, so a phrase reworded in the engine without its counterpart here shows up
 * untranslated.
 */
#include "Foundation/Localization/CleanupErrorL10n.hpp"

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <CleanupKit/Execution/TrashExecutor.hpp>
#include <CleanupKit/Execution/TrashExecutorRemoval.hpp>
#include <CleanupKit/Guards/BrowserCleanupGuard.hpp>
#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/CleanableItemL10n.hpp"

namespace corvane::CleanupErrorL10n {
namespace {

using TrashError = TrashExecutor::TrashError;
using Refusal = BrowserCleanupGuard::Refusal;

// The name is kept as text because it ends the key of the translated message, as in
// "cleanup.error.posix.EACCES". An entry added to the table therefore needs such a key in the
// string tables.
struct ErrorName {
  int number;
  std::string_view name;
};

const std::vector<ErrorName>& errorNames() {
  static const std::vector<ErrorName> names = {
      {EACCES, "EACCES"},
      {EPERM, "EPERM"},
      {ENOENT, "ENOENT"},
      {EBUSY, "EBUSY"},
      {EXDEV, "EXDEV"},
      {EROFS, "EROFS"},
      {ENOSPC, "ENOSPC"},
      {ENOTEMPTY, "ENOTEMPTY"},
      {EEXIST, "EEXIST"},
      {ELOOP, "ELOOP"},
      {ENAMETOOLONG, "ENAMETOOLONG"},
      {EIO, "EIO"},
  };
  return names;
}

// "<name>: <phrase><path>", the form of the refusals that name the item before the path.
std::optional<std::pair<std::string, std::string>> namedRefusal(std::string_view error,
                                                                std::string_view phrase) {
  // Cuts at the first occurrence; the 2 skips the ": ". With the phrase "gone", "a.txt:
  // gone/tmp/a.txt" is found at 5, so the path starts at 5 + 2 + 4 = 11 and the result is "a.txt"
  // and "/tmp/a.txt".
  const std::size_t at = error.find(std::string(": ") + std::string(phrase));
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  return std::pair{std::string(error.substr(0, at)),
                   std::string(error.substr(at + 2 + phrase.size()))};
}

// The reason after "<name> · <path>: ", in the interface language, or nothing when it is of no
// known form.
std::optional<std::string> reasonText(std::string_view reason, Localizer& localizer) {
  if (reason == TrashExecutor::permissionDeniedCode) {
    return localizer.string(textKey("cleanup.reason.permissionDenied"));
  }
  if (reason.starts_with(TrashExecutor::aiCleanupPrefix)) {
    return localizer.string(aiToolsReasonKey(reason.substr(TrashExecutor::aiCleanupPrefix.size())));
  }
  // A prefix test, so further text after the phrase does not prevent the match; that text is not
  // shown.
  if (reason.starts_with(TrashError::changed)) {
    return localizer.string(textKey("cleanup.error.changed"));
  }
  for (const auto& [phrase, key] :
       {std::pair{TrashExecutor::mountPointRefusal, textKey("cleanup.error.mount_point")},
        std::pair{TrashExecutor::unsafeTrashRefusal, textKey("cleanup.error.trash_unsafe")},
        std::pair{TrashExecutorRemoval::tooDeepError, textKey("cleanup.error.trash_item_too_deep")},
        std::pair{Refusal::scriptCache, textKey("cleanup.error.browser_script_cache")},
        std::pair{Refusal::openFiles, textKey("cleanup.error.browser_open_files")},
        std::pair{Refusal::openFilesUnknown, textKey("cleanup.error.browser_open_unknown")},
        std::pair{LiveOccupancy::temporaryEntryHeld, textKey("cleanup.error.temporary_held")},
        std::pair{LiveOccupancy::temporaryEntryUnknown, textKey("cleanup.error.temporary_unknown")},
        std::pair{LiveOccupancy::applicationRunning, textKey("cleanup.error.application_running")},
        std::pair{LiveOccupancy::applicationUnknown,
                  textKey("cleanup.error.application_unknown")}}) {
    // The whole reason must match. During the search in localize(), a remainder that still holds
    // part of a path is thus passed over.
    if (reason == phrase) {
      return localizer.string(key);
    }
  }
  // These refusals depend on the brand, so they cannot stand in the table above: the text is built
  // for each brand and compared whole.
  for (const BrowserBrand brand : allCases<BrowserBrand>()) {
    const std::string name(displayName(brand));
    if (reason == Refusal::running(brand)) {
      return localizer.format(textKey("cleanup.error.browser_running"), {name});
    }
    if (reason == Refusal::runningUnknown(brand)) {
      return localizer.format(textKey("cleanup.error.browser_unknown"), {name});
    }
  }
  // A system error: "<operation>: <the system's text>".
  for (const ErrorName& known : errorNames()) {
    // Matching the end leaves the failed operation out of account: "rename: Permission denied" is
    // still EACCES. Calling strerror again, rather than listing English texts, also matches
    // messages that the system produced in the process's own locale.
    if (reason.ends_with(std::strerror(known.number))) {
      const std::string key = "cleanup.error.posix." + std::string(known.name);
      return localizer.string(key);
    }
  }
  // Tells localize() to try the next separator.
  return std::nullopt;
}

}  // namespace

// Derived from errorNames(), so the two lists cannot drift apart. The views point at string
// literals and stay valid.
const std::vector<std::string_view>& knownErrorNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const ErrorName& known : errorNames()) {
      list.push_back(known.name);
    }
    return list;
  }();
  return names;
}

std::string localize(std::string_view error, Localizer& localizer) {
  if (error == TrashExecutor::busyError) {
    return localizer.string(textKey("cleanup.error.busy"));
  }
  if (error.starts_with(TrashError::rejectedByGate)) {
    return localizer.format(textKey("cleanup.error.rejected"),
                            {std::string(error.substr(TrashError::rejectedByGate.size()))});
  }
  // These must be tried before the general split below, because they contain ": " as well and
  // carry the path after the phrase, not before it. The first phrase found decides the message.
  for (const auto& [phrase, key] :
       {std::pair{TrashExecutor::cancelledRefusal, textKey("cleanup.error.cancelled")},
        std::pair{TrashExecutor::orphanRefusal, textKey("cleanup.error.orphan_unproven")},
        std::pair{TrashError::missing, textKey("cleanup.error.missing")},
        std::pair{TrashError::blocked, textKey("cleanup.error.blocked")}}) {
    if (const auto named = namedRefusal(error, phrase)) {
      return localizer.format(key, {named->first, named->second});
    }
  }
  // "<name> · <path>: <reason>", where a system error's reason carries the failed operation
  // before the system's text.
  for (std::size_t at = error.find(": "); at != std::string_view::npos;
       at = error.find(": ", at + 2)) {
    // The leftmost cut with a known remainder wins. In "a · /tmp/a: rename: Permission denied" the
    // cut after the path already succeeds, so the label is "a · /tmp/a" and the operation is
    // dropped.
    if (const std::optional<std::string> reason = reasonText(error.substr(at + 2), localizer)) {
      return localizer.format(textKey("cleanup.error.item"),
                              {std::string(error.substr(0, at)), *reason});
    }
  }
  // An unknown error is still shown, in the engine's own words.
  return std::string(error);
}

}  // namespace corvane::CleanupErrorL10n
