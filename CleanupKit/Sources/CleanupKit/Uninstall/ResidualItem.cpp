/*
 * Builds a preview row, derives its display texts and hashes it. The selection rule runs in the
 * constructor alone, so code that later assigns a retention reason must clear the selection
 * itself.
 */
#include <CleanupKit/Uninstall/ResidualItem.hpp>
#include <PlatformKit/ByteCountFormatter.hpp>
#include <PlatformKit/Hashing.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {

// With no reason and no explicit choice, an `appBundle` row starts selected and a `cache` row does
// not.
ResidualItem::ResidualItem(std::string id, std::string path, ResidualKind kind, std::uint64_t bytes,
                           std::optional<bool> isSelected, std::string note,
                           std::optional<std::string> retentionReason)
    : id(std::move(id)),
      path(std::move(path)),
      kind(kind),
      bytes(bytes),
      isSelected(!retentionReason && isSelected.value_or(defaultSelected(kind))),
      note(std::move(note)),
      retentionReason(std::move(retentionReason)) {}

std::string ResidualItem::name() const {
  return Path::lastComponent(path);
}

std::string ResidualItem::formattedSize() const {
  return ByteCountFormatter::clampedString(bytes, ByteCountFormatter::CountStyle::file);
}

}  // namespace corvane

std::size_t std::hash<corvane::ResidualItem>::operator()(
    const corvane::ResidualItem& item) const noexcept {
  // Mixes in the same seven fields that the defaulted equality compares, so equal rows hash alike.
  // Changing a field, even the selection, changes the hash: never edit a row in place while it is
  // a key.
  std::size_t seed = 0;
  corvane::hashCombine(seed, item.id);
  corvane::hashCombine(seed, item.path);
  corvane::hashCombine(seed, item.kind);
  corvane::hashCombine(seed, item.bytes);
  corvane::hashCombine(seed, item.isSelected);
  corvane::hashCombine(seed, item.note);
  corvane::hashCombine(seed, item.retentionReason);
  return seed;
}
