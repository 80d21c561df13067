// What the shared QML components compute in C++: the AI result card's blocks, character counts,
// clamped fractions and percentage texts, font sizes, the symbol names, the copy-path action and
// the context-menu keys, the order of siblings. QML reaches it as the `CVSupport` singleton.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class ComponentSupport : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVSupport)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The blocks the AI result card shows for `text` (its "【AI】"/"[AI]" prefix removed), each a
  // map {labeled: bool, label: text, body: text}.
  Q_INVOKABLE [[nodiscard]] QVariantList aiResultBlocks(const QString& text) const;

  // User-perceived characters of `text`.
  Q_INVOKABLE [[nodiscard]] int characterCount(const QString& text) const;

  Q_INVOKABLE [[nodiscard]] double workProgressFraction(double value) const;
  Q_INVOKABLE [[nodiscard]] QString percentage(double value) const;
  Q_INVOKABLE [[nodiscard]] double gaugeFraction(double value) const;

  // The point size of a font `pixels` logical pixels high, for sizes between whole pixels
  // (QML's pixelSize takes whole numbers only).
  Q_INVOKABLE [[nodiscard]] double pointSize(double pixels) const;

  // Every symbol name the catalog maps, sorted (for galleries and checks).
  Q_INVOKABLE [[nodiscard]] QStringList symbolNames() const;

  // Replaces everything on the clipboard with `path` as plain text, and nothing else.
  Q_INVOKABLE void copyPath(const QString& path) const;

  // Whether a key press asks for the focused item's context menu: the Menu key, or Shift+F10
  // (with no other modifier).
  Q_INVOKABLE [[nodiscard]] bool isContextMenuKey(int key, int modifiers) const;

  // Puts `items`, siblings given in reading order, in that order among their parent's children,
  // which is the order Tab walks them in; left as they are when they stand so already.
  Q_INVOKABLE void stackInOrder(const QVariantList& items) const;
};

}  // namespace corvane
