/*
 * Holds the overlay's fixed English and Chinese wordings and builds the chat panel's header menu
 * from them. Each lookup switches on an enum value and lets pick choose the language; panelMenu
 * copies the results into entries whose ids tell the choices apart.
 */
#include "Views/Pogwell/PogwellTexts.hpp"

#include <array>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane::PogwellTexts {
namespace {

struct Pair {
  std::string_view english;
  std::string_view chinese;
};

// Every language other than English gets the Chinese text. The returned view points at a string
// literal, so it outlives the temporary Pair that callers pass.
std::string_view pick(const Pair& pair, AppLanguage language) {
  return language == AppLanguage::english ? pair.english : pair.chinese;
}

}  // namespace

std::string_view literal(Literal which, AppLanguage language) {
  switch (which) {
    case Literal::openChat:
      return pick({"Open chat", "打开对话"}, language);
    case Literal::resetPosition:
      return pick({"Reset position", "位置复位"}, language);
    case Literal::minimizeChat:
      return pick({"Minimize chat", "收起对话"}, language);
    case Literal::intensityTooltip:
      return pick({"Intensity", "回复强度"}, language);
    case Literal::intensityHeader:
      return pick({"Intensity", "强度"}, language);
    case Literal::modelHeader:
      return pick({"Model (edit in Settings)", "模型（设置里改）"}, language);
    case Literal::notConfigured:
      return pick({"Not configured", "未配置"}, language);
    case Literal::clearChat:
      return pick({"Clear chat", "清空对话"}, language);
  }
  // Reached only by a value outside the enum, which yields an empty view.
  return {};
}

std::string_view intensityShort(AIIntensity intensity, AppLanguage language) {
  switch (intensity) {
    case AIIntensity::light:
      return pick({"Light", "轻"}, language);
    case AIIntensity::standard:
      return pick({"Std", "标准"}, language);
    case AIIntensity::deep:
      return pick({"Deep", "深"}, language);
  }
  return {};
}

std::vector<MenuEntry> panelMenu(AppLanguage language, AIIntensity current,
                                 const std::optional<std::string>& model, bool hasMessages) {
  std::vector<MenuEntry> entries;
  entries.push_back(
      {"header.intensity", std::string(literal(Literal::intensityHeader, language)), false, false});
  for (const AIIntensity intensity :
       std::array{AIIntensity::light, AIIntensity::standard, AIIntensity::deep}) {
    // The id is the prefix plus the raw value, as in "intensity.light". Comparing with `current`
    // leaves one entry checked, since the three intensities differ.
    entries.push_back({"intensity." + std::string(corvane::rawValue(intensity)),
                       title(intensity) + " · " + subtitle(intensity), true, intensity == current});
  }
  entries.push_back(
      {"header.model", std::string(literal(Literal::modelHeader, language)), false, false});
  // Shown for information, so it can't be chosen. Only an absent model gives the "not configured"
  // text; an empty string would appear as it is.
  entries.push_back({"model",
                     model.value_or(std::string(literal(Literal::notConfigured, language))), false,
                     false});
  entries.push_back({"divider", "", false, false});
  entries.push_back({"reset", std::string(literal(Literal::resetPosition, language)), true, false});
  // Without messages the entry is left out rather than disabled, so the menu's length varies.
  if (hasMessages) {
    entries.push_back({"clear", std::string(literal(Literal::clearChat, language)), true, false});
  }
  return entries;
}

}  // namespace corvane::PogwellTexts
