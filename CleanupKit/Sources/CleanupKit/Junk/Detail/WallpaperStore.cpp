#include <nlohmann/json.hpp>

#include <CleanupKit/Junk/Detail/WallpaperStore.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

constexpr std::string_view aerialProvider = "com.apple.wallpaper.choice.aerials";
constexpr std::string_view shuffleAllAerials = "shuffle-all-aerials";
// Data values can hold property lists that hold data values again; a store nested deeper than
// this is not understood, so it protects everything rather than exhausting the stack.
constexpr int maximumWalkDepth = 1024;

std::optional<PropertyValue> parseNested(const PropertyValue::Data& bytes) {
  Result<PropertyValue> parsed = PropertyList::parse(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed) {
    return std::nullopt;
  }
  return std::move(*parsed);
}

// The asset id an aerial choice names: the "assetID" text of its configuration, which may be
// stored as an encoded property list. Nothing when there is no such text.
std::optional<std::string> chosenAssetId(const PropertyValue& choice) {
  const PropertyValue* configuration = choice.member("Configuration");
  if (configuration == nullptr) {
    return std::nullopt;
  }
  std::optional<PropertyValue> decoded;
  if (const PropertyValue::Data* bytes = configuration->data()) {
    decoded = parseNested(*bytes);
  }
  return (decoded ? *decoded : *configuration).stringMember("assetID");
}

// Records every aerial choice found anywhere in `value`, each as its asset id or as nothing when
// the choice names none. False when the value nests too deeply to walk.
bool collectAerialChoices(const PropertyValue& value, int depth,
                          std::vector<std::optional<std::string>>& choices) {
  if (depth > maximumWalkDepth) {
    return false;
  }
  if (const PropertyValue::Data* bytes = value.data()) {
    const std::optional<PropertyValue> nested = parseNested(*bytes);
    return !nested || collectAerialChoices(*nested, depth + 1, choices);
  }
  if (const PropertyValue::Array* elements = value.array()) {
    for (const PropertyValue& element : *elements) {
      if (!collectAerialChoices(element, depth + 1, choices)) {
        return false;
      }
    }
    return true;
  }
  if (const PropertyValue::Dictionary* members = value.dictionary()) {
    if (value.stringMember("Provider") == aerialProvider) {
      choices.push_back(chosenAssetId(value));
    }
    for (const auto& [key, member] : *members) {
      if (!collectAerialChoices(member, depth + 1, choices)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

std::optional<WallpaperProtection> readWallpaperProtection(std::string_view storePath) {
  const Result<PropertyValue> store = PropertyList::readFile(storePath);
  if (!store) {
    return std::nullopt;
  }
  std::vector<std::optional<std::string>> choices;
  if (!collectAerialChoices(*store, 0, choices)) {
    return std::nullopt;
  }
  WallpaperProtection protection;
  for (std::optional<std::string>& choice : choices) {
    if (!choice) {
      return std::nullopt;
    }
    if (*choice == shuffleAllAerials ||
        Text::lowercased(*choice).find("shuffle") != std::string::npos) {
      protection.shufflesAerials = true;
    } else {
      protection.protectedAssetIds.insert(std::move(*choice));
    }
  }
  return protection;
}

std::optional<std::vector<AerialAsset>> readAerialManifest(std::string_view manifestPath) {
  const Result<std::string> text = FileSystem::readFile(manifestPath);
  if (!text) {
    return std::nullopt;
  }
  const nlohmann::json manifest = nlohmann::json::parse(*text, nullptr, false);
  if (!manifest.is_object()) {  // also a text that is no JSON at all
    return std::nullopt;
  }
  const auto assets = manifest.find("assets");
  if (assets == manifest.end() || !assets->is_array()) {
    return std::nullopt;
  }
  std::vector<AerialAsset> result;
  for (const nlohmann::json& asset : *assets) {
    if (!asset.is_object()) {
      return std::nullopt;
    }
    const auto id = asset.find("id");
    if (id == asset.end() || !id->is_string()) {
      continue;
    }
    const auto label = asset.find("accessibilityLabel");
    std::string idText = id->get<std::string>();
    std::string labelText =
        label != asset.end() && label->is_string() ? label->get<std::string>() : idText;
    result.push_back(AerialAsset{std::move(idText), std::move(labelText)});
  }
  return result;
}

}  // namespace corvane::Detail
