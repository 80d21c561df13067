// The status line as QML sees it, the `MonitorAIAssist` singleton: the published line, whether it
// is a polish, the stale note and the loading flag, with `start` on the shared monitor service
// and `refreshDashboard`; likewise the public address change notice with `refreshIPTip`. Tests
// build their own over an assistant and a feed of their own. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/MonitorAIAssist.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class MonitorAIAssistObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(MonitorAIAssist)
  QML_SINGLETON
  Q_PROPERTY(QString dashLine READ dashLine NOTIFY changed)
  Q_PROPERTY(bool dashUsedAI READ dashUsedAI NOTIFY changed)
  Q_PROPERTY(QString dashStaleNote READ dashStaleNote NOTIFY changed)
  Q_PROPERTY(bool isDashLoading READ isDashLoading NOTIFY changed)
  // Empty while no change is known.
  Q_PROPERTY(QString ipTip READ ipTip NOTIFY changed)
  Q_PROPERTY(bool ipTipUsedAI READ ipTipUsedAI NOTIFY changed)
  Q_PROPERTY(bool isIPLoading READ isIPLoading NOTIFY changed)

 public:
  using FeedSource = std::function<std::shared_ptr<MonitorAIAssist::Feed>()>;

  // `assist` must outlive the object; `feed` gives the monitor that `start` follows.
  MonitorAIAssistObject(MonitorAIAssist& assist, FeedSource feed, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorAIAssistObject)

  // The QML singleton, on the shared assistant and the shared monitor service.
  static MonitorAIAssistObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] QString dashLine() const;
  [[nodiscard]] bool dashUsedAI() const { return assist_.dashUsedAI(); }
  [[nodiscard]] QString dashStaleNote() const;
  [[nodiscard]] bool isDashLoading() const { return assist_.isDashLoading(); }
  [[nodiscard]] QString ipTip() const;
  [[nodiscard]] bool ipTipUsedAI() const { return assist_.ipTipUsedAI(); }
  [[nodiscard]] bool isIPLoading() const { return assist_.isIPLoading(); }

  Q_INVOKABLE void start();
  Q_INVOKABLE void refreshDashboard(bool preferAI, bool force);
  Q_INVOKABLE void refreshIPTip(bool preferAI);
  // The line in the new interface language (see MonitorAIAssist::languageChanged).
  Q_INVOKABLE void languageChanged();
  // Whether the assistant may be used, read afresh from the stored settings on every call.
  Q_INVOKABLE bool aiConfigured() const { return assist_.isConfigured(); }

 Q_SIGNALS:
  void changed();

 private:
  MonitorAIAssist& assist_;
  FeedSource feed_;
  Connection changes_;
};

}  // namespace corvane
