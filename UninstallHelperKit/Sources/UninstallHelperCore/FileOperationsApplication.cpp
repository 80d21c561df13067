// Whether an entry is an application bundle the helper may move at all, read through descriptors
// without following links.
#include <array>
#include <cerrno>
#include <string>
#include <unistd.h>

#include <sys/stat.h>

#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/Text.hpp>
#include <UninstallHelperCore/FileOperations.hpp>

namespace corvane::FileOperations {
namespace {

// Bounds the buffer that `readApplicationMetadata` allocates from the size fstat reports.
constexpr std::size_t maximumInfoBytes = 1048576;
constexpr std::size_t linkBufferSize = 1024;
constexpr std::size_t maximumLeafBytes = 255;
// The extension takes four characters, so five demand at least one before it: "A.app" passes and
// ".app" does not.
constexpr std::size_t minimumBundleCharacters = 5;
constexpr std::string_view bundleExtension = ".app";
constexpr std::string_view wrapperName = "Wrapper";

// Identifier prefixes of bundles the helper never moves, compared lower-cased.
constexpr std::array<std::string_view, 3> protectedPrefixes = {"com.apple.", "com.corvane.",
                                                               "zir.oruziru.rod."};
// Needs a test of its own because the matching prefix ends with a dot. The dot keeps an identifier
// that merely continues the last word from counting as the product's.
constexpr std::string_view productIdentifier = "zir.oruziru.rod";

// The errno stays empty where no system call failed, as when the file ends early.
UninstallCoreFailure unavailable(std::optional<int> errorNumber = std::nullopt) {
  return UninstallCoreFailure{std::string(UninstallCoreFailure::applicationMetadataUnavailable),
                              errorNumber};
}

UninstallCoreFailure invalid() {
  return UninstallCoreFailure::plain(UninstallCoreFailure::applicationMetadataInvalid);
}

// A single path component.
bool isLeafName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= maximumLeafBytes &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The upper limit from `isLeafName` counts bytes, while the minimum here counts characters.
bool isBundleName(std::string_view name) {
  return isLeafName(name) && Text::characterCount(name) >= minimumBundleCharacters &&
         name.ends_with(bundleExtension);
}

// Owns the open folder, so it remains usable after the handles of the folders above it are closed.
// `wrapped` records which layout was found and decides whether the mobile checks run.
struct MetadataDirectory {
  DirectoryHandle directory;
  bool wrapped = false;  // a wrapped mobile application, checked through its inner bundle
};

// The inner bundle a "WrappedBundle" link names: exactly "Wrapper/NAME.app".
CoreExpected<std::string> wrappedBundleName(int bundle) {
  std::array<char, linkBufferSize> buffer{};
  const ssize_t length = ::readlinkat(bundle, "WrappedBundle", buffer.data(), buffer.size());
  if (length < 0) {
    return Unexpected(unavailable(errno));
  }
  const std::string_view text(buffer.data(), static_cast<std::size_t>(length));
  // readlinkat cuts a long target without an error, so a completely filled buffer may hold only
  // part of it and is refused. The longest accepted target is 1023 bytes.
  if (static_cast<std::size_t>(length) >= linkBufferSize || !Text::isValidUTF8(text)) {
    return Unexpected(invalid());
  }
  // "Wrapper/Foo.app" splits at index 7 into "Wrapper" and "Foo.app". An absolute target has an
  // empty first part and fails the comparison.
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos || text.substr(0, slash) != wrapperName) {
    return Unexpected(invalid());
  }
  const std::string_view inner = text.substr(slash + 1);
  // A second slash, as in "Wrapper/A/B.app", is refused here because the rest must be a single
  // component.
  if (!isBundleName(inner)) {
    return Unexpected(invalid());
  }
  return std::string(inner);
}

// The folder that holds the bundle's "Info.plist".
CoreExpected<MetadataDirectory> applicationMetadataDirectory(const DirectoryHandle& bundle) {
  struct stat contents {};
  // An entry named "Contents" settles the layout whatever its type. If it is a link or a file,
  // `openChild` fails and the wrapped layout is not tried.
  if (::fstatat(bundle.fd(), "Contents", &contents, AT_SYMLINK_NOFOLLOW) == 0) {
    CoreExpected<DirectoryHandle> folder = openChild(bundle.fd(), "Contents");
    if (!folder) {
      return Unexpected(folder.error());
    }
    return MetadataDirectory{std::move(folder).value(), false};
  }
  // Only a missing "Contents" leads on to the wrapped layout; other errors end the check, so an
  // unreadable bundle is not taken for a wrapped one.
  if (errno != ENOENT) {
    return Unexpected(unavailable(errno));
  }
  const CoreExpected<std::string> inner = wrappedBundleName(bundle.fd());
  if (!inner) {
    return Unexpected(inner.error());
  }
  // The link only supplies a name and is never followed: "Wrapper" and the inner bundle are opened
  // one after the other, each refusing a link in its place.
  const CoreExpected<DirectoryHandle> wrapper = openChild(bundle.fd(), wrapperName);
  if (!wrapper) {
    return Unexpected(wrapper.error());
  }
  CoreExpected<DirectoryHandle> application = openChild(wrapper->fd(), *inner);
  if (!application) {
    return Unexpected(application.error());
  }
  // A mobile bundle keeps its "Info.plist" at its top level.
  return MetadataDirectory{std::move(application).value(), true};
}

// The parsed "Info.plist" of `directory`, read in one buffer of its exact size.
CoreExpected<PropertyValue::Dictionary> readApplicationMetadata(const DirectoryHandle& directory) {
  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO bears this name; the
  // regular-file test below then refuses it.
  const UniqueFd file(
      ::openat(directory.fd(), "Info.plist", O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!file) {
    return Unexpected(unavailable(errno));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) {
    return Unexpected(UninstallCoreFailure::posix(UninstallCoreFailure::statFailed, errno));
  }
  // The signed size is tested for being below 1 before the cast, so a negative value cannot turn
  // into a huge one.
  if (!S_ISREG(status.st_mode) || status.st_size < 1 ||
      static_cast<std::size_t>(status.st_size) > maximumInfoBytes) {
    return Unexpected(invalid());
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t filled = 0;
  // A read may return fewer bytes than asked, so the loop continues at `filled`. Bytes appended
  // after the fstat are not read.
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return Unexpected(unavailable(errno));
    }
    // The file ended before the size fstat gave, so it shrank meanwhile, and a partial list is not
    // parsed.
    if (count == 0) {
      return Unexpected(unavailable());
    }
    filled += static_cast<std::size_t>(count);
  }
  const Result<PropertyValue> parsed = PropertyList::parse(bytes);
  // A list that parses but has something other than a dictionary at its top is invalid too.
  if (!parsed || parsed->dictionary() == nullptr) {
    return Unexpected(invalid());
  }
  return *parsed->dictionary();
}

bool isProtectedIdentifier(std::string_view identifier) {
  const std::string lowered = Text::lowercased(identifier);
  if (lowered == productIdentifier) {
    return true;
  }
  for (const std::string_view prefix : protectedPrefixes) {
    if (lowered.starts_with(prefix)) {
      return true;
    }
  }
  return false;
}

// The checks of a wrapped mobile application's inner bundle.
CoreStatus validateMobileApplication(const DirectoryHandle& metadata, const PropertyValue& info) {
  const std::optional<std::string> packageType = info.stringMember("CFBundlePackageType");
  const PropertyValue* platforms = info.member("CFBundleSupportedPlatforms");
  const std::optional<std::vector<std::string>> platformList =
      platforms != nullptr ? platforms->stringList() : std::nullopt;
  const std::optional<std::string> executable = info.stringMember("CFBundleExecutable");
  // A missing member compares unequal to the wanted value and so fails as well. The platform list
  // must hold exactly this one entry; a second platform is refused. The executable must be a
  // single component, which keeps the lookup below inside the bundle.
  if (packageType != "APPL" || platformList != std::vector<std::string>{"iPhoneOS"} ||
      !executable || !isLeafName(*executable)) {
    return Unexpected(invalid());
  }
  // `identity` takes a link as the link, so an executable that is a link fails the regular-file
  // test.
  const CoreExpected<UninstallFileIdentity> program = identity(metadata.fd(), *executable);
  if (!program) {
    return Unexpected(program.error());
  }
  if (program->kind != S_IFREG) {
    return Unexpected(invalid());
  }
  return {};
}

CoreStatus validateOpenApplication(const DirectoryHandle& bundle) {
  const CoreExpected<MetadataDirectory> metadata = applicationMetadataDirectory(bundle);
  if (!metadata) {
    return Unexpected(metadata.error());
  }
  CoreExpected<PropertyValue::Dictionary> dictionary = readApplicationMetadata(metadata->directory);
  if (!dictionary) {
    return Unexpected(dictionary.error());
  }
  const PropertyValue info(std::move(dictionary).value());
  const std::optional<std::string> identifier = info.stringMember("CFBundleIdentifier");
  if (!identifier || identifier->empty()) {
    return Unexpected(invalid());
  }
  // Tested before the mobile checks, so a protected bundle is reported as protected even if its
  // other members are invalid.
  if (isProtectedIdentifier(*identifier)) {
    return Unexpected(UninstallCoreFailure::plain(UninstallCoreFailure::protectedApplication));
  }
  return metadata->wrapped ? validateMobileApplication(metadata->directory, info) : CoreStatus{};
}

}  // namespace

CoreStatus validateApplication(int directory, std::string_view name) {
  const CoreExpected<DirectoryHandle> bundle = openChild(directory, name);
  if (!bundle) {
    return Unexpected(bundle.error());
  }
  CoreStatus checked = validateOpenApplication(*bundle);
  // Failed opens and stats inside the bundle become the metadata failure, with their errno kept. A
  // caller that sees the open failure therefore knows that the entry itself could not be opened.
  if (!checked && (checked.error().code == UninstallCoreFailure::openFailed ||
                   checked.error().code == UninstallCoreFailure::statFailed)) {
    return Unexpected(unavailable(checked.error().errorNumber));
  }
  return checked;
}

}  // namespace corvane::FileOperations
