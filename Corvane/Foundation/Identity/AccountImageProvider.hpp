// Serves the user's account picture to QML as "image://account/picture"; an empty image when
// the user has none, so the page shows its own placeholder.
#pragma once

#include <QQuickImageProvider>

#include "Foundation/Identity/LocalIdentity.hpp"

namespace corvane {

class AccountImageProvider final : public QQuickImageProvider {
 public:
  static constexpr const char* providerId = "account";

  // `identity` must outlive the provider.
  explicit AccountImageProvider(LocalIdentity& identity);

  QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

 private:
  LocalIdentity& identity_;
};

}  // namespace corvane
