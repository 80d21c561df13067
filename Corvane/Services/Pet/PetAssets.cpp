/*
 * Finds the still picture for a mood, first in the active pack when the caller prefers one, then
 * among image files on disk or in the compiled-in resources. resolvedImage asks for the pack's
 * frame and falls back to PetImageLibrary, which reads files through lookUp once per mood and
 * answers later requests from its cache. One mutex guards that cache. A mood without a picture
 * gets idle's, and when that is missing too the result is empty.
 */
#include "Services/Pet/PetAssets.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <filesystem>

#include "Services/Pet/PetPackFrameCache.hpp"
#include "Services/Pet/PetPackStore.hpp"

namespace corvane {
namespace {

QString word(PetMood mood) {
  return QString::fromLatin1(rawValue(mood).data(), static_cast<qsizetype>(rawValue(mood).size()));
}

QString capitalised(const QString& text) {
  return text.left(1).toUpper() + text.mid(1);
}

// Empty both when the file is absent and when it exists but cannot be decoded, so lookUp goes on
// to its next name either way.
std::optional<QImage> loaded(const QString& path) {
  if (!QFileInfo::exists(path)) {
    return std::nullopt;
  }
  QImage image;
  if (!image.load(path) || image.isNull()) {
    return std::nullopt;
  }
  return image;
}

}  // namespace

PetImageLocations PetImageLocations::application() {
  // Without an application object there is no executable folder, so `resources` stays empty and
  // lookUp skips those files.
  const QString executableFolder =
      QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
  return {QStringLiteral(":/Corvane/Pet/images"),
          executableFolder.isEmpty() ? QString()
                                     : executableFolder + QStringLiteral("/../share/corvane")};
}

PetImageLibrary::PetImageLibrary(PetImageLocations locations) : locations_(std::move(locations)) {}

PetImageLibrary& PetImageLibrary::shared() {
  static PetImageLibrary library(PetImageLocations::application());
  return library;
}

std::optional<QImage> PetImageLibrary::image(PetMood mood, PetSkin) {
  // Held during the file reads as well, so two threads asking at once load a mood only once.
  const std::lock_guard lock(mutex_);
  for (const PetMood candidate : {mood, PetMood::idle}) {
    auto& entry = cache_[static_cast<std::size_t>(candidate)];
    // The outer optional tells whether the mood was looked up, the inner one whether a picture was
    // found, so a miss is kept too and not searched for again.
    if (!entry.has_value()) {
      entry = lookUp(candidate);
    }
    if (entry->has_value() || candidate == PetMood::idle) {
      return *entry;
    }
  }
  return std::nullopt;
}

std::optional<QImage> PetImageLibrary::lookUp(PetMood mood) const {
  const QString m = word(mood);
  const QString big = capitalised(m);
  if (!locations_.namedImages.isEmpty()) {
    for (const QString& name : {QStringLiteral("Pet_b_") + m, QStringLiteral("Pet") + big,
                                QStringLiteral("pet_b_") + m, QStringLiteral("pet_") + m}) {
      if (auto image =
              loaded(locations_.namedImages + QLatin1Char('/') + name + QStringLiteral(".png"))) {
        return image;
      }
    }
  }
  if (locations_.resources.isEmpty()) {
    return std::nullopt;
  }
  // All folders are tried for one base name before the next name, so "pet_b_" in a subfolder wins
  // over "pet_" at the top.
  for (const QString& base :
       {QStringLiteral("pet_b_") + m, QStringLiteral("pet_") + m, QStringLiteral("Pet") + big}) {
    for (const QString& folder :
         {QString(), QStringLiteral("/Pet"), QStringLiteral("/Resources/Pet")}) {
      if (auto image = loaded(locations_.resources + folder + QLatin1Char('/') + base +
                              QStringLiteral(".png"))) {
        return image;
      }
    }
  }
  return std::nullopt;
}

namespace PetAssets {

std::optional<QImage> image(PetMood mood, PetSkin skin) {
  return PetImageLibrary::shared().image(mood, skin);
}

std::optional<QImage> resolvedImage(PetMood mood, PetSkin skin, bool preferPack) {
  // Returns before the shared pack store and frame cache are touched.
  if (!preferPack) {
    return image(mood, skin);
  }
  return resolvedImage(mood, skin, preferPack, PetPackStore::shared(), PetPackFrameCache::shared(),
                       PetImageLibrary::shared());
}

std::optional<QImage> resolvedImage(PetMood mood, PetSkin skin, bool preferPack,
                                    const PetPackStore& store, PetPackFrameCache& frames,
                                    PetImageLibrary& images) {
  if (preferPack) {
    if (const PetPack* pack = store.activePack()) {
      const std::filesystem::path folder =
          std::filesystem::path(pack->spritesheetURL).parent_path();
      // A pack that yields no frame for the mood falls through to the built-in images.
      if (auto frame = frames.image(folder.filename().string(), folder.string(),
                                    pack->spritesheetURL, pack->frameIndex(mood), pack->manifest)) {
        return frame;
      }
    }
  }
  return images.image(mood, skin);
}

}  // namespace PetAssets
}  // namespace corvane
