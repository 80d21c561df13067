/*
 * Reads the release version out of an unpacked install tree and decides from it whether that tree
 * may replace the running program. The version found in the tree must equal the offered one and be
 * higher than the current one; a tree whose version can't be read is refused.
 */
#include "Services/Update/UpdateArchiveVersion.hpp"

#include <QByteArray>
#include <QXmlStreamReader>

#include <PlatformKit/FileSystem.hpp>

#include "Services/Update/Appcast.hpp"

namespace corvane::UpdateArchiveVersion {
namespace {

// Metadata files are a few kilobytes.
constexpr std::size_t maximumMetadataBytes = 1 << 20;

}  // namespace

std::optional<std::string> read(const std::string& installTree) {
  const Result<std::string> text = FileSystem::readRegularFile(
      installTree + "/" + std::string(metadataPath), maximumMetadataBytes);
  if (!text) {
    return std::nullopt;
  }
  // The byte array only refers to the text's memory, so `text` must outlive the reader.
  QXmlStreamReader reader(
      QByteArray::fromRawData(text->data(), static_cast<qsizetype>(text->size())));
  while (!reader.atEnd() && !reader.hasError()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("release")) {
      const auto version = reader.attributes().value(QLatin1String("version"));
      // The first release decides alone: without a version the answer is nothing, and later
      // releases are not tried.
      return version.isEmpty() ? std::nullopt : std::optional(version.toString().toStdString());
    }
  }
  return std::nullopt;
}

bool mayReplace(const std::string& installTree, std::string_view offeredVersion,
                std::string_view currentVersion) {
  const std::optional<std::string> carried = read(installTree);
  return carried && Appcast::compareVersions(*carried, offeredVersion) == 0 &&
         Appcast::compareVersions(*carried, currentVersion) > 0;
}

}  // namespace corvane::UpdateArchiveVersion
