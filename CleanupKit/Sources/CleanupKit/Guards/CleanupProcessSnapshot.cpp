#include <algorithm>
#include <system_error>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

// The length of the line break starting at `text[index]`, 0 when there is none: line feed,
// vertical tab, form feed, carriage return, next line, line separator, paragraph separator.
std::size_t lineBreakLength(std::string_view text, std::size_t index) {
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

// A listing counts only when it ran to a clean end and said something, and nothing on stderr.
bool isUsable(const std::optional<ProcessRunResult>& result) {
  return result && !result->timedOut && !result->wasCancelled && !result->outputLimitExceeded &&
         result->exitCode == 0 && result->terminationSignal == 0 && !result->stdout.empty() &&
         result->stderr.empty();
}

// The steps the tool and the browser questions share: a remembered answer stands; else a
// matching running application means in use; else an unusable listing means unknown, and a
// matching line in use. The answer is remembered; when two threads raced, the first one stored
// is returned to both.
template <typename Key, typename Activity>
Activity rememberedAnswer(std::mutex& lock, std::map<Key, Activity>& memo, Key key,
                          const std::function<bool()>& anyApplicationMatches,
                          const std::function<std::optional<std::vector<std::string>>()>& listing,
                          const std::function<bool(const std::string&)>& lineMatches) {
  {
    const std::lock_guard guard(lock);
    if (const auto remembered = memo.find(key); remembered != memo.end()) {
      return remembered->second;
    }
  }
  Activity answer = Activity::idle;
  if (anyApplicationMatches()) {
    answer = Activity::inUse;
  } else if (const std::optional<std::vector<std::string>> lines = listing(); !lines) {
    answer = Activity::unknown;
  } else if (std::any_of(lines->begin(), lines->end(), lineMatches)) {
    answer = Activity::inUse;
  }
  const std::lock_guard guard(lock);
  return memo.emplace(key, answer).first->second;
}

}  // namespace

CleanupProcessSnapshot::CleanupProcessSnapshot(Sources sources) : sources_(std::move(sources)) {}

CleanupProcessSnapshot::~CleanupProcessSnapshot() {
  if (earlyCommandLines_.valid()) {
    earlyCommandLines_.wait();
  }
}

void CleanupProcessSnapshot::startCommandLineListing() {
  const std::lock_guard guard(lock_);
  if (didCaptureCommandLines_ || earlyCommandLines_.valid()) {
    return;
  }
  try {
    earlyCommandLines_ =
        std::async(std::launch::async, [this] { return runCommandLineListing(); }).share();
  } catch (const std::system_error&) {
    // Without a thread the first question lists, as it would have.
  }
}

AIToolCleanupActivity CleanupProcessSnapshot::aiToolActivity(AITool tool) {
  return rememberedAnswer(
      lock_, aiActivityMemo_, tool,
      [&] {
        const std::vector<BrowserProcessIdentity>& applications = runningApplications();
        return std::any_of(applications.begin(), applications.end(), [&](const auto& application) {
          return AIToolCleanupGuard::matches(tool, application.bundleIdentifier,
                                             application.executablePath.value_or(""));
        });
      },
      [&] { return commandLines(); },
      [&](const std::string& line) {
        return AIToolCleanupGuard::matches(tool, std::nullopt, line);
      });
}

BrowserCleanupActivity CleanupProcessSnapshot::browserActivity(BrowserBrand brand) {
  return rememberedAnswer(
      lock_, browserActivityMemo_, brand,
      [&] {
        const std::vector<BrowserProcessIdentity>& applications = runningApplications();
        return std::any_of(applications.begin(), applications.end(), [&](const auto& application) {
          return BrowserProcessRecognition::isBrowserProcess(application, brand);
        });
      },
      [&] { return executableLines(); },
      [&](const std::string& line) {
        return BrowserProcessRecognition::isBrowserProcess(
            BrowserProcessIdentity{std::nullopt, std::string(KernelText::trimmed(line))}, brand);
      });
}

std::optional<bool> CleanupProcessSnapshot::sandboxedApplicationRuns(const SandboxedApp& app) {
  const std::lock_guard guard(lock_);
  if (!didCaptureSandboxedApplications_) {
    didCaptureSandboxedApplications_ = true;
    // Read under the lock: the reading is short and asked for by one step at a time.
    cachedSandboxedApplications_ =
        sources_.sandboxedApplications ? sources_.sandboxedApplications() : std::nullopt;
  }
  if (!cachedSandboxedApplications_) {
    return std::nullopt;
  }
  return cachedSandboxedApplications_->contains(app);
}

const std::vector<BrowserProcessIdentity>& CleanupProcessSnapshot::runningApplications() {
  const std::lock_guard guard(lock_);
  if (!cachedApps_) {
    cachedApps_ = sources_.runningApplications ? sources_.runningApplications()
                                               : std::vector<BrowserProcessIdentity>();
  }
  // Never changed once set, so the list may be read after the lock is released.
  return *cachedApps_;
}

CleanupProcessSnapshot::Lines CleanupProcessSnapshot::commandLines() {
  std::shared_future<Lines> early;
  {
    const std::lock_guard guard(lock_);
    if (didCaptureCommandLines_) {
      return cachedCommandLines_;
    }
    early = earlyCommandLines_;
  }
  Lines value = early.valid() ? early.get() : runCommandLineListing();
  const std::lock_guard guard(lock_);
  if (!didCaptureCommandLines_) {
    didCaptureCommandLines_ = true;
    cachedCommandLines_ = std::move(value);
  }
  return cachedCommandLines_;
}

CleanupProcessSnapshot::Lines CleanupProcessSnapshot::runCommandLineListing() const {
  const std::optional<ProcessRunResult> result =
      sources_.runPS ? sources_.runPS({sources_.psPath, "-axo", "command=", "-ww"}) : std::nullopt;
  if (!isUsable(result)) {
    return std::nullopt;
  }
  return nonEmptyLines(result->stdoutString());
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
