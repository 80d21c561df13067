/*
 * Searches a reply for a JSON action block in several forms and separately strips the same reply
 * down to prose. `parse` runs both on the answer part of the reply, then decides whether the
 * block's summary should stand in for the prose. Decoding tolerates alternative names for members
 * and kinds but not wrong JSON types, and a block that fails in one form lets the search go on to
 * the next.
 */
#include "Services/AI/TovikActionParser.hpp"

#include <map>

#include <nlohmann/json.hpp>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIReplyParser.hpp"
#include "Services/AI/JsonFields.hpp"
#include "Services/AI/TextPatterns.hpp"

namespace corvane::TovikActionParser {
namespace {

using namespace TextPatterns;
using Kind = TovikAction::Kind;

// Case does not matter: "Kill" is lower-cased first and gives `quitProcess`.
std::optional<Kind> kindNamed(const std::string& name) {
  static const std::map<std::string, Kind, std::less<>> accepted = {
      {"cleanup", Kind::cleanup},
      {"clean", Kind::cleanup},
      {"junk", Kind::cleanup},
      {"uninstall", Kind::uninstall},
      {"remove_app", Kind::uninstall},
      {"removeapp", Kind::uninstall},
      {"open_software", Kind::openSoftware},
      {"software", Kind::openSoftware},
      {"apps", Kind::openSoftware},
      {"open_monitor", Kind::openMonitor},
      {"monitor", Kind::openMonitor},
      {"open_diagnostic", Kind::openDiagnostic},
      {"diagnostic", Kind::openDiagnostic},
      {"home", Kind::openDiagnostic},
      {"quit_process", Kind::quitProcess},
      {"quit", Kind::quitProcess},
      {"kill", Kind::quitProcess},
      {"open_settings", Kind::openSettings},
      {"settings", Kind::openSettings},
  };
  const auto found = accepted.find(Text::lowercased(name));
  return found == accepted.end() ? std::nullopt : std::optional<Kind>(found->second);
}

// In the interface language, like the reply the model was asked to write in it.
std::string defaultTitle(Kind kind, const std::optional<std::string>& appName,
                         const std::optional<std::string>& processName) {
  switch (kind) {
    case Kind::cleanup:
      return L10n::string("act.cleanup");
    case Kind::uninstall:
      return appName ? L10n::format("act.uninstall_named", {*appName})
                     : L10n::string("act.uninstall_unnamed");
    case Kind::openSoftware:
      return L10n::string("act.software");
    case Kind::openMonitor:
      return L10n::string("act.monitor");
    case Kind::openDiagnostic:
      return L10n::string("act.diagnostic");
    case Kind::quitProcess:
      return processName ? L10n::format("act.quit_named", {*processName})
                         : L10n::string("act.quit");
    case Kind::openSettings:
      return L10n::string("act.settings");
    case Kind::none:
      return {};
  }
  return {};
}

// Both arguments are evaluated before the call, so a wrong type in the alternative member is
// recorded even when the primary one has a value.
template <typename T>
std::optional<T> either(std::optional<T> primary, std::optional<T> alternative) {
  return primary ? std::move(primary) : std::move(alternative);
}

// One action of the lenient block form; nothing when its kind is not accepted. Every member is
// read first so a member of the wrong type fails the whole block, as `fields` records.
std::optional<TovikAction> looseAction(JsonFields& fields) {
  const auto type = fields.text("type");
  const auto kindName = either(type, fields.text("kind"));
  const auto title = fields.text("title");
  const auto detail = fields.text("detail");
  const auto appName = either(fields.text("appName"), fields.text("name"));
  const auto bundleID = either(fields.text("bundleID"), fields.text("bundleId"));
  const auto appPath = either(fields.text("appPath"), fields.text("path"));
  const auto processPID = either(fields.integer("processPID"), fields.integer("pid"));
  const auto processName = fields.text("processName");
  const auto metric = fields.text("metric");
  const auto id = fields.text("id");
  // A missing kind becomes "none", which the table of accepted names does not hold, so the action
  // is dropped.
  const std::optional<Kind> kind = kindNamed(kindName.value_or("none"));
  if (!kind) {
    return std::nullopt;
  }
  TovikAction action{.id = id.value_or(UUID().uuidString()),
                     .kind = *kind,
                     .title = trimmed(title.value_or("")),
                     .detail = trimmed(detail.value_or("")),
                     .appName = appName,
                     .bundleID = bundleID,
                     .appPath = appPath,
                     .processPID = processPID,
                     .processName = processName,
                     .metric = metric};
  if (action.title.empty()) {
    action.title = defaultTitle(*kind, appName, processName);
  }
  return action;
}

std::optional<TovikActionPayload> decodePayload(std::string_view candidate) {
  if (!Text::isValidUTF8(candidate)) {
    return std::nullopt;
  }
  const nlohmann::json root = nlohmann::json::parse(candidate, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return std::nullopt;
  }
  JsonFields payloadFields(root);
  const auto summary = either(payloadFields.text("summary"), payloadFields.text("message"));
  const nlohmann::json* actions = payloadFields.array("actions");
  TovikActionPayload payload{.summary = trimmed(summary.value_or("")), .actions = {}};
  if (actions != nullptr) {
    for (const nlohmann::json& element : *actions) {
      if (!element.is_object()) {
        return std::nullopt;
      }
      JsonFields fields(element);
      std::optional<TovikAction> action = looseAction(fields);
      // A wrong type discards the whole block, whereas a kind that is not accepted drops only its
      // own action: the types "junk" and "dance" in one block leave one cleanup action.
      if (!fields.isValid()) {
        return std::nullopt;
      }
      if (action) {
        payload.actions.push_back(std::move(*action));
      }
    }
  }
  // A block with neither text nor actions counts as not found, so `findPayload` can try its next
  // form.
  if (!payloadFields.isValid() || (payload.actions.empty() && payload.summary.empty())) {
    return std::nullopt;
  }
  return payload;
}

std::optional<TovikActionPayload> findPayload(std::string_view text) {
  // The lazy match runs on to the first closing brace that a fence follows, so nested objects stay
  // inside the block.
  if (const auto closed =
          compiled(R"((?is)```(?:tovik-json|json)?\s*(\{[\s\S]*?\})\s*```)").firstMatch(text)) {
    if (auto payload = decodePayload(closed->groups[1].value_or(""))) {
      return payload;
    }
  }
  // Covers a reply cut off before its closing fence and a block with stray text after its last
  // brace. The body ends at the next fence if there is one, and `outermostBraces` drops what
  // follows the last brace.
  if (const auto unclosed =
          compiled(R"((?is)```(?:tovik-json|json)?\s*(\{[\s\S]*))").firstMatch(text)) {
    std::string_view body = *unclosed->groups[1];
    if (const auto fence = body.find("```"); fence != std::string_view::npos) {
      body = body.substr(0, fence);
    }
    if (const auto object = outermostBraces(body)) {
      if (auto payload = decodePayload(*object)) {
        return payload;
      }
    }
  }
  // Here the whole answer has to be JSON; trailing prose makes the parse fail and leaves the reply
  // to the last form.
  if (const std::string bare = trimmed(text); bare.starts_with('{')) {
    if (auto payload = decodePayload(bare)) {
      return payload;
    }
  }
  // Ordinary prose may contain braces too, so this form also asks for the "actions" key.
  if (const auto embedded = outermostBraces(text);
      embedded && embedded->find("\"actions\"") != std::string_view::npos) {
    return decodePayload(*embedded);
  }
  return std::nullopt;
}

}  // namespace

Parsed parse(std::string_view reply) {
  const std::string answer = AIReplyParser::displayText(reply).answer;
  std::optional<TovikActionPayload> payload = findPayload(answer);
  std::string prose = userVisibleProse(answer);
  // The summary replaces the prose when stripping left nothing, when the prose is long (420
  // characters stay, 421 do not) or when it mentions "tovik" in any letter case. Without a summary
  // the prose stands.
  if (payload && !payload->summary.empty() &&
      (prose.empty() || Text::characterCount(prose) >= 421 ||
       Text::lowercased(prose).find("tovik") != std::string::npos)) {
    prose = payload->summary;
  }
  return {std::move(prose), std::move(payload)};
}

std::string userVisibleProse(std::string_view input) {
  std::string text = trimmed(input);
  if (text.empty()) {
    return {};
  }
  // Closed blocks go first. The pattern after this one cuts from a fence to the end of the text,
  // so in the other order it would also take the prose that follows a closed block.
  text = trimmed(removingMatches(text, R"((?is)```[\s\S]*?```)"));
  text = trimmed(removingMatches(text, R"((?is)```[\s\S]*$)"));
  for (const std::string_view pattern :
       {R"((?m)^\s*`{1,3}\s*(?:tovik-json|json)?\s*`{0,3}\s*$)", R"((?im)^\s*tovik-json\s*$)",
        R"((?i)`+tovik-json`+)", R"((?i)tovik-json)"}) {
    text = removingMatches(text, pattern);
  }
  // Triples go before pairs, as the other order would leave one backtick of each triple. Single
  // backticks around inline code stay.
  text = replacingOccurrences(replacingOccurrences(text, "```", ""), "``", "");

  const bool hasJsonKey = text.find("\"actions\"") != std::string::npos ||
                          text.find("\"summary\"") != std::string::npos;
  if (const auto object = outermostBraces(text); hasJsonKey && object) {
    // `object` views `text`, so its offset is a pointer difference, and both sides are copied
    // before `text` changes. With "Hi" before the object and "bye" after it, the two words end up
    // on separate lines.
    const std::size_t first = static_cast<std::size_t>(object->data() - text.data());
    const std::string before = trimmed(std::string_view(text).substr(0, first));
    const std::string after = trimmed(std::string_view(text).substr(first + object->size()));
    std::string kept = before;
    if (!after.empty()) {
      kept += (kept.empty() ? "" : "\n") + after;
    }
    if (!kept.empty()) {
      text = std::move(kept);
    } else if (trimmed(text).starts_with('{')) {
      // Only JSON was left; the empty result lets `parse` use the summary.
      text.clear();
    }
  }

  text = replacingOccurrences(replacingOccurrences(text, "**", ""), "__", "");
  return trimmed(collapsingBlankLines(std::move(text)));
}

}  // namespace corvane::TovikActionParser
