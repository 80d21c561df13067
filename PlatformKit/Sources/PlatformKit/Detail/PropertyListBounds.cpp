#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <PlatformKit/Detail/PropertyListBounds.hpp>

namespace corvane::Detail {
namespace {

constexpr std::string_view binaryMagic = "bplist00";
constexpr std::size_t trailerSize = 32;

// The big-endian unsigned number of `size` bytes at `offset`, when they lie inside `bytes`.
std::optional<std::uint64_t> readNumber(std::string_view bytes, std::uint64_t offset,
                                        std::uint64_t size) {
  if (size == 0 || size > 8 || offset > bytes.size() || size > bytes.size() - offset) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::uint64_t index = 0; index < size; ++index) {
    value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
  }
  return value;
}

// The object references of the container at `offset`: its element count (low nibble of the
// marker, or a following integer object) and where its references start. Nothing for an object
// that holds no references.
struct Container {
  std::uint64_t references = 0;
  std::uint64_t firstReference = 0;
};

std::optional<Container> containerAt(std::string_view bytes, std::uint64_t offset,
                                     bool& malformed) {
  const std::optional<std::uint64_t> marker = readNumber(bytes, offset, 1);
  if (!marker) {
    malformed = true;
    return std::nullopt;
  }
  const std::uint64_t kind = *marker >> 4;
  // Arrays (0xA), ordered and plain sets (0xB, 0xC) and dictionaries (0xD) hold references.
  if (kind < 0xA || kind > 0xD) {
    return std::nullopt;
  }
  Container container{*marker & 0x0F, offset + 1};
  if (container.references == 0x0F) {
    const std::optional<std::uint64_t> sizeMarker = readNumber(bytes, offset + 1, 1);
    if (!sizeMarker || (*sizeMarker >> 4) != 0x1 || (*sizeMarker & 0x0F) > 3) {
      malformed = true;
      return std::nullopt;
    }
    const std::uint64_t width = std::uint64_t{1} << (*sizeMarker & 0x0F);
    const std::optional<std::uint64_t> count = readNumber(bytes, offset + 2, width);
    if (!count) {
      malformed = true;
      return std::nullopt;
    }
    container = Container{*count, offset + 2 + width};
  }
  if (kind == 0xD) {
    container.references *= 2;  // keys, then values
  }
  return container;
}

// A UTF-16 string object (marker 0x6_) at `offset` that holds the character U+0000: the parser
// cannot hand such a text out and aborts the process instead.
bool isStringWithNullCharacter(std::string_view bytes, std::uint64_t offset, bool& malformed) {
  const std::optional<std::uint64_t> marker = readNumber(bytes, offset, 1);
  if (!marker || (*marker >> 4) != 0x6) {
    return false;
  }
  std::uint64_t units = *marker & 0x0F;
  std::uint64_t first = offset + 1;
  if (units == 0x0F) {
    const std::optional<std::uint64_t> sizeMarker = readNumber(bytes, offset + 1, 1);
    if (!sizeMarker || (*sizeMarker >> 4) != 0x1 || (*sizeMarker & 0x0F) > 3) {
      malformed = true;
      return false;
    }
    const std::uint64_t width = std::uint64_t{1} << (*sizeMarker & 0x0F);
    const std::optional<std::uint64_t> count = readNumber(bytes, offset + 2, width);
    if (!count) {
      malformed = true;
      return false;
    }
    units = *count;
    first = offset + 2 + width;
  }
  if (first > bytes.size() || units > (bytes.size() - first) / 2) {
    malformed = true;
    return false;
  }
  for (std::uint64_t unit = 0; unit < units; ++unit) {
    if (bytes[first + 2 * unit] == '\0' && bytes[first + 2 * unit + 1] == '\0') {
      return true;
    }
  }
  return false;
}

PropertyListBounds measureBinary(std::string_view bytes, int maximumDepth,
                                 std::uint64_t maximumNodes) {
  if (bytes.size() < binaryMagic.size() + trailerSize) {
    return PropertyListBounds::malformed;
  }
  const std::uint64_t trailer = bytes.size() - trailerSize;
  const std::optional<std::uint64_t> offsetSize = readNumber(bytes, trailer + 6, 1);
  const std::optional<std::uint64_t> referenceSize = readNumber(bytes, trailer + 7, 1);
  const std::optional<std::uint64_t> objectCount = readNumber(bytes, trailer + 8, 8);
  const std::optional<std::uint64_t> topObject = readNumber(bytes, trailer + 16, 8);
  const std::optional<std::uint64_t> tableOffset = readNumber(bytes, trailer + 24, 8);
  if (!offsetSize || !referenceSize || !objectCount || !topObject || !tableOffset ||
      *offsetSize == 0 || *offsetSize > 8 || *referenceSize == 0 || *referenceSize > 8 ||
      *topObject >= *objectCount || *tableOffset > trailer ||
      *objectCount > (trailer - *tableOffset) / *offsetSize) {
    return PropertyListBounds::malformed;
  }
  // Every reference is counted when it is found, before it is queued, so neither the count nor
  // the queue can outgrow the budget.
  std::uint64_t nodes = 1;
  std::vector<std::pair<std::uint64_t, int>> pending{{*topObject, 0}};
  while (!pending.empty()) {
    const auto [object, depth] = pending.back();
    pending.pop_back();
    if (depth > maximumDepth) {
      return PropertyListBounds::tooDeep;
    }
    const std::optional<std::uint64_t> offset =
        readNumber(bytes, *tableOffset + object * *offsetSize, *offsetSize);
    if (!offset) {
      return PropertyListBounds::malformed;
    }
    bool malformed = false;
    if (isStringWithNullCharacter(bytes, *offset, malformed) || malformed) {
      return PropertyListBounds::malformed;
    }
    const std::optional<Container> container = containerAt(bytes, *offset, malformed);
    if (malformed) {
      return PropertyListBounds::malformed;
    }
    if (!container) {
      continue;
    }
    if (container->references >
        (trailer - std::min(trailer, container->firstReference)) / *referenceSize) {
      return PropertyListBounds::malformed;
    }
    if (container->references > maximumNodes - nodes) {
      return PropertyListBounds::tooLarge;
    }
    nodes += container->references;
    for (std::uint64_t index = 0; index < container->references; ++index) {
      const std::optional<std::uint64_t> child =
          readNumber(bytes, container->firstReference + index * *referenceSize, *referenceSize);
      if (!child || *child >= *objectCount) {
        return PropertyListBounds::malformed;
      }
      pending.emplace_back(*child, depth + 1);
    }
  }
  return PropertyListBounds::within;
}

// The end of the markup that starts at `position` ("<?", "<!--", "<![CDATA[", "<!"), or npos.
std::size_t endOfSpecialMarkup(std::string_view text, std::size_t position) {
  const std::string_view rest = text.substr(position);
  if (rest.starts_with("<?")) {
    const std::size_t end = text.find("?>", position + 2);
    return end == std::string_view::npos ? end : end + 2;
  }
  if (rest.starts_with("<!--")) {
    const std::size_t end = text.find("-->", position + 4);
    return end == std::string_view::npos ? end : end + 3;
  }
  if (rest.starts_with("<![CDATA[")) {
    const std::size_t end = text.find("]]>", position + 9);
    return end == std::string_view::npos ? end : end + 3;
  }
  const std::size_t end = text.find('>', position);
  return end == std::string_view::npos ? end : end + 1;
}

// Element nesting of XML text; the plist and container elements around the deepest value count
// as levels too, so the allowance is two more than the container depth. Every element counts as a
// node, the plist element and keys included, which errs on the safe side.
PropertyListBounds measureXml(std::string_view text, int maximumDepth, std::uint64_t maximumNodes) {
  const long allowed = static_cast<long>(maximumDepth) + 2;
  long depth = 0;
  std::uint64_t elements = 0;
  std::size_t position = text.find('<');
  while (position != std::string_view::npos) {
    const std::size_t end =
        text.compare(position, 2, "<?") == 0 || text.compare(position, 2, "<!") == 0
            ? endOfSpecialMarkup(text, position)
            : text.find('>', position);
    if (end == std::string_view::npos) {
      // Unterminated: the parser refuses it without going deeper.
      return PropertyListBounds::within;
    }
    const std::string_view tag = text.substr(position, end - position + 1);
    if (tag.starts_with("</")) {
      --depth;
    } else if (!tag.starts_with("<?") && !tag.starts_with("<!")) {
      if (++elements > maximumNodes) {
        return PropertyListBounds::tooLarge;
      }
      if (!tag.ends_with("/>") && ++depth > allowed) {
        return PropertyListBounds::tooDeep;
      }
    }
    position = text.find('<', end);
  }
  return PropertyListBounds::within;
}

}  // namespace

PropertyListBounds measurePropertyList(std::string_view bytes, int maximumDepth,
                                       std::uint64_t maximumNodes) {
  if (bytes.starts_with(binaryMagic)) {
    return measureBinary(bytes, maximumDepth, maximumNodes);
  }
  // No XML document holds a NUL byte, and the parser aborts on a text that does.
  if (bytes.find('\0') != std::string_view::npos) {
    return PropertyListBounds::malformed;
  }
  return measureXml(bytes, maximumDepth, maximumNodes);
}

}  // namespace corvane::Detail
