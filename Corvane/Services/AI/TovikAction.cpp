/*
 * Gives a proposed action its button text and converts it to and from its stored JSON object.
 * Reading goes through one field reader that notes type errors and is asked for its verdict after
 * the last read. A stored action therefore comes back whole or not at all.
 */
#include "Services/AI/TovikAction.hpp"

#include <nlohmann/json.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/JsonFields.hpp"

namespace corvane {

std::string_view TovikAction::fallbackLabelKey(Kind kind) {
  switch (kind) {
    case Kind::cleanup:
      return "act.cleanup";
    case Kind::uninstall:
      return "act.uninstall";
    case Kind::openSoftware:
      return "act.software";
    case Kind::openMonitor:
      return "act.monitor";
    case Kind::openDiagnostic:
      return "act.diagnostic";
    case Kind::quitProcess:
      return "act.quit";
    case Kind::openSettings:
      return "act.settings";
    case Kind::none:
      break;
  }
  // `none` ends here: its empty key makes `buttonLabel` return an empty string instead of asking
  // the localizer.
  return {};
}

std::string TovikAction::buttonLabel(Localizer& localizer) const {
  if (!title.empty()) {
    return title;
  }
  const std::string_view key = fallbackLabelKey(kind);
  return key.empty() ? std::string() : localizer.string(key);
}

nlohmann::json TovikAction::encoded() const {
  nlohmann::json object = {
      {"id", id}, {"kind", rawValue(kind)}, {"title", title}, {"detail", detail}};
  const auto putOptional = [&](const char* key, const auto& value) {
    // An absent value writes no key at all, not a JSON null.
    if (value) {
      object[key] = *value;
    }
  };
  putOptional("appName", appName);
  putOptional("bundleID", bundleID);
  putOptional("appPath", appPath);
  putOptional("processPID", processPID);
  putOptional("processName", processName);
  putOptional("metric", metric);
  return object;
}

std::optional<TovikAction> TovikAction::decoded(const nlohmann::json& object) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  JsonFields fields(object);
  TovikAction action;
  const auto id = fields.text("id");
  const auto kindName = fields.text("kind");
  const auto title = fields.text("title");
  const auto detail = fields.text("detail");
  action.appName = fields.text("appName");
  action.bundleID = fields.text("bundleID");
  action.appPath = fields.text("appPath");
  action.processPID = fields.integer("processPID");
  action.processName = fields.text("processName");
  action.metric = fields.text("metric");
  const auto kind = kindName ? fromRaw<Kind>(*kindName) : std::nullopt;
  // Tested after all the reads, since a wrong type in an optional member such as `processPID` also
  // rejects the object. An empty title passes, because only its presence is tested, and
  // `buttonLabel` then supplies the text.
  if (!fields.isValid() || !id || !kind || !title || !detail) {
    return std::nullopt;
  }
  action.id = *id;
  action.kind = *kind;
  action.title = *title;
  action.detail = *detail;
  return action;
}

}  // namespace corvane
