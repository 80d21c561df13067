/*
 * Turns the feed's XML into items and picks the release to offer. parse() makes one forward pass,
 * filling the open item from the elements inside it and storing it at its closing tag. newest()
 * then ranks stored items against the running version through compareVersions(), which works on
 * the number lists that components() makes. No state is kept between calls.
 */
#include "Services/Update/Appcast.hpp"

#include <QByteArray>
#include <QXmlStreamReader>
#include <charconv>

namespace corvane::Appcast {
namespace {

// Trailing zeros are dropped, so "1.2.0" gives {1, 2}, the same list as "1.2". In "1.10b" the
// second part stops at the letter and counts as 10. A part without leading digits, or too large
// for 64 bits, leaves the value at 0.
std::vector<std::uint64_t> components(std::string_view version) {
  std::vector<std::uint64_t> parts;
  std::size_t start = 0;
  // The last part sets start to size + 1, which ends the loop: for "1.2", start goes 0, 2, 4.
  while (start <= version.size()) {
    const std::size_t end = std::min(version.find('.', start), version.size());
    const std::string_view part = version.substr(start, end - start);
    std::uint64_t value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    parts.push_back(value);
    start = end + 1;
  }
  while (!parts.empty() && parts.back() == 0) {
    parts.pop_back();
  }
  return parts;
}

bool isOurs(const QXmlStreamReader& reader) {
  return reader.namespaceUri() == QLatin1String(xmlNamespace.data(), xmlNamespace.size());
}

}  // namespace

int compareVersions(std::string_view left, std::string_view right) {
  const auto a = components(left);
  const auto b = components(right);
  for (std::size_t index = 0; index < std::max(a.size(), b.size()); ++index) {
    // A missing component counts as 0, so "1.2" against "1.2.1" compares 0 with 1 and gives -1.
    const std::uint64_t x = index < a.size() ? a[index] : 0;
    const std::uint64_t y = index < b.size() ? b[index] : 0;
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  return 0;
}

std::optional<std::vector<AppcastItem>> parse(std::string_view xml) {
  QXmlStreamReader reader(QByteArray(xml.data(), static_cast<qsizetype>(xml.size())));
  std::vector<AppcastItem> items;
  std::optional<AppcastItem> item;
  // atEnd() also turns true on a parse error, so malformed text leaves the loop and is sorted out
  // by hasError() below.
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      if (name == QLatin1String("item") && reader.namespaceUri().isEmpty()) {
        item = AppcastItem{};
      } else if (!item) {
        // Elements outside an item, such as the channel's own title, have nowhere to go.
        continue;
      } else if (name == QLatin1String("enclosure") && reader.namespaceUri().isEmpty()) {
        const auto attributes = reader.attributes();
        if (attributes.hasAttribute(QStringLiteral("url"))) {
          item->item.archiveURL = attributes.value(QStringLiteral("url")).toString().toStdString();
        }
        bool ok = false;
        const auto length = attributes.value(QStringLiteral("length")).toULongLong(&ok);
        item->length = ok ? length : 0;
        item->signature = attributes
                              .value(QString::fromLatin1(xmlNamespace.data(), xmlNamespace.size()),
                                     QStringLiteral("edSignature"))
                              .toString()
                              .trimmed()
                              .toStdString();
      } else if (isOurs(reader) && name == QLatin1String("version")) {
        // This reads on past the element's end tag. A child element inside it raises a reader
        // error, which fails the whole parse.
        item->item.version = reader.readElementText().trimmed().toStdString();
      } else if (isOurs(reader) && name == QLatin1String("shortVersionString")) {
        item->item.displayVersion = reader.readElementText().trimmed().toStdString();
      } else if (isOurs(reader) && name == QLatin1String("informationOnly")) {
        // The element's presence is enough; its content is not looked at.
        item->item.informationOnly = true;
      } else if (isOurs(reader) && name == QLatin1String("majorUpgrade")) {
        item->item.majorUpgrade = true;
      }
    } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && item &&
               reader.namespaceUri().isEmpty()) {
      items.push_back(std::move(*item));
      // A moved-from optional still holds a value, so without the reset later elements outside any
      // item would be written into it.
      item.reset();
    }
  }
  if (reader.hasError()) {
    // One error discards the whole feed, items already completed included.
    return std::nullopt;
  }
  return items;
}

std::optional<AppcastItem> newest(const std::vector<AppcastItem>& items,
                                  std::string_view currentVersion) {
  std::optional<AppcastItem> best;
  for (const AppcastItem& candidate : items) {
    if (compareVersions(candidate.item.version, currentVersion) <= 0) {
      continue;
    }
    if (!best || compareVersions(candidate.item.version, best->item.version) > 0) {
      best = candidate;
    }
  }
  return best;
}

}  // namespace corvane::Appcast
