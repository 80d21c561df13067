/*
 * Reads the text of a "pet.json" into a PetPackManifest and writes one back as JSON text. The
 * optional fields go through small readers that share one `ok` flag by reference: a wrong type
 * clears it, later optional fields are then not read, and `decode` tests it once at the end. The
 * three required strings are checked on their own and fail at once. Encoding leaves out absent
 * fields, so an absent field stays absent when the text is read again.
 */
#include "Services/Pet/PetPackManifest.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace corvane {
namespace {

using json = nlohmann::json;

// A present key whose value is null counts as absent.
const json* field(const json& object, const char* key) {
  // The pointer returned points into `object`, so it is valid only while the parsed document
  // lives.
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// Takes any JSON number with an integral value that fits in 64 signed bits; anything else clears
// `ok`.
std::optional<std::int64_t> integer(const json& value, bool& ok) {
  if (value.is_number_integer()) {
    // The parser stores non-negative integers as unsigned. Without this test 9223372036854775808
    // would turn into a negative number in the conversion below.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      ok = false;
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  // A number written with a fraction or an exponent arrives as a double: 6.0 gives 6 and 1e3 gives
  // 1000, while 6.5 fails the `trunc` test.
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9.2233720368547758e18 &&
        number < 9.2233720368547758e18) {
      // Casting a double outside the target's range is undefined, so the range test has to come
      // first.
      return static_cast<std::int64_t>(number);
    }
  }
  ok = false;
  return std::nullopt;
}

// An empty result means either an absent key or a failure; `ok` alone tells them apart. Once `ok`
// is false, `read` is no longer called.
template <typename T, typename Read>
std::optional<T> optional(const json& object, const char* key, bool& ok, Read read) {
  const json* value = field(object, key);
  if (value == nullptr || !ok) {
    return std::nullopt;
  }
  return read(*value, ok);
}

std::optional<std::int64_t> optionalInteger(const json& object, const char* key, bool& ok) {
  return optional<std::int64_t>(object, key, ok, integer);
}

std::optional<std::string> string(const json& value, bool& ok) {
  if (!value.is_string()) {
    ok = false;
    return std::nullopt;
  }
  return value.get<std::string>();
}

// An empty array gives a present, empty list. A null element fails the list, because elements go
// straight to `integer` and not through `field`.
std::optional<std::vector<std::int64_t>> integerList(const json& value, bool& ok) {
  if (!value.is_array()) {
    ok = false;
    return std::nullopt;
  }
  std::vector<std::int64_t> list;
  for (const json& element : value) {
    // While `ok` is still true `integer` has returned a value, which is what allows the
    // dereference below.
    const auto number = integer(element, ok);
    if (!ok) {
      return std::nullopt;
    }
    list.push_back(*number);
  }
  return list;
}

// An empty object gives a clip with no field set, and unknown keys are ignored. After a bad field
// the partly filled clip is still returned, so the caller must test `ok` before using it, as
// `dictionary` does.
std::optional<PetAnimClip> clip(const json& value, bool& ok) {
  if (!value.is_object()) {
    ok = false;
    return std::nullopt;
  }
  PetAnimClip result;
  result.frames = optional<std::vector<std::int64_t>>(value, "frames", ok, integerList);
  result.start = optionalInteger(value, "start", ok);
  result.count = optionalInteger(value, "count", ok);
  result.fps = optional<double>(value, "fps", ok, [](const json& number, bool& good) {
    if (!number.is_number()) {
      good = false;
      return std::optional<double>();
    }
    return std::optional(number.get<double>());
  });
  result.loop = optional<bool>(value, "loop", ok, [](const json& flag, bool& good) {
    if (!flag.is_boolean()) {
      good = false;
      return std::optional<bool>();
    }
    return std::optional(flag.get<bool>());
  });
  return result;
}

// Fails as a whole on the first bad element, a null one included; a partial map is not returned.
template <typename T, typename Read>
std::optional<std::map<std::string, T>> dictionary(const json& value, bool& ok, Read read) {
  if (!value.is_object()) {
    ok = false;
    return std::nullopt;
  }
  std::map<std::string, T> result;
  for (const auto& [key, element] : value.items()) {
    auto item = read(element, ok);
    if (!ok) {
      return std::nullopt;
    }
    result.emplace(key, std::move(*item));
  }
  return result;
}

// Starts from an explicit object so that a clip without fields is written as {}. A default json
// value would be null, which `clip` refuses.
json encodedClip(const PetAnimClip& clip) {
  json object = json::object();
  if (clip.frames) {
    object["frames"] = *clip.frames;
  }
  if (clip.start) {
    object["start"] = *clip.start;
  }
  if (clip.count) {
    object["count"] = *clip.count;
  }
  if (clip.fps) {
    object["fps"] = *clip.fps;
  }
  if (clip.loop) {
    object["loop"] = *clip.loop;
  }
  return object;
}

}  // namespace

std::map<std::string, std::int64_t> PetPackManifest::defaultMoodFrames() {
  return {{"idle", 0}, {"talk", 1}, {"alert", 2}, {"happy", 3}, {"sleep", 4}, {"scan", 5}};
}

std::optional<PetPackManifest> PetPackManifest::decode(std::string_view text) {
  // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
  const json object = json::parse(text, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    return std::nullopt;
  }
  bool ok = true;
  PetPackManifest manifest;
  // Missing, null and non-string values all fail here, but an empty string passes; `listedPack` in
  // the store relies on that for its default sheet name.
  for (const auto& [key, target] :
       {std::pair{"id", &manifest.id}, std::pair{"displayName", &manifest.displayName},
        std::pair{"spritesheetPath", &manifest.spritesheetPath}}) {
    const json* value = field(object, key);
    if (value == nullptr || !value->is_string()) {
      return std::nullopt;
    }
    *target = value->get<std::string>();
  }
  manifest.description = optional<std::string>(object, "description", ok, string);
  manifest.spriteVersionNumber = optionalInteger(object, "spriteVersionNumber", ok);
  manifest.columns = optionalInteger(object, "columns", ok);
  manifest.rows = optionalInteger(object, "rows", ok);
  manifest.moodFrames = optional<std::map<std::string, std::int64_t>>(
      object, "moodFrames", ok,
      [](const json& value, bool& good) { return dictionary<std::int64_t>(value, good, integer); });
  manifest.frameWidth = optionalInteger(object, "frameWidth", ok);
  manifest.frameHeight = optionalInteger(object, "frameHeight", ok);
  manifest.animations = optional<std::map<std::string, PetAnimClip>>(
      object, "animations", ok,
      [](const json& value, bool& good) { return dictionary<PetAnimClip>(value, good, clip); });
  if (!ok) {
    return std::nullopt;
  }
  return manifest;
}

std::string PetPackManifest::encoded() const {
  // Each inner list is a pair that starts with a string, which makes the library build an object
  // and not an array.
  json object = {{"id", id}, {"displayName", displayName}, {"spritesheetPath", spritesheetPath}};
  if (description) {
    object["description"] = *description;
  }
  for (const auto& [key, value] :
       {std::pair{"spriteVersionNumber", &spriteVersionNumber}, std::pair{"columns", &columns},
        std::pair{"rows", &rows}, std::pair{"frameWidth", &frameWidth},
        std::pair{"frameHeight", &frameHeight}}) {
    // `value` is a pointer to an optional: one star reaches the optional, the second its number.
    if (*value) {
      object[key] = **value;
    }
  }
  if (moodFrames) {
    object["moodFrames"] = *moodFrames;
  }
  if (animations) {
    // As with a single clip, an empty map must come out as {}; null would read back as an absent
    // map.
    json clips = json::object();
    for (const auto& [key, value] : *animations) {
      clips[key] = encodedClip(value);
    }
    object["animations"] = std::move(clips);
  }
  // The default json object keeps its keys sorted.
  return object.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace corvane
