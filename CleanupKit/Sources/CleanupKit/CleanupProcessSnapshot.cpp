/*
 * Answers whether an AI tool or a browser is in use, from process listings taken at most once and
 * then kept for the life of the snapshot. Each question first looks in its memo, then at the
 * running applications, and only then at a process listing: command lines for AI tools, executable
 * paths for browsers. A match gives `inUse`, a listing that could not be had gives `unknown`, and
 * `idle` needs a usable listing without a match. One lock guards the memos and the cached
 * listings.
 */
#include <CleanupKit/AIToolCleanupGuard.hpp>
#include <CleanupKit/CleanupProcessSnapshot.hpp>

namespace corvane {
namespace {

// The length of the line break starting at `text[index]`, 0 when there is none: line feed,
// vertical tab, form feed, carriage return, next line, line separator, paragraph separator.
std::size_t lineBreakLength(std::string_view text, std::size_t index) {
  // The range covers the four one-byte breaks. The other three are matched by their UTF-8 bytes:
  // two for U+0085, three for U+2028 and U+2029.
  const auto byte = static_cast<unsigned char>(text[index]);
  if (byte >= 0x0A && byte <= 0x0D) {
    return 1;
  }
  const std::string_view rest = text.substr(index);
  if (rest.starts_with("\xC2\x85")) {
    return 2;
  }
  if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9")) {
    return 3;
  }
  return 0;
}

// Splits at each break and drops empty pieces, so CR LF needs no special case: in "a\r\nb" the CR
// ends "a", the LF then finds `index` equal to `start` and adds nothing, and "b" is added after
// the loop.
std::vector<std::string> nonEmptyLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t index = 0;
  while (index < text.size()) {
    if (const std::size_t length = lineBreakLength(text, index); length > 0) {
      if (index > start) {
        lines.emplace_back(text.substr(start, index - start));
      }
      index += length;
      start = index;
    } else {
      ++index;
    }
  }
  if (text.size() > start) {
    lines.emplace_back(text.substr(start));
  }
  return lines;
}

std::string trimmingSpacesAndTabs(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  const std::size_t last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// A listing counts only when it ran to a clean end and said something, and nothing on stderr.
bool isUsable(const std::optional<ProcessRunResult>& result) {
  // A cut-off or failed listing might lack the very process looked for, and reading it as complete
  // would turn `unknown` into `idle`.
  return result && !result->timedOut && !result->wasCancelled && !result->outputLimitExceeded &&
         result->exitCode == 0 && result->terminationSignal == 0 && !result->stdout.empty() &&
         result->stderr.empty();
}

}  // namespace

CleanupProcessSnapshot::CleanupProcessSnapshot(Sources sources) : sources_(std::move(sources)) {}

// The lock is held just for the memo lookup and the final store, because the listing methods
// called in between take it themselves. Two threads may therefore work out the same answer at
// once.
AIToolCleanupActivity CleanupProcessSnapshot::aiToolActivity(AITool tool) {
  {
    const std::lock_guard guard(lock_);
    if (const auto memo = aiActivityMemo_.find(tool); memo != aiActivityMemo_.end()) {
      return memo->second;
    }
  }
  const auto remember = [&](AIToolCleanupActivity answer) {
    const std::lock_guard guard(lock_);
    // `emplace` keeps an entry that is already there, so when two threads race, both return the
    // answer stored first.
    return aiActivityMemo_.emplace(tool, answer).first->second;
  };
  for (const BrowserProcessIdentity& application : runningApplications()) {
    if (AIToolCleanupGuard::matches(tool, application.bundleIdentifier,
                                    application.executablePath.value_or(""))) {
      return remember(AIToolCleanupActivity::inUse);
    }
  }
  // Reached only when no running application matched, so a match there spares the run of `ps`.
  const Lines lines = commandLines();
  if (!lines) {
    return remember(AIToolCleanupActivity::unknown);
  }
  for (const std::string& line : *lines) {
    if (AIToolCleanupGuard::matches(tool, std::nullopt, line)) {
      return remember(AIToolCleanupActivity::inUse);
    }
  }
  return remember(AIToolCleanupActivity::idle);
}

BrowserCleanupActivity CleanupProcessSnapshot::browserActivity(BrowserBrand brand) {
  {
    const std::lock_guard guard(lock_);
    if (const auto memo = browserActivityMemo_.find(brand); memo != browserActivityMemo_.end()) {
      return memo->second;
    }
  }
  const auto remember = [&](BrowserCleanupActivity answer) {
    const std::lock_guard guard(lock_);
    return browserActivityMemo_.emplace(brand, answer).first->second;
  };
  for (const BrowserProcessIdentity& application : runningApplications()) {
    if (BrowserProcessRecognition::isBrowserProcess(application, brand)) {
      return remember(BrowserCleanupActivity::inUse);
    }
  }
  const Lines lines = executableLines();
  if (!lines) {
    return remember(BrowserCleanupActivity::unknown);
  }
  for (const std::string& line : *lines) {
    // A listing line carries no bundle identifier, so the browser is recognised by the path alone.
    if (BrowserProcessRecognition::isBrowserProcess(
            BrowserProcessIdentity{std::nullopt, trimmingSpacesAndTabs(line)}, brand)) {
      return remember(BrowserCleanupActivity::inUse);
    }
  }
  return remember(BrowserCleanupActivity::idle);
}

const std::vector<BrowserProcessIdentity>& CleanupProcessSnapshot::runningApplications() {
  // The source is called with the lock held, so it runs once even when several threads ask
  // together. A missing source counts as an empty list, which leaves the decision to the process
  // listing.
  const std::lock_guard guard(lock_);
  if (!cachedApps_) {
    cachedApps_ = sources_.runningApplications ? sources_.runningApplications()
                                               : std::vector<BrowserProcessIdentity>();
  }
  // Never changed once set, so the list may be read after the lock is released.
  return *cachedApps_;
}

CleanupProcessSnapshot::Lines CleanupProcessSnapshot::commandLines() {
  {
    const std::lock_guard guard(lock_);
    // A separate flag is needed because an empty optional is itself a result: a failed listing is
    // remembered and not tried again.
    if (didCaptureCommandLines_) {
      return cachedCommandLines_;
    }
  }
  // Runs without the lock, so a slow `ps` does not block other callers. Threads that arrive
  // together may each start one; the first to store its result wins and the others return that
  // one.
  const std::optional<ProcessRunResult> result =
      sources_.runPS ? sources_.runPS({sources_.psPath, "-axo", "command=", "-ww"}) : std::nullopt;
  Lines value;
  if (isUsable(result)) {
    value = nonEmptyLines(result->stdoutString());
  }
  const std::lock_guard guard(lock_);
  if (!didCaptureCommandLines_) {
    didCaptureCommandLines_ = true;
    cachedCommandLines_ = std::move(value);
  }
  return cachedCommandLines_;
}

CleanupProcessSnapshot::Lines CleanupProcessSnapshot::executableLines() {
  {
    const std::lock_guard guard(lock_);
    if (didCaptureExecutableLines_) {
      return cachedExecutableLines_;
    }
  }
  Lines value = sources_.executablePaths ? sources_.executablePaths() : std::nullopt;
  if (value) {
    // Each path is one line of the listing; a listing without any counts as unusable.
    std::erase_if(*value, [](const std::string& path) { return path.empty(); });
    // An empty list would make the caller find no match and answer `idle`; without a value it
    // answers `unknown`.
    if (value->empty()) {
      value.reset();
    }
  }
  const std::lock_guard guard(lock_);
  if (!didCaptureExecutableLines_) {
    didCaptureExecutableLines_ = true;
    cachedExecutableLines_ = std::move(value);
  }
  return cachedExecutableLines_;
}

}  // namespace corvane
