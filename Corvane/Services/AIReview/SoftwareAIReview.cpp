// The review's exchange with the model, the preview actions it may propose, and the chat's
// software module.
#include "Services/AIReview/SoftwareAIReview.hpp"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/SystemLog.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AISettingsStore.hpp"
#include "Services/AI/TovikActionParser.hpp"
#include "Services/AIReview/CleanupAIScan.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane::SoftwareAIReview {
namespace {

constexpr std::string_view logCategory = "SoftwareAIScan";

// Model text as a log argument: control characters written as escapes, so a reply cannot forge
// log lines.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char character : text) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative and count as
    // control characters. As unsigned they reach the last branch, which leaves UTF-8 text intact.
    const auto byte = static_cast<unsigned char>(character);
    if (character == '\n') {
      out += "\\n";
    } else if (character == '\r') {
      out += "\\r";
    } else if (character == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      // Room for a backslash, an x, two hex digits and the terminating zero: byte 0x1b is written
      // as \x1b.
      std::array<char, 5> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02x", byte);
      out += hex.data();
    } else {
      out += character;
    }
  }
  return out;
}

// An absent value is logged as nil, which keeps it apart from a present but empty one.
std::string orNil(const std::optional<std::string>& value) {
  return value ? escaped(*value) : std::string("nil");
}

// Prefers physical volumes but falls back to the full list when the filter leaves none, so disk
// tightness and the free-space label are still judged on something. Without a volumes function the
// list is empty.
std::vector<DiskVolume> reviewedVolumes(const Environment& environment) {
  std::vector<DiskVolume> volumes =
      environment.volumes ? environment.volumes() : std::vector<DiskVolume>{};
  std::vector<DiskVolume> physical = DiskVolumes::physical(volumes);
  return physical.empty() ? volumes : physical;
}

// Turns the model's proposals into previews of applications that are really installed. Proposals
// of another kind are skipped silently; an uninstall that does not resolve to exactly one
// application is dropped with a log entry. Order is kept, and the count is not limited here:
// runForChat does that.
std::vector<SoftwareAIPreviewAction> previewActions(const SoftwareService& service,
                                                    const std::vector<TovikAction>& proposed) {
  std::vector<SoftwareAIPreviewAction> previews;
  for (const TovikAction& action : proposed) {
    if (action.kind != TovikAction::Kind::uninstall) {
      continue;
    }
    // The name is the trimmed application name, else the trimmed title, else absent. It is only
    // one of three hints for the resolver, next to the path and the bundle ID.
    std::optional<std::string> name;
    if (std::string appName = Text::trimmingWhitespaceAndNewlines(action.appName.value_or(""));
        !appName.empty()) {
      name = std::move(appName);
    } else if (std::string title = Text::trimmingWhitespaceAndNewlines(action.title);
               !title.empty()) {
      name = std::move(title);
    }
    const AppOwnership::DeepLinkResolution resolved =
        AppOwnership::resolveDeepLink(action.appPath, action.bundleID, name, service.apps());
    // An ambiguous match is refused like a missing one, since picking one of several candidates
    // could offer the wrong application for removal.
    if (resolved.kind() != AppOwnership::DeepLinkResolution::Kind::exact) {
      SystemLog::write(SystemLog::Level::info, logCategory,
                       "drop uninstall action: no unique resolve path=" + orNil(action.appPath) +
                           " bid=" + orNil(action.bundleID) + " name=" + orNil(name));
      continue;
    }
    const InstalledApp& app = resolved.apps().front();
    // Path and bundle ID are taken from the resolved inventory entry, not from the reply, so a
    // made-up path cannot reach the preview. Only the title and the reason are the model's words.
    previews.push_back(
        {.title = action.title.empty() ? L10n::string("software.preview_uninstall") : action.title,
         .path = app.path,
         .bundleID = app.bundleIdentifier,
         .reason = action.detail});
  }
  return previews;
}

}  // namespace

// The functions look up the shared objects when they are called, not when the environment is
// built, so a copy held through a long refresh still reads current settings and the latest disk
// snapshot.
Environment Environment::application() {
  return {.mainQueue = &MainQueue::shared(),
          .aiConfigured = [] { return CleanupAIScan::isConfigured(); },
          .loadSettings = [] { return AISettingsStore::shared().load(); },
          .chat =
              [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                 CancellationToken token) {
                AIClient::chat(std::move(request), std::move(completion), std::move(token));
              },
          .volumes = [] { return MonitorService::shared().snapshot().disks; }};
}

std::string freeSpaceLabel(const std::vector<DiskVolume>& volumes) {
  std::optional<DiskVolume> volume = DiskVolumes::primary(volumes);
  if (!volume && !volumes.empty()) {
    volume = volumes.front();
  }
  // Only whole byte counts that a signed 64-bit integer holds.
  constexpr double limit = 9223372036854775808.0;
  // The limit is 2^63, which a double holds exactly. It is excluded above because the largest
  // signed 64-bit value is one less, while -2^63 itself fits. Converting a value outside this
  // range, or one that is not finite, would be undefined behaviour.
  if (!volume || !std::isfinite(volume->free) || volume->free < -limit || volume->free >= limit) {
    return "—";
  }
  // The cast drops a fraction: 1500.9 free bytes are formatted as 1500.
  return Format::bytes(static_cast<double>(static_cast<std::int64_t>(volume->free)));
}

void runInventory(SoftwareService& service, bool force, Environment environment) {
  // Sampled before the refresh starts, so switching the assistant on meanwhile does not start a
  // review. Switching it off does prevent one, because enrichIfNeeded asks again.
  const bool useAI = environment.aiConfigured && environment.aiConfigured();
  service.refresh(force, [&service, useAI, environment] {
    // The review is queued and not run inside the refresh callback, so it begins on the main queue
    // as a separate step. `service` is held by reference through both steps and has to outlive
    // them.
    environment.mainQueue->post(
        [&service, useAI, environment] { enrichIfNeeded(service, useAI, {}, environment); });
  });
}

// Decides whether a review is due, gathers the prompt's facts on the main thread, sends one
// request and stores the outcome from the main queue. An environment that reports the assistant as
// configured must also supply the queue, the settings loader and the chat function, which are used
// here without a check.
void enrichIfNeeded(SoftwareService& service, bool useAI, std::function<void()> completion,
                    Environment environment) {
  // The closures below are copied as they pass through function objects and the queue; sharing the
  // callback lets all copies refer to the same one.
  const auto done = std::make_shared<std::function<void()>>(std::move(completion));
  const auto finish = [done] {
    if (*done) {
      (*done)();
    }
  };
  if (!useAI || !environment.aiConfigured || !environment.aiConfigured()) {
    finish();
    return;
  }
  // Both conditions are needed: a narrative about an inventory that is no longer fresh is written
  // again, and a fresh inventory without text still gets its review.
  if (!Text::trimmingWhitespaceAndNewlines(service.aiNarrative().value_or("")).empty() &&
      service.hasFreshInventory()) {
    finish();
    return;
  }
  // Placed after the early returns, so enrichment is opened only when a request follows. Both
  // branches of the answer close it with finishAIEnrichment; a new exit between here and the
  // request would leave it open.
  service.beginAIEnrichment("");
  const std::vector<DiskVolume> volumes = reviewedVolumes(environment);
  const bool diskTight = HealthThresholds::isSystemDiskTight(volumes);
  // Whether at least one application has a size above zero. With no sizes there is no ground for
  // proposing what to remove, and the answer discards the suggestions.
  const bool sized = std::ranges::any_of(
      service.apps(), [](const InstalledApp& app) { return app.totalBytes() > 0; });
  const std::string context = service.contextTextForAI(diskTight, freeSpaceLabel(volumes));
  const AISettings settings = environment.loadSettings();
  const AppLanguage language = currentAppLanguage();

  AIMessage message;
  message.role = AIMessage::Role::user;
  message.content = userText(language, diskTight, context);
  message.date = SystemClock().now();
  AIClient::ChatRequest request{.messages = {std::move(message)},
                                .settings = settings,
                                .intensity = AIIntensity::standard,
                                .systemExtra = systemText(language),
                                .rollingSummary = std::nullopt};
  // Handles the answer on the main queue. Tightness and sizes are the values captured with the
  // request, so the reply is judged by the same facts the prompt was built from, even if the disk
  // has changed since.
  const auto answered = [&service, diskTight, sized, finish](const AIClient::ChatResult& result) {
    if (!result) {
      service.finishAIEnrichment(ruleFallback(service, diskTight), std::nullopt, {});
      SystemLog::write(
          SystemLog::Level::info, logCategory,
          "AI failed, used rule fallback: " + escaped(result.error().errorDescription()));
      finish();
      return;
    }
    const AIMessage& reply = *result;
    const TovikActionParser::Parsed parsed = TovikActionParser::parse(reply.content);
    // The text is sought in steps: the prose left after the action block is parsed out, then the
    // prose of the raw reply, and last the payload's summary. A reply consisting only of an action
    // block can thus still yield a narrative.
    std::string prose = TovikActionParser::userVisibleProse(parsed.displayText);
    if (prose.empty()) {
      prose =
          TovikActionParser::userVisibleProse(TovikActionParser::userVisibleProse(reply.content));
    }
    std::string text = prose;
    if (prose.empty() && parsed.payload && !parsed.payload->summary.empty()) {
      text = parsed.payload->summary;
    }
    // Cleaning comes before judging, as a reply may look long enough only because of placeholders
    // that are then removed.
    std::string narrative = sanitize(text);
    if (isUseless(narrative)) {
      narrative.clear();
    }
    // Actions already attached to the reply win; those parsed from its text are used only when
    // there are none, so the two sets are not mixed.
    std::vector<TovikAction> proposed = reply.actions;
    if (proposed.empty() && parsed.payload) {
      proposed = parsed.payload->actions;
    }
    // The prompt merely asks the model to hold back when space is ample; this condition enforces
    // it by dropping whatever it proposed.
    std::vector<SoftwareAIPreviewAction> previews = diskTight && sized
                                                        ? previewActions(service, proposed)
                                                        : std::vector<SoftwareAIPreviewAction>{};
    service.finishAIEnrichment(narrative.empty() ? ruleFallback(service, diskTight) : narrative,
                               std::nullopt, std::move(previews));
    finish();
  };
  // The completion may arrive on another thread, so it only moves the result onto the main queue,
  // and the service is touched there alone.
  environment.chat(
      std::move(request),
      [queue = environment.mainQueue, answered](AIClient::ChatResult result) {
        queue->post([answered, result = std::move(result)] { answered(result); });
      },
      CancellationToken());
}

void runForChat(SoftwareService* service, bool useAI,
                std::function<void(ModuleChatResult)> completion, Environment environment) {
  SoftwareService& software = service != nullptr ? *service : SoftwareService::shared();
  const bool assisted = useAI && environment.aiConfigured && environment.aiConfigured();
  // A refresh is forced only for a stale inventory. When the assistant is not to be used,
  // enrichIfNeeded calls back at once, so the chat gets its answer by the same path.
  software.refresh(!software.hasFreshInventory(), [&software, assisted,
                                                   completion = std::move(completion),
                                                   environment]() mutable {
    enrichIfNeeded(
        software, assisted,
        [&software, completion] {
          std::vector<TovikAction> actions;
          // Read from the service after the review step, so when no new review was needed the
          // previews it already holds are offered.
          const auto& previews = software.aiPreviewActions();
          for (std::size_t index = 0; index < std::min<std::size_t>(4, previews.size()); ++index) {
            const SoftwareAIPreviewAction& preview = previews[index];
            TovikAction action;
            action.id = UUID().uuidString();
            action.kind = TovikAction::Kind::uninstall;
            action.title =
                preview.title.empty() ? L10n::string("software.chat.preview_title") : preview.title;
            action.detail = preview.reason.empty() ? L10n::string("software.chat.preview_detail")
                                                   : preview.reason;
            // A preview stores no display name, so it is found by path in the current inventory;
            // without a match the name stays unset.
            for (const InstalledApp& app : software.apps()) {
              if (app.path == preview.path) {
                action.appName = app.name;
                break;
              }
            }
            action.bundleID = preview.bundleID;
            action.appPath = preview.path;
            actions.push_back(std::move(action));
          }
          TovikAction open;
          // Appended last and without condition, so the answer has at least this button even when
          // there are no previews.
          open.id = UUID().uuidString();
          open.kind = TovikAction::Kind::openSoftware;
          open.title = L10n::string("software.chat.open_title");
          open.detail = L10n::string("software.chat.open_detail");
          actions.push_back(std::move(open));
          completion({.summary = chatSummary(software),
                      .actions = std::move(actions),
                      .errorHint = std::nullopt,
                      .wasBusy = false});
        },
        environment);
  });
}

}  // namespace corvane::SoftwareAIReview
