// The proofs the store reading relies on, the manifest reader and parser, model names and the
// graph's hash.
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <CleanupKit/AITools/Detail/AIOllamaGraph.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Sha256.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::AIOllamaInventory::Detail {
namespace {

constexpr std::string_view digestPrefix = "sha256:";
constexpr std::string_view manifestMediaType =
    "application/vnd.docker.distribution.manifest.v2+json";
// The config is not counted here, so a manifest may hold up to 513 descriptors.
constexpr std::size_t maxLayers = 512;

// Of the write bits, only the one for others is tested: a file of this user with mode 0775 passes,
// with 0777 it does not.
bool isOwnAndClosed(const struct stat& status) {
  return status.st_uid == ::getuid() && (status.st_mode & S_IWOTH) == 0;
}

// Resolving must give back the very same text. A link anywhere on the path, a ".." or a missing
// component therefore fails the test, and callers have to pass paths that are already resolved.
bool isCanonical(std::string_view path) {
  const std::optional<std::string> resolved = physical(path);
  return resolved && *resolved == path;
}

bool isNameStart(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '_';
}

// One of host, namespace, model or tag: bounded, plain ASCII, "." not in the namespace and ":"
// only in the host.
bool isValidComponent(std::string_view name, std::size_t limit, bool allowsDot, bool allowsColon) {
  // The order matters: front() may not be called on an empty name. The first character is held to
  // the stricter rule, so "-x" and ".x" fail even where a dot is allowed.
  if (name.empty() || name.size() > limit ||
      !isNameStart(static_cast<unsigned char>(name.front()))) {
    return false;
  }
  // As a model, "a1.5" passes; as a namespace, which allows no dot, it fails.
  return std::all_of(name.begin() + 1, name.end(), [&](char character) {
    const auto byte = static_cast<unsigned char>(character);
    return isNameStart(byte) || byte == '-' || (byte == '.' && allowsDot) ||
           (byte == ':' && allowsColon);
  });
}

// Changes A to Z and nothing else, so the result does not depend on the locale.
std::string asciiLowercased(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](char character) {
    return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                                : character;
  });
  return lowered;
}

// A descriptor's digest and size, or nothing when it breaks a rule.
std::optional<std::pair<std::string, std::uint64_t>> descriptor(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto digest = value.find("digest");
  const auto size = value.find("size");
  const auto mediaType = value.find("mediaType");
  // The parser stores a whole number without a sign as unsigned, so a size of -1 or 1.0 is refused
  // here. The string test must come before get_ref, which fails on another type.
  if (digest == value.end() || !digest->is_string() || size == value.end() ||
      !size->is_number_unsigned() || mediaType == value.end() || !mediaType->is_string() ||
      mediaType->get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  std::string text = digest->get<std::string>();
  if (!isDigest(text)) {
    return std::nullopt;
  }
  return std::pair{std::move(text), size->get<std::uint64_t>()};
}

}  // namespace

// Turns "sha256:ab" into "<root>/blobs/sha256-ab". The min() keeps substr from throwing when the
// text is shorter than the prefix; the name then ends after "sha256-".
std::string blobPath(std::string_view root, std::string_view digest) {
  return std::string(root) + "/blobs/sha256-" +
         std::string(digest.substr(std::min(digestPrefix.size(), digest.size())));
}

// The length is 7 characters of prefix and 64 hex digits. Upper case is refused, so one digest has
// one spelling as a map key, and no "/" or "." can get into a blob's path.
bool isDigest(std::string_view digest) {
  return digest.size() == 71 && digest.starts_with(digestPrefix) &&
         std::all_of(digest.begin() + 7, digest.end(), [](char character) {
           return (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
         });
}

std::optional<std::string> physical(std::string_view path) {
  const std::string text(path);
  // Given a null buffer, realpath allocates the result itself, and the caller has to release it
  // with free. A path that does not exist gives nothing.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(text.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    return std::nullopt;
  }
  return Path::standardize(resolved.get());
}

// Sums up a status as text that is compared for equality. The change time is included because it
// moves even when a program sets the modification time back; the access time is left out, so
// reading a file does not alter its signature. The colons keep neighbouring numbers apart: 1 and
// 23 give "1:23", 12 and 3 give "12:3".
std::string signature(const struct stat& status) {
  const std::array<std::string, 11> fields = {
      std::to_string(static_cast<std::uint64_t>(status.st_dev)),
      std::to_string(static_cast<std::uint64_t>(status.st_ino)),
      std::to_string(static_cast<std::uint16_t>(status.st_mode)),
      std::to_string(static_cast<std::uint32_t>(status.st_uid)),
      std::to_string(static_cast<std::uint64_t>(status.st_nlink)),
      std::to_string(static_cast<std::int64_t>(status.st_size)),
      std::to_string(static_cast<std::int64_t>(status.st_blocks)),
      std::to_string(static_cast<std::int64_t>(status.st_mtim.tv_sec)),
      std::to_string(static_cast<std::int64_t>(status.st_mtim.tv_nsec)),
      std::to_string(static_cast<std::int64_t>(status.st_ctim.tv_sec)),
      std::to_string(static_cast<std::int64_t>(status.st_ctim.tv_nsec)),
  };
  std::string text = fields.front();
  for (std::size_t index = 1; index < fields.size(); ++index) {
    text += ":" + fields[index];
  }
  return text;
}

std::optional<std::string> directoryProof(std::string_view path) {
  struct stat status {};
  // lstat does not follow a link put in place of the folder after the canonical test, so such a
  // link fails S_ISDIR.
  if (!isCanonical(path) || ::lstat(std::string(path).c_str(), &status) != 0 ||
      !S_ISDIR(status.st_mode) || !isOwnAndClosed(status)) {
    return std::nullopt;
  }
  return signature(status);
}

std::optional<Proof> fileProof(std::string_view path) {
  struct stat status {};
  if (!isCanonical(path) || ::lstat(std::string(path).c_str(), &status) != 0 ||
      !S_ISREG(status.st_mode) || !isOwnAndClosed(status) || status.st_size < 0) {
    return std::nullopt;
  }
  // Allocated and logical size differ: a file of 100 bytes that occupies 8 blocks counts 4096
  // allocated bytes, while logicalBytes is 100. Only the logical size can be compared with the
  // size a manifest declares.
  const std::uint64_t allocated =
      status.st_blocks > 0 ? static_cast<std::uint64_t>(status.st_blocks) * 512 : 0;
  auto captured = AIResource::capture(path, allocated);
  // The capture looks the file up again by path, so it must agree with the status above before the
  // two are joined in one proof.
  if (!captured || captured->boundary.item != UninstallFileBoundary::Identity::of(status) ||
      !UninstallFileBoundary::validate(captured->boundary)) {
    return std::nullopt;
  }
  Proof proof;
  proof.signature = signature(status);
  proof.bytes = captured->bytes;
  proof.logicalBytes = static_cast<std::uint64_t>(status.st_size);
  proof.links = static_cast<std::uint64_t>(status.st_nlink);
  proof.modifiedAt = captured->modifiedAt;
  // This move must stay last, since the lines above still read from the capture.
  proof.resource = std::move(captured).value();
  return proof;
}

// Returns the content only if the file matches the expected signature before and after the read. A
// file of exactly `limit` bytes is accepted; one byte more gives nothing.
std::optional<std::string> readManifest(const std::string& path, std::string_view expected,
                                        std::int64_t limit) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  struct stat status {};
  if (!file || ::fstat(file.get(), &status) != 0 || signature(status) != expected ||
      status.st_size > limit) {
    return std::nullopt;
  }
  std::string bytes;
  std::array<char, 8192> chunk{};
  while (true) {
    const ssize_t count = ::read(file.get(), chunk.data(), chunk.size());
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    if (count == 0) {
      break;
    }
    bytes.append(chunk.data(), static_cast<std::size_t>(count));
    // The size was checked before reading, but the file can grow meanwhile. This stops the buffer
    // at most one chunk past the limit.
    if (static_cast<std::int64_t>(bytes.size()) > limit) {
      return std::nullopt;
    }
  }
  // The descriptor shows changes to the file that was read; the proof by path after it shows
  // whether the name still leads to that file.
  if (::fstat(file.get(), &status) != 0 || signature(status) != expected) {
    return std::nullopt;
  }
  const std::optional<Proof> proof = fileProof(path);
  if (!proof || proof->signature != expected) {
    return std::nullopt;
  }
  return bytes;
}

std::optional<std::map<std::string, std::uint64_t>> parseManifest(std::string_view bytes) {
  // With exceptions turned off, invalid JSON gives a discarded value, which is not an object and
  // so ends at the next test.
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (!document.is_object()) {
    return std::nullopt;
  }
  const auto version = document.find("schemaVersion");
  const auto mediaType = document.find("mediaType");
  const auto config = document.find("config");
  const auto layers = document.find("layers");
  if (version == document.end() || !version->is_number_integer() || *version != 2 ||
      mediaType == document.end() || !mediaType->is_string() || *mediaType != manifestMediaType ||
      config == document.end() || layers == document.end() || !layers->is_array() ||
      layers->size() > maxLayers) {
    return std::nullopt;
  }
  // The pointers lead into `document`, which has to outlive them.
  std::vector<const nlohmann::json*> descriptors = {&*config};
  for (const nlohmann::json& layer : *layers) {
    descriptors.push_back(&layer);
  }
  std::map<std::string, std::uint64_t> sizes;
  for (const nlohmann::json* entry : descriptors) {
    std::optional<std::pair<std::string, std::uint64_t>> parsed = descriptor(*entry);
    if (!parsed) {
      return std::nullopt;
    }
    // A digest may occur twice in a manifest. Two entries of 100 bytes become one; 100 and 200
    // bytes contradict each other and reject the whole manifest.
    const auto [known, inserted] = sizes.emplace(parsed->first, parsed->second);
    if (!inserted && known->second != parsed->second) {
      return std::nullopt;
    }
  }
  return sizes;
}

// The components are the folder names and file name below the manifests folder, in path order. On
// the default host, "library", "m" and "t" give "m:t", and "me", "m" and "t" give "me/m:t";
// another host is put in front, and "library" is then kept. Case is ignored in the comparisons but
// preserved in the result.
std::optional<std::string> displayName(const std::vector<std::string>& components) {
  if (components.size() != 4) {
    return std::nullopt;
  }
  const std::string& host = components[0];
  const std::string& space = components[1];
  const std::string& model = components[2];
  const std::string& tag = components[3];
  if (!isValidComponent(host, 350, true, true) || !isValidComponent(space, 80, false, false) ||
      !isValidComponent(model, 80, true, false) || !isValidComponent(tag, 80, true, false)) {
    return std::nullopt;
  }
  const std::string tagged = model + ":" + tag;
  if (asciiLowercased(host) != defaultRegistryHost) {
    return host + "/" + space + "/" + tagged;
  }
  if (asciiLowercased(space) != "library") {
    return space + "/" + tagged;
  }
  return tagged;
}

bool configuredElsewhere(std::string_view root, const EnvironmentLookup& environment) {
  const std::optional<std::string> value =
      environment ? environment(modelsVariable) : std::optional<std::string>();
  if (!value || value->empty()) {
    return false;
  }
  // A value that cannot be resolved is compared as written. A link that leads to the root resolves
  // to it and does not count as elsewhere.
  return physical(*value).value_or(*value) != root;
}

// The separator makes "ab", "c" differ from "a", "bc". The order of the lines counts, so callers
// must supply a stable one.
std::string linesHash(const std::vector<std::string>& lines) {
  Sha256 digest;
  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (index > 0) {
      digest.update("\n");
    }
    digest.update(lines[index]);
  }
  return digest.finishHex();
}

std::string manifestLine(const std::string& path, const std::string& hash,
                         const std::string& signature) {
  // A path cannot contain a NUL, so the end of the path is unambiguous. It has to be the character
  // '\0': the literal "\0" would append nothing.
  return path + '\0' + hash + '\0' + signature;
}

std::string blobLine(const std::string& path, const std::string& signature) {
  return path + '\0' + signature;
}

// Covers manifests and referenced blobs, but not the `complete` flag or the issues, so an
// incomplete graph has a hash too and callers must check the flag themselves.
std::string Graph::hash() const {
  std::vector<const Manifest*> ordered;
  for (const Manifest& manifest : manifests) {
    ordered.push_back(&manifest);
  }
  // Manifests arrive in the order the folders were read, which may differ between two reads of the
  // same store.
  std::sort(ordered.begin(), ordered.end(),
            [](const Manifest* a, const Manifest* b) { return a->path < b->path; });
  std::vector<std::string> lines;
  for (const Manifest* manifest : ordered) {
    const auto proof = proofs.find(manifest->path);
    lines.push_back(manifestLine(manifest->path, manifest->hash,
                                 proof == proofs.end() ? "?" : proof->second.signature));
  }
  for (const auto& entry : references) {
    const std::string blob = blobPath(root, entry.first);
    // A signature built here consists of digits and colons, so "?" cannot be mistaken for one. For
    // a blob without a proof, the signature handed in by the caller takes its place, which keeps
    // the line unchanged after that blob is gone.
    std::string recorded = "?";
    if (const auto proof = proofs.find(blob); proof != proofs.end()) {
      recorded = proof->second.signature;
    } else if (const auto excluded = excludedProofs.find(blob); excluded != excludedProofs.end()) {
      recorded = excluded->second;
    }
    lines.push_back(blobLine(blob, recorded));
  }
  return linesHash(lines);
}

}  // namespace corvane::AIOllamaInventory::Detail
