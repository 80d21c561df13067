// The assistant chat body's rules as QML sees them, the `PogwellChatRules` singleton: the pieces
// of a message row, the widths, the action kinds, the empty state and its prompt rows, and the
// composer. Each answer is an object named after the fields of the rule it comes from.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include "Views/Pogwell/Chat/PogwellChatSubmission.hpp"

namespace corvane {

class PogwellChatRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  explicit PogwellChatRules(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(PogwellChatRules)
  ~PogwellChatRules() override;

  // `thinking` may be undefined.
  Q_INVOKABLE [[nodiscard]] static QVariantMap messageRow(const QString& role,
                                                          const QString& content,
                                                          const QVariant& thinking,
                                                          bool hasActions);
  Q_INVOKABLE [[nodiscard]] static double bubbleMax(double width);
  Q_INVOKABLE [[nodiscard]] static double loadingBubbleMax(double width);
  Q_INVOKABLE [[nodiscard]] static QString loadingStatusText(const QString& status, bool english);
  // {symbol, buttonKey, fallbackHeadingKey} for a kind's raw value; an unknown kind is `none`.
  Q_INVOKABLE [[nodiscard]] static QVariantMap actionKind(const QString& kind);
  // {greetingKey, needsSetup, setupSymbol, setupTitleKey, identity}; `mode` is the raw value.
  Q_INVOKABLE [[nodiscard]] static QVariantMap emptyState(bool disabled, bool hasEndpoint,
                                                          const QString& mode);
  // The prompts split into the two rows of the example strip.
  Q_INVOKABLE [[nodiscard]] static QVariantList chipRows(const QVariantList& phrases);
  // {stops, enabled, symbol, tooltip}.
  Q_INVOKABLE [[nodiscard]] static QVariantMap composerButton(const QString& draft, bool isSending,
                                                              bool english);
  // The button's send and the prompts' (`send`), Return (`submit`).
  Q_INVOKABLE [[nodiscard]] static corvane::PogwellChatSubmission send(const QString& draft);
  Q_INVOKABLE [[nodiscard]] static corvane::PogwellChatSubmission submit(const QString& draft,
                                                                         bool isSending);
  Q_INVOKABLE [[nodiscard]] static QString placeholder(bool english);
  // A new action id: upper-case UUID text.
  Q_INVOKABLE [[nodiscard]] static QString newActionID();
};

}  // namespace corvane
