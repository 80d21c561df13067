// A pet pack store over a private home: its data folder holds the packs and the Trash, its own
// defaults file and temporary folder, and a frame cache of its own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "PetPackFixtures.hpp"
#include "Services/Pet/PetPackFrameCache.hpp"
#include "Services/Pet/PetPackStore.hpp"

namespace corvane::testing {

struct PetPackStoreFixture {
  TemporaryDirectory home;
  TemporaryDirectory temporary;
  NotificationCenter notifications;
  UserDefaults defaults{home / "defaults.json", notifications};
  PetPackFrameCache frames;
  PlatformContext context = PlatformContext::forHome(home.path(), {}, temporary.path());
  std::string root = context.productDataFolder() + "/PetPacks";
  std::unique_ptr<PetPackStore> store;

  PetPackStore& open() {
    store = std::make_unique<PetPackStore>(PetPackStore::Environment{context, defaults, frames});
    return *store;
  }

  // A pack folder `name` with `manifest` as its pet.json and a 4 × 2 sheet of 100-pixel cells.
  std::string addPack(const std::string& name, const nlohmann::json& manifest,
                      const std::string& sheetName = "sheet.png") const {
    const std::string folder = root + "/" + name;
    std::filesystem::create_directories(folder);
    saveImage(fixtureSheet(4, 2, 100, 100), folder + "/" + sheetName);
    writeText(folder + "/pet.json", manifest.dump());
    return folder;
  }

  static nlohmann::json manifest(const std::string& id, const std::string& displayName) {
    return {{"id", id},
            {"displayName", displayName},
            {"spritesheetPath", "sheet.png"},
            {"columns", 4},
            {"rows", 2}};
  }

  static void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }

  [[nodiscard]] std::string trashFiles() const { return context.userTrashFolder(); }
};

}  // namespace corvane::testing
