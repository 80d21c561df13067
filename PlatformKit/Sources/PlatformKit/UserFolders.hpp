// The folders of one user that the engines look in: the home folder, its XDG data, config and
// cache folders, and the user folders (Downloads, Desktop, ...) that user-dirs.dirs may name in
// the user's own language. Folders named from outside are checked before they are trusted, so a
// hostile or mistaken value never turns the home folder or a secret place into a cache.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct UserFolders {
  std::string home;
  std::string data;    // $XDG_DATA_HOME, else home/.local/share
  std::string config;  // $XDG_CONFIG_HOME, else home/.config
  std::string cache;   // $XDG_CACHE_HOME, else home/.cache
  // XDG_DOWNLOAD_DIR, XDG_DESKTOP_DIR, ... of user-dirs.dirs, else the English names below home.
  std::string downloads;
  std::string desktop;
  std::string documents;
  std::string pictures;
  std::string music;
  std::string videos;

  // Every folder at its default below `home` (standardised).
  [[nodiscard]] static UserFolders defaultsFor(std::string_view home);

  // Where this user keeps what the home folder's `folder` ("Downloads", "/Movies", ".cache", ...)
  // holds on the original platform, when that is another folder: the user folder of the same
  // kind (Videos for Movies), or the XDG cache, config or data folder for ".cache", ".config" and
  // ".local/share". Nothing for any other name, or when it is the home's folder itself.
  [[nodiscard]] std::optional<std::string> counterpartOf(std::string_view folder) const;

  // A folder named from outside may stand for one of the above: it is absolute, neither "/" nor
  // the home folder nor one of its ancestors, and not inside a secret place of the user whose
  // home is `home` and data folder `dataFolder` (empty: judging the data folder itself). Compared
  // lexically after standardising; nothing is read.
  [[nodiscard]] static bool isAcceptable(std::string_view folder, std::string_view home,
                                         std::string_view dataFolder);

  // The assignments of a user-dirs.dirs text ("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\""), by
  // variable name, each value unquoted, unescaped and with a leading "$HOME" replaced by `home`.
  // Lines that are comments, malformed, or whose value is neither "$HOME"-relative nor absolute
  // are left out; a later line wins. The values are not checked.
  [[nodiscard]] static std::map<std::string, std::string> parseUserDirs(std::string_view text,
                                                                        std::string_view home);

  friend bool operator==(const UserFolders&, const UserFolders&) = default;
};

}  // namespace corvane
