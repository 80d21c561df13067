// One row of the scan step list as QML reads it (`scanStepRow`): every text already in the
// interface language.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Scan/CVScanStepLine.hpp"
#include "Views/Scan/ScanStepList.hpp"

namespace corvane {

// A plain copy of a step row that keeps no tie to the list it came from, so a later change there
// needs a new value.
struct CVScanStepRowValue {
  Q_GADGET
  QML_VALUE_TYPE(scanStepRow)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(bool current MEMBER current)
  Q_PROPERTY(bool completed MEMBER completed)
  Q_PROPERTY(bool partial MEMBER partial)
  Q_PROPERTY(corvane::CVScanStepLine::Line secondLine MEMBER secondLine)
  Q_PROPERTY(QString secondLineText MEMBER secondLineText)
  Q_PROPERTY(QString accessibilityLabel MEMBER accessibilityLabel)

 public:
  // The order of these fields is part of the contract: `from` fills them by position.
  QString id;
  QString title;
  QString symbol;
  // At most the row's own flags are copied; nothing here keeps the three from being set together.
  bool current = false;
  bool completed = false;
  bool partial = false;
  CVScanStepLine::Line secondLine = CVScanStepLine::Line::None;
  QString secondLineText;
  QString accessibilityLabel;

  [[nodiscard]] static CVScanStepRowValue from(const ScanStepList::Row& row);

  // Compares every field, so a change in wording alone makes two rows differ.
  friend bool operator==(const CVScanStepRowValue&, const CVScanStepRowValue&) = default;
};

}  // namespace corvane
