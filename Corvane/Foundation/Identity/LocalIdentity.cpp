/*
 * Finds out whose account the process runs under and which picture stands for that user.
 * `Sources::fromSystem` collects names, folders and a callable lookup for the accounts service;
 * the rest works from those values. `accountImage` starts the search on its first call and keeps
 * the outcome, found or not. The search goes from the accounts service to the face files in the
 * home folder and then to the picture folders, and the first file accepted by `usablePicture` ends
 * it.
 */
#include "Foundation/Identity/LocalIdentity.hpp"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <algorithm>
#include <dirent.h>
#include <memory>
#include <pwd.h>
#include <unistd.h>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <PlatformKit/Path.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// The first `count` user-perceived characters of UTF-8 `text` (all of it when shorter).
std::string leadingCharacters(const std::string& text, int32_t count) {
  const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status)) {
    return text;
  }
  characters->setText(unicode);
  // Boundaries are offsets into the UTF-16 string, so the cut is made there and converted
  // afterwards; `end` stays at the last boundary reached when the text runs out.
  int32_t end = characters->first();
  for (int32_t index = 0; index < count; ++index) {
    const int32_t next = characters->next();
    if (next == icu::BreakIterator::DONE) {
      break;
    }
    end = next;
  }
  std::string out;
  unicode.tempSubString(0, end).toUTF8String(out);
  return out;
}

// A folder that cannot be opened gives an empty list. Names come in the order readdir yields them,
// unsorted.
std::vector<std::string> listing(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(directory)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  ::closedir(directory);
  return names;
}

// "Me.JPG" gives "jpg"; a name whose only dot comes first, such as ".png", is a hidden file
// without an extension.
std::string lowercasedExtension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return {};
  }
  return Text::lowercased(std::string_view(name).substr(dot + 1));
}

// Two blocking steps: the user name leads to an object path, and that object's IconFile property
// is then read. Every failure, like an empty path, returns nothing, which lets the search go on.
std::optional<std::string> accountsServiceIcon(const std::string& userName) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) {
    return std::nullopt;
  }
  QDBusInterface accounts(QStringLiteral("org.freedesktop.Accounts"),
                          QStringLiteral("/org/freedesktop/Accounts"),
                          QStringLiteral("org.freedesktop.Accounts"), bus);
  accounts.setTimeout(2000);
  const QDBusReply<QDBusObjectPath> user =
      accounts.call(QStringLiteral("FindUserByName"), QString::fromStdString(userName));
  if (!user.isValid()) {
    return std::nullopt;
  }
  QDBusInterface properties(QStringLiteral("org.freedesktop.Accounts"), user.value().path(),
                            QStringLiteral("org.freedesktop.DBus.Properties"), bus);
  properties.setTimeout(2000);
  const QDBusReply<QDBusVariant> icon =
      properties.call(QStringLiteral("Get"), QStringLiteral("org.freedesktop.Accounts.User"),
                      QStringLiteral("IconFile"));
  if (!icon.isValid()) {
    return std::nullopt;
  }
  const QString path = icon.value().variant().toString();
  if (path.isEmpty()) {
    return std::nullopt;
  }
  return path.toStdString();
}

}  // namespace

LocalIdentity::Sources LocalIdentity::Sources::fromSystem() {
  Sources sources;
  passwd entry{};
  passwd* found = nullptr;
  std::string buffer(16384, '\0');
  // A result of 0 with `found` null means there is no such user, and the names stay empty.
  // Otherwise the entry's strings lie in `buffer`, so they are copied before it goes.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr) {
    sources.accountName = found->pw_name != nullptr ? found->pw_name : "";
    // The full name is the first field of the comment (GECOS) field.
    const std::string gecos = found->pw_gecos != nullptr ? found->pw_gecos : "";
    sources.fullName = gecos.substr(0, gecos.find(','));
  }
  const PlatformContext& context = PlatformContext::shared();
  sources.homeDirectory = context.homeDirectory;
  sources.systemRoot = context.systemRoot;
  sources.accountServiceIcon = accountsServiceIcon;
  return sources;
}

const std::vector<std::string>& LocalIdentity::pictureExtensions() {
  static const std::vector<std::string> extensions = {"png", "jpg", "jpeg", "tif", "tiff", "heic"};
  return extensions;
}

LocalIdentity::LocalIdentity(Sources sources) : sources_(std::move(sources)) {}

LocalIdentity& LocalIdentity::shared() {
  static LocalIdentity identity(Sources::fromSystem());
  return identity;
}

const std::optional<QImage>& LocalIdentity::accountImage() {
  // Callers arriving during the first search wait for it; after that the cache is not written
  // again, so the returned reference can be read from several threads.
  std::call_once(resolved_, [this] { accountImageCache_ = resolveAccountImage(); });
  return accountImageCache_;
}

std::optional<QImage> LocalIdentity::resolveAccountImage() const {
  std::vector<std::string> names;
  for (const std::string& name : {sources_.accountName, sources_.fullName}) {
    if (std::string clean = Text::trimmingWhitespaceAndNewlines(name); !clean.empty()) {
      names.push_back(std::move(clean));
    }
  }
  // Without a name the accounts service and the face files are both passed over.
  if (names.empty()) {
    return userPicturesDirectoryImage();
  }
  if (sources_.accountServiceIcon) {
    for (const std::string& name : names) {
      if (const std::optional<std::string> icon = sources_.accountServiceIcon(name)) {
        // An icon path that does not load is not final: the next name is tried, then the face
        // files.
        if (std::optional<QImage> picture = usablePicture(*icon)) {
          return picture;
        }
      }
    }
  }
  for (const char* face : {".face", ".face.icon"}) {
    if (std::optional<QImage> picture =
            usablePicture(Path::appendingComponent(sources_.homeDirectory, face))) {
      return picture;
    }
  }
  return userPicturesDirectoryImage();
}

std::optional<QImage> LocalIdentity::userPicturesDirectoryImage() const {
  const std::string accountName = Text::lowercased(sources_.accountName);
  const std::string fullName = Text::lowercased(sources_.fullName);
  const std::string fullNamePrefix = leadingCharacters(fullName, 4);
  const std::vector<std::string> folders = {
      Path::appendingComponent(sources_.homeDirectory, "Library/User Pictures"),
      sources_.systemRoot + "/Library/User Pictures"};
  for (const std::string& folder : folders) {
    struct Candidate {
      std::string name;
      int score;
    };
    std::vector<Candidate> candidates;
    for (std::string& name : listing(folder)) {
      const std::string lowered = Text::lowercased(name);
      // With account "jdoe" and full name "jane doe", "jdoe.png" scores 2, "jane.png" 1 through
      // the four-character prefix, and "jdoe-jane.png" 3. An empty name is found in every file and
      // lifts all scores alike.
      int score = lowered.find(accountName) != std::string::npos ? 2 : 0;
      if (lowered.find(fullName) != std::string::npos ||
          lowered.find(fullNamePrefix) != std::string::npos) {
        score += 1;
      }
      candidates.push_back({std::move(name), score});
    }
    // The stable sort keeps folder order among equal scores. Files scoring 0 stay in the list, so
    // a picture matching neither name can still be chosen last.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const Candidate& left, const Candidate& right) { return left.score > right.score; });
    for (const Candidate& candidate : candidates) {
      const std::vector<std::string>& allowed = pictureExtensions();
      if (std::find(allowed.begin(), allowed.end(), lowercasedExtension(candidate.name)) ==
          allowed.end()) {
        continue;
      }
      if (std::optional<QImage> picture =
              usablePicture(Path::appendingComponent(folder, candidate.name))) {
        return picture;
      }
    }
  }
  return std::nullopt;
}

std::string LocalIdentity::shortName() const {
  const std::string& name = sources_.fullName.empty() ? sources_.accountName : sources_.fullName;
  std::size_t start = 0;
  while (start < name.size()) {
    const std::size_t end = name.find(' ', start);
    // Leading spaces are stepped over one at a time, so "  jane doe" gives "jane". A name of
    // spaces alone leaves the loop and is returned whole.
    if (end != start) {
      return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    start = end + 1;
  }
  return name;
}

std::optional<QImage> usablePicture(const std::string& path) {
  QImage image;
  // A format that Qt has no reader for fails here like a missing file, and the caller goes on to
  // its next candidate.
  if (!image.load(QString::fromStdString(path))) {
    return std::nullopt;
  }
  if (image.isNull() || image.width() < LocalIdentity::minimumPictureSide ||
      image.height() < LocalIdentity::minimumPictureSide) {
    return std::nullopt;
  }
  return image;
}

}  // namespace corvane
