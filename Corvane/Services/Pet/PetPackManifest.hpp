// "pet.json": a pet pack's name, its sprite sheet, the sheet's grid and which cells show each mood.
// Decoding is strict: a wrong JSON type fails the whole manifest, null means absent, integers must
// be integral.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct PetAnimClip {
  std::optional<std::vector<std::int64_t>> frames;
  std::optional<std::int64_t> start;
  std::optional<std::int64_t> count;
  std::optional<double> fps;
  std::optional<bool> loop;

  friend bool operator==(const PetAnimClip&, const PetAnimClip&) = default;
};

struct PetPackManifest {
  std::string id;
  std::string displayName;
  std::optional<std::string> description;
  std::string spritesheetPath;
  std::optional<std::int64_t> spriteVersionNumber;
  std::optional<std::int64_t> columns;
  std::optional<std::int64_t> rows;
  std::optional<std::map<std::string, std::int64_t>> moodFrames;
  std::optional<std::int64_t> frameWidth;
  std::optional<std::int64_t> frameHeight;
  std::optional<std::map<std::string, PetAnimClip>> animations;

  friend bool operator==(const PetPackManifest&, const PetPackManifest&) = default;

  // One cell per mood in mood order, put in place of an absent map on grids of 6 cells or more.
  [[nodiscard]] static std::map<std::string, std::int64_t> defaultMoodFrames();

  // Nothing when `json` is no object of this form.
  // Far more than any manifest needs; a larger "pet.json" is no manifest.
  static constexpr std::size_t readLimit = 4 * 1024 * 1024;

  [[nodiscard]] static std::optional<PetPackManifest> decode(std::string_view json);
  // Every present field under its key, sorted by key, indented.
  [[nodiscard]] std::string encoded() const;
};

}  // namespace corvane
