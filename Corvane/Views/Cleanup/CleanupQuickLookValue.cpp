/*
 * Converts a file preview into the flags, texts and picture source that the panel binds to. The
 * status decides first whether content counts as shown, and the kind then selects picture or text.
 * Facts and message are built separately, so a file that cannot be shown still has its kind named
 * and gets an explanation.
 */
#include "Views/Cleanup/CleanupQuickLookValue.hpp"

#include <QBuffer>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Cleanup/CleanupFilePreview.hpp"

namespace corvane {

CleanupQuickLookValue CleanupQuickLookValue::of(const CleanupFilePreview& preview) {
  using Status = CleanupFilePreview::Status;
  using Kind = CleanupFilePreview::Kind;
  CleanupQuickLookValue value;
  value.name = preview.name;
  const bool shown = preview.status == Status::shown;
  value.isImage = shown && preview.kind == Kind::image;
  value.isText = shown && preview.kind == Kind::text;
  std::string kind;
  switch (preview.kind) {
    case Kind::image:
      kind = L10n::string("cleanup.quicklook.kind_image");
      break;
    case Kind::text:
      kind = L10n::string("cleanup.quicklook.kind_text");
      break;
    case Kind::folder:
      kind = L10n::string("cleanup.quicklook.kind_folder");
      break;
    case Kind::other:
      kind = L10n::string("cleanup.quicklook.kind_other");
      break;
  }
  value.facts = QString::fromStdString(kind);
  // The size is added only for shown content; otherwise the facts consist of the kind alone.
  if (shown) {
    value.facts += QStringLiteral(" · ") +
                   QString::fromStdString(Format::bytes(static_cast<double>(preview.size)));
  }
  value.text = value.isText ? preview.text : QString();
  // The picture is encoded as PNG in memory and embedded as base64, so the value carries the image
  // itself and needs no file or image provider.
  if (value.isImage && !preview.image.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    preview.image.save(&buffer, "PNG");
    value.imageSource =
        QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  }
  std::string message;
  // The first matching reason wins: a failed status outranks the kind, and truncation is mentioned
  // only for content that is otherwise previewable. A complete image or text leaves the message
  // empty.
  if (preview.status == Status::notRegular) {
    message = L10n::string("cleanup.quicklook.not_regular");
  } else if (preview.status == Status::unreadable) {
    message = L10n::string("cleanup.quicklook.unreadable");
  } else if (preview.kind == Kind::other) {
    message = L10n::string("cleanup.quicklook.no_preview");
  } else if (preview.truncated) {
    message = L10n::string("cleanup.quicklook.truncated");
  }
  value.message = QString::fromStdString(message);
  return value;
}

}  // namespace corvane
