// The mood images that ship with the application, looked up by name. None ship today, so every
// lookup misses and the pet view draws the knight.
#pragma once

#include <QImage>
#include <QString>
#include <array>
#include <mutex>
#include <optional>

#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/PetSkin.hpp"

namespace corvane {

class PetPackStore;
class PetPackFrameCache;

// Where the images are looked for. Named images are "<namedImages>/NAME.png"; resource files are
// "BASE.png" at the top of `resources`, then in its "Pet" and "Resources/Pet" subfolders.
struct PetImageLocations {
  QString namedImages;
  QString resources;

  // The application's: its compiled-in resources and the data folder beside its executable.
  [[nodiscard]] static PetImageLocations application();
};

// Looks mood images up and keeps each mood's result, found or not, since the pet asks every frame.
class PetImageLibrary {
 public:
  explicit PetImageLibrary(PetImageLocations locations);
  PetImageLibrary(const PetImageLibrary&) = delete;
  PetImageLibrary& operator=(const PetImageLibrary&) = delete;

  [[nodiscard]] static PetImageLibrary& shared();

  // The mood's image, else idle's; the skin does not enter the lookup. Any thread.
  [[nodiscard]] std::optional<QImage> image(PetMood mood, PetSkin skin);

 private:
  [[nodiscard]] std::optional<QImage> lookUp(PetMood mood) const;

  PetImageLocations locations_;
  std::mutex mutex_;
  std::array<std::optional<std::optional<QImage>>, 6> cache_;
};

namespace PetAssets {

// The shared library's image for the mood.
[[nodiscard]] std::optional<QImage> image(PetMood mood, PetSkin skin);

// With `preferPack`, the still frame of the active pack for the mood when there is one;
// otherwise `image`. Main thread.
[[nodiscard]] std::optional<QImage> resolvedImage(PetMood mood, PetSkin skin, bool preferPack);
// The same over a given store, frame cache and built-in images.
[[nodiscard]] std::optional<QImage> resolvedImage(PetMood mood, PetSkin skin, bool preferPack,
                                                  const PetPackStore& store,
                                                  PetPackFrameCache& frames,
                                                  PetImageLibrary& images);

}  // namespace PetAssets
}  // namespace corvane
