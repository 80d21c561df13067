// The places where the user's secrets and the system's own programs live. Nothing that cleans,
// scans or is configured from outside may reach into them: the path gate blocks them, and a
// folder named by the environment (an XDG variable, user-dirs.dirs) is refused inside them.
#pragma once

#include <array>
#include <string_view>

namespace corvane::SecretFolders {

// Below the home folder: the original platform's keychains, mail, messages and cloud
// documents, then the key stores both platforms share.
inline constexpr std::array<std::string_view, 7> homeSuffixes = {"/Library/Keychains",
                                                                 "/Library/Mail",
                                                                 "/Library/Messages",
                                                                 "/Library/Mobile Documents",
                                                                 "/.ssh",
                                                                 "/.aws",
                                                                 "/.gnupg"};

// Absolute: the system and its programs (looked up under a system root where one is used).
inline constexpr std::array<std::string_view, 5> systemPaths = {"/System", "/usr/bin", "/usr/sbin",
                                                                "/bin", "/sbin"};

// Below the home folder on Linux: the NSS certificate and key database, and Thunderbird's mail.
inline constexpr std::array<std::string_view, 2> linuxHomeSuffixes = {"/.pki", "/.thunderbird"};

// Below the XDG data folder: the GNOME and KDE keyrings and the mail stores of Evolution, KMail
// and Geary.
inline constexpr std::array<std::string_view, 5> dataFolderNames = {
    "keyrings", "kwalletd", "evolution", "local-mail", "geary"};

// `path` (standardised) is one of the places above, or lies inside one, in any letter case, for
// the user whose home is `home` and data folder `dataFolder`; an empty `dataFolder` leaves the
// data folder's places out. System paths are taken as they are, under "/".
[[nodiscard]] bool contains(std::string_view path, std::string_view home,
                            std::string_view dataFolder);

}  // namespace corvane::SecretFolders
