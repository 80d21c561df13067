// The one owner of the installed pet packs: lists the pack folders under the product's data
// folder + "/PetPacks", keeps the selected pack's id in the defaults ("pet.pack.activeId"),
// selects, removes (into the Trash) and installs packs from ZIP archives. Main thread, except
// `prepareAndInstall`, which an import runs on a worker.
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <PetArchiveKit/PetArchiveExtractor.hpp>
#include <PetArchiveKit/PetPackError.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/Pet/PetPack.hpp"

namespace corvane {

class PetPackFrameCache;
class UserDefaults;

class PetPackStore {
 public:
  static constexpr std::string_view activeIdKey = "pet.pack.activeId";
  // The file-layer code of a name that is no file name, beside PlatformError's file codes.
  static constexpr int fileReadInvalidFileName = 258;

  struct Environment {
    PlatformContext context;  // its data folder holds the packs, its temporary folder imports
    UserDefaults& defaults;
    PetPackFrameCache& frames;
    PetArchiveLimits limits{};
  };

  // Reads the stored selection and lists the packs.
  explicit PetPackStore(Environment environment);
  PetPackStore(const PetPackStore&) = delete;
  PetPackStore& operator=(const PetPackStore&) = delete;

  [[nodiscard]] static PetPackStore& shared();

  [[nodiscard]] const std::vector<PetPack>& packs() const { return packs_; }
  [[nodiscard]] const std::optional<std::string>& activePackId() const { return activePackId_; }
  // Stores the id, or removes the key when absent; also when unchanged.
  void setActivePackId(std::optional<std::string> id);
  [[nodiscard]] const PetPack* activePack() const;
  // The pack folder root; empty when the user has no data folder.
  [[nodiscard]] std::string rootPath() const;

  void reload();
  void selectPack(std::string_view id);
  // Moves the pack's folder into the Trash. Refusals: an id that is no pack id
  // (`fileReadInvalidFileName`), a folder that resolves outside the root (fileReadNoPermission),
  // none there (fileNoSuchFile); a failed move is returned as it failed. Each leaves all as it was.
  Status removePack(std::string_view id);

  // Everything an import does off the main thread: extract, check, build the pack beside the
  // installed ones under a hidden name and move it into place. Leaves no working folder behind.
  [[nodiscard]] static PetPackOutcome<PetPack> prepareAndInstall(const std::string& zipPath,
                                                                 const std::string& rootPath,
                                                                 const std::string& temporaryFolder,
                                                                 std::stop_token stop,
                                                                 const PetArchiveLimits& limits);
  // On the main thread after `prepareAndInstall`: forgets stale frames of that id, lists the
  // packs and selects the new one.
  PetPackOutcome<PetPack> finishImport(PetPackOutcome<PetPack> prepared);
  // Both steps on the calling thread.
  PetPackOutcome<PetPack> importZip(const std::string& zipPath, std::stop_token stop = {});

  [[nodiscard]] const Environment& environment() const { return environment_; }

  // After every change of `packs` or `activePackId`.
  Signal<> changed;

 private:
  Environment environment_;
  std::vector<PetPack> packs_;
  std::optional<std::string> activePackId_;
};

}  // namespace corvane
