// The picture and short name of the user running the application, found without asking for any
// permission, so a page can greet the user with their own account picture.
#pragma once

#include <QImage>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

class LocalIdentity {
 public:
  // Where the identity comes from; `fromSystem()` reads this process's user.
  struct Sources {
    std::string accountName;  // the login name
    std::string fullName;     // the user database's full name, possibly empty
    std::string homeDirectory;
    // Prefix of the system's picture folder ("/Library/User Pictures"); empty on a real machine.
    std::string systemRoot;
    // The account picture file that the accounts service names for a user, if any.
    std::function<std::optional<std::string>(const std::string& userName)> accountServiceIcon;

    [[nodiscard]] static Sources fromSystem();
  };

  // Picture file extensions of the picture-folder search, compared in lower case.
  static const std::vector<std::string>& pictureExtensions();
  // A picture smaller than this on either side is not used.
  static constexpr int minimumPictureSide = 16;

  explicit LocalIdentity(Sources sources);
  LocalIdentity(const LocalIdentity&) = delete;
  LocalIdentity& operator=(const LocalIdentity&) = delete;

  [[nodiscard]] static LocalIdentity& shared();

  // The account picture, or none. Resolved on first use and kept for the life of the object, also
  // when none was found: a picture added later shows after a restart. In order: the accounts
  // service's icon for the account name, then for the full name; the home's ".face" (or
  // ".face.icon"); then the picture folders home + "/Library/User Pictures" and
  // "/Library/User Pictures", best match to the user's names first.
  [[nodiscard]] const std::optional<QImage>& accountImage();

  // The first space-separated word of the full name, or of the account name when the full name
  // is empty; a name of spaces only is returned unchanged.
  [[nodiscard]] std::string shortName() const;

 private:
  [[nodiscard]] std::optional<QImage> resolveAccountImage() const;
  [[nodiscard]] std::optional<QImage> userPicturesDirectoryImage() const;

  Sources sources_;
  std::once_flag resolved_;
  std::optional<QImage> accountImageCache_;
};

// A picture file as an image when it loads and is at least 16 by 16.
[[nodiscard]] std::optional<QImage> usablePicture(const std::string& path);

}  // namespace corvane
