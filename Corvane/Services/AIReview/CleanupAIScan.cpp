// The review's exchanges with the model: the prompts in the interface language, the first request
// and its one shorter retry, the cleaning of a reply, and the chat's cleanup module over them.
#include "Services/AIReview/CleanupAIScan.hpp"

#include <memory>
#include <utility>

#include <PlatformKit/Text.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AISettingsStore.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane::CleanupAIScan {
namespace {

// Limits for the table in the retry, in characters and not bytes; the first request sends the
// table whole. A table of 6000 characters is cut to 4500 for a local model and goes out uncut to a
// cloud one.
constexpr std::size_t localRetryCharacters = 4500;
constexpr std::size_t cloudRetryCharacters = 8000;

// Any language other than English gets the Chinese rule. The rule goes into the system text and
// into the user text of both requests, because the prompts themselves mix the two languages.
std::string languageRule(AppLanguage language) {
  if (language == AppLanguage::english) {
    return "【Language · REQUIRED — override any Chinese in this prompt】\nAll user-visible text "
           "MUST be natural English only (body, summary, title, detail, button labels, status "
           "lines). Do NOT reply in Chinese. Do NOT mix Chinese characters into the body. Keep "
           "JSON keys (type, summary, actions, title, detail, …) as specified; values in English.";
  }
  return "【语言 · 强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。"
         "禁止英文整段回复。";
}

std::string systemText(const std::string& rule) {
  return "You are Corvane Cleanup advisor (not an auto-cleaner).\nThe app already scanned; you "
         "only analyze the table and advise what the user may tick.\nRules: speak only from the "
         "table; use path= fields to distinguish same titles; never invent paths/sizes;\nnever "
         "delete/move; never claim cleanup is done; never tick for the user.\nIf unsure whether "
         "an item is personal media/project vs regenerable cache, say so and tell user to open "
         "the path in the file manager.\n" +
         rule + "\nTone: short, plain; no scareware.";
}

// Both languages ask for the same four sections, and `local` changes only the length: in English
// about 100 words at most, against 80 to 160.
std::string structureBlock(AppLanguage language, bool local) {
  if (language == AppLanguage::english) {
    return std::string(
               "Structure (you decide content from the table only):\nOverview: one "
               "line.\nSafe to tick first: items you judge regenerable/low personal risk "
               "— cite path= when possible.\nLeave alone: personal files, projects, "
               "ambiguous same-name folders — cite path=.\nDon't: don't select for user; "
               "don't invent rows not in the table.\n") +
           (local ? "Keep under ~100 words." : "About 80–160 words.") + " Bullets with \"·\" ok.";
  }
  return std::string(
             "结构（内容由表自判，勿套固定应用名单）：\n【总览】一句。\n【可以先勾】你判断"
             "可再生/低个人风险的项——尽量写出 path=。\n【先别勾】个人文件、项目、同名难辨"
             "项——写出 path=；不确定就写需用户在文件管理器里看。\n【别做】不替用户勾选；不编表外"
             "路径。\n") +
         (local ? "全文约 80～120 字。" : "全文约 120～220 字。") + " 分条用「·」。";
}

std::string firstUserText(AppLanguage language, bool local, const std::string& table) {
  const std::string rule = languageRule(language);
  return "Scan list ready (nothing selected, nothing deleted). Advise only.\n\n" +
         structureBlock(language, local) + "\n\n" + rule + "\n\n【只能依据这张表】\n" + table;
}

std::string retryUserText(bool local, const std::string& table) {
  return languageRule(currentAppLanguage()) +
         "\nFrom this cleanup table only, write 3–5 short bullets (no think tags):\nwhich paths "
         "look OK to tick first vs leave alone. Cite path= values. Do not invent rows.\nData:\n" +
         Text::characterPrefix(table, local ? localRetryCharacters : cloudRetryCharacters);
}

// The search resumes at the point of erasure, where the following text has moved up. `part` must
// not be empty, or the loop would not end.
void removeAll(std::string& text, std::string_view part) {
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
    text.erase(at, part.size());
  }
}

// The second pass removes marks that the first one creates: in "`**`x" dropping the asterisks
// joins two backticks, which only the next pass strips.
std::string cleanedReply(const std::string& content) {
  std::string text =
      TovikActionParser::userVisibleProse(TovikActionParser::userVisibleProse(content));
  // The longest phrase goes first. Removing a shorter one before it would break the longer match
  // and leave its brackets behind.
  for (std::string_view placeholder :
       {"（已思考完毕，见下方可展开的过程）", "已思考完毕，见下方可展开的过程", "已思考完毕",
        "见下方可展开的过程"}) {
    removeAll(text, placeholder);
  }
  return Text::trimmingWhitespaceAndNewlines(text);
}

// One review in flight. Hands its token back exactly once: with the text it is finished with, or,
// when it is dropped unfinished, with the rule-based narrative.
class Review {
 public:
  // The service is held by reference and has to outlive the review, whose destructor may still
  // call it.
  Review(CleanupService& service, CleanupAIEnrichmentToken token, std::function<void()> completion)
      : service_(service), token_(std::move(token)), completion_(std::move(completion)) {}
  Review(const Review&) = delete;
  Review& operator=(const Review&) = delete;
  ~Review() { finish(std::nullopt); }

  // Finishes with `text`, or with the rule-based narrative when there is none.
  void finish(std::optional<std::string> text) {
    // The flag is set before the calls below, so a repeated call, including the destructor's after
    // a normal finish, does nothing.
    if (std::exchange(finished_, true)) {
      return;
    }
    service_.finishAIEnrichment(token_, text ? std::move(*text) : ruleBasedNarrative(service_),
                                std::nullopt);
    // Runs after the service has been given the text, because the callback in `runForChat` reads
    // the narrative back.
    if (completion_) {
      completion_();
    }
  }

 private:
  CleanupService& service_;
  CleanupAIEnrichmentToken token_;
  std::function<void()> completion_;
  bool finished_ = false;
};

using Reply = std::function<void(AIClient::ChatResult)>;

// One exchange whose answer is handed to `reply` on the main queue.
void exchange(const Environment& environment, AIClient::ChatRequest request, Reply reply) {
  // The callback captures the queue pointer and not `environment`, whose reference may no longer
  // be valid when the answer arrives.
  environment.chat(
      std::move(request),
      [queue = environment.mainQueue, reply = std::move(reply)](AIClient::ChatResult result) {
        queue->post([reply, result = std::move(result)] { reply(result); });
      },
      CancellationToken());
}

// Each request is a conversation of one message with no rolling summary, so the retry has to carry
// the table again.
AIClient::ChatRequest request(const AISettings& settings, std::string userText,
                              AIIntensity intensity, const std::string& system) {
  AIMessage message;
  message.role = AIMessage::Role::user;
  message.content = std::move(userText);
  message.date = SystemClock().now();
  return {.messages = {std::move(message)},
          .settings = settings,
          .intensity = intensity,
          .systemExtra = system,
          .rollingSummary = std::nullopt};
}

// The cleaned reply when it is usable.
std::optional<std::string> usableReply(const AIClient::ChatResult& result) {
  if (!result) {
    return std::nullopt;
  }
  std::string text = cleanedReply(result->content);
  if (isUselessAIText(text)) {
    return std::nullopt;
  }
  return text;
}

}  // namespace

Environment Environment::application() {
  return {.mainQueue = &MainQueue::shared(),
          .loadSettings = [] { return AISettingsStore::shared().load(); },
          .chat =
              [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                 CancellationToken token) {
                AIClient::chat(std::move(request), std::move(completion), std::move(token));
              }};
}

// Loads the settings anew on each call. Being enabled is not enough: the endpoint must resolve as
// well.
bool isConfigured(const Environment& environment) {
  const AISettings settings = environment.loadSettings();
  return settings.enabled && settings.mode != AISettings::Mode::off &&
         AIClient::resolveEndpoint(settings).has_value();
}

void enrichIfNeeded(CleanupService& service, bool useAI, std::function<void()> completion,
                    Environment environment) {
  // Holds `completion` by reference and serves only the early returns; further down `completion`
  // is moved into the review.
  const auto done = [&completion] {
    if (completion) {
      completion();
    }
  };
  // The model is asked only about a fresh preview with no destructive work under way, and a
  // narrative that is already there is kept. Otherwise the completion runs at once, before this
  // function returns.
  if (!useAI || !isConfigured(environment) ||
      service.phase().as<CleanupPhase::Preview>() == nullptr || service.isDestructiveBusy() ||
      !service.hasFreshPreview() ||
      !Text::trimmingWhitespaceAndNewlines(service.aiNarrative().value_or("")).empty()) {
    done();
    return;
  }
  // This copy serves both requests, so a change of settings in between does not reach the retry.
  const AISettings settings = environment.loadSettings();
  const std::optional<AIClient::ResolvedEndpoint> endpoint = AIClient::resolveEndpoint(settings);
  const std::string hint =
      endpoint
          ? L10n::string(endpoint->useLocal ? "chat.local" : "chat.cloud") + " · " + endpoint->model
          : L10n::string("cleanup.ai_clarify");
  CleanupAIEnrichmentToken token = service.beginAIEnrichment(hint);
  // When enrichment did not start, no review is made and the token is not handed back.
  if (!service.isAIEnriching()) {
    done();
    return;
  }
  // Shared because both reply callbacks hold it and `std::function` needs a copyable callable.
  // When the last copy goes, the destructor finishes a review that got no answer.
  auto review = std::make_shared<Review>(service, std::move(token), std::move(completion));
  const std::string table = service.contextTextForAI();
  const AppLanguage language = currentAppLanguage();
  const bool local = endpoint && endpoint->useLocal;
  const std::string system = systemText(languageRule(language));
  exchange(environment,
           request(settings, firstUserText(language, local, table),
                   local ? AIIntensity::light : AIIntensity::standard, system),
           [review, environment, settings, system, table, local](AIClient::ChatResult first) {
             // A failed request ends the review at once; only an answer that arrives but is
             // unusable leads to the retry.
             if (!first) {
               review->finish(std::nullopt);
               return;
             }
             if (std::optional<std::string> text = usableReply(first)) {
               review->finish(std::move(text));
               return;
             }
             // The last attempt, with light intensity and the shortened table. If it fails or is
             // unusable as well, `finish` gets no text and falls back to the rule-based narrative.
             exchange(environment,
                      request(settings, retryUserText(local, table), AIIntensity::light, system),
                      [review](AIClient::ChatResult retry) { review->finish(usableReply(retry)); });
           });
}

// Prepares a preview, enriches it if possible and answers through `completion`, which is called
// without a test and so must not be empty. The service is captured by reference and has to live
// until then.
void runForChat(CleanupService* service, bool useAI,
                std::function<void(ModuleChatResult)> completion, Environment environment) {
  CleanupService& cleanup = service != nullptr ? *service : CleanupService::shared();
  cleanup.preparePreviewForChat([&cleanup, useAI, completion = std::move(completion),
                                 environment = std::move(environment)](bool ready) {
    if (!ready) {
      completion({.summary = L10n::string("cleanup.chat.busy_cleaning"),
                  .actions = {openCleanupPageAction(std::nullopt)},
                  .errorHint = std::nullopt,
                  .wasBusy = true});
      return;
    }
    const bool assisted = useAI && isConfigured(environment);
    enrichIfNeeded(
        cleanup, assisted,
        [&cleanup, completion] {
          // Still blank when enrichment was skipped without a narrative in place, so the chat gets
          // the rule-based text and an earlier error is cleared.
          if (Text::trimmingWhitespaceAndNewlines(cleanup.aiNarrative().value_or("")).empty()) {
            cleanup.setAINarrative(ruleBasedNarrative(cleanup));
            cleanup.setLastAIError(std::nullopt);
          }
          // With 0 bytes the button carries no size.
          const std::uint64_t total = cleanup.totalBytes();
          completion({.summary = chatSummary(cleanup),
                      .actions = {openCleanupPageAction(
                          total == 0 ? std::nullopt
                                     : std::optional(Format::bytes(static_cast<double>(total))))},
                      .errorHint = std::nullopt,
                      .wasBusy = false});
        },
        environment);
  });
}

}  // namespace corvane::CleanupAIScan
