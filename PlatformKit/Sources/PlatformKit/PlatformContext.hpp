// Where the engines find the machine: the home folder, the application folders, the temporary
// and XDG folders, the user's Trash, the clocks, and a prefix under which every absolute system
// path is looked up. Every engine that reads the file system takes one, so tests run against a
// fixture tree and never against the real machine.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/Expected.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane {

struct PlatformContext {
  // The product's folder name under the data folder, and the application's identifier.
  static constexpr std::string_view productFolderName = "Corvane";
  static constexpr std::string_view bundleIdentifier = "zir.oruziru.rod";

  std::string homeDirectory;
  // "/Applications", the home's "Applications", "/Users/Shared", "/System/Applications"
  // (system ones under `systemRoot`).
  std::vector<std::string> applicationRoots;
  std::string temporaryDirectory;
  std::string dataHome;    // $XDG_DATA_HOME, else home/.local/share
  std::string configHome;  // $XDG_CONFIG_HOME, else home/.config
  std::string cacheHome;   // $XDG_CACHE_HOME, else home/.cache
  // The user folders that $XDG_CONFIG_HOME/user-dirs.dirs names, else the English names below
  // the home folder.
  std::string downloadsDirectory;
  std::string desktopDirectory;
  std::string documentsDirectory;
  std::string picturesDirectory;
  std::string musicDirectory;
  std::string videosDirectory;
  // Prefix of every absolute system path ("/Library/Logs", "/var/log"); empty on a real machine.
  std::string systemRoot;
  std::shared_ptr<const Clock> clock;

  // The folders of the user whose home is `home` (absent: this context's home): this context's
  // own for its own home, else every folder at its default below `home`.
  [[nodiscard]] UserFolders userFolders(std::optional<std::string_view> home = {}) const;
  // Makes `folders` this context's home, XDG and user folders.
  void adoptUserFolders(UserFolders folders);

  // The folder T that stands for the Trash of the user whose home is `home` (absent: this
  // context's home): the data folder's "Trash/files" for this context's own home, else
  // home/.local/share/Trash/files.
  [[nodiscard]] std::string userTrashFolder(std::optional<std::string_view> home = {}) const;

  // An absolute system path as found on this machine: prefixed with `systemRoot`, with the
  // "/private" of "/private/var", "/private/tmp" and "/private/etc" dropped.
  [[nodiscard]] std::string systemPath(std::string_view absolutePath) const;

  // data/Corvane, where the product keeps its state files.
  [[nodiscard]] std::string productDataFolder() const;
  // data/zir.oruziru.rod, the folder named by the application's identifier.
  [[nodiscard]] std::string bundleDataFolder() const;

  // A context for `home` with every folder at its XDG default below it and the system clocks.
  [[nodiscard]] static PlatformContext forHome(std::string home, std::string systemRoot = {},
                                               std::string temporaryDirectory = "/tmp");

  // The environment variable that names a folder standing for "/" (`systemRoot`), so that the
  // application can be run by hand on a fixture without reading the machine's system folders.
  static constexpr std::string_view systemRootVariable = "CORVANE_SYSTEM_ROOT";

  // The system root that a value of `systemRootVariable` names: the standardised path of an
  // existing folder, empty for "/" itself; an error text saying why the value is refused when it is
  // not the absolute path of an existing folder.
  [[nodiscard]] static Expected<std::string, std::string> systemRootNamed(std::string_view value);

  // The context of this process, read from its environment and the user database. A refused
  // `systemRootVariable` is reported on standard error and the machine's own root is kept. The
  // XDG folders and the user folders of user-dirs.dirs are taken only when
  // `UserFolders::isAcceptable` (the data folder first, the others judged with it); a refused one
  // keeps its default.
  [[nodiscard]] static PlatformContext fromEnvironment();

  // The context of this process, built once on first use.
  [[nodiscard]] static const PlatformContext& shared();
};

}  // namespace corvane
