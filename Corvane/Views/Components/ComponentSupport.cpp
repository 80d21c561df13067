/*
 * Adapts C++ helpers to the types QML can call with, mostly by converting strings and passing the
 * work on to the shared fraction, text and symbol code. The font size, menu key and sibling order
 * are worked out here. The object holds no state of its own, so calls may come in any order.
 */
#include "Views/Components/ComponentSupport.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QVariantMap>
#include <algorithm>
#include <vector>

#include <PlatformKit/Text.hpp>

#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Views/Components/CVAITextBlocks.hpp"
#include "Views/Components/CVFraction.hpp"

namespace corvane {

QVariantList ComponentSupport::aiResultBlocks(const QString& text) const {
  QVariantList result;
  for (const CVAITextBlocks::Block& block :
       CVAITextBlocks::blocks(CVAIResultCard::stripAIPrefix(text.toStdString()))) {
    // A block without a label gets an empty `label`; `labeled` is what tells that apart from a
    // label that is there.
    result.append(QVariantMap{
        {QStringLiteral("labeled"), block.label.has_value()},
        {QStringLiteral("label"), QString::fromStdString(block.label.value_or(std::string()))},
        {QStringLiteral("body"), QString::fromStdString(block.body)},
        {QStringLiteral("heading"), block.isHeading},
    });
  }
  return result;
}

int ComponentSupport::characterCount(const QString& text) const {
  return static_cast<int>(Text::characterCount(text.toStdString()));
}

double ComponentSupport::workProgressFraction(double value) const {
  return CVFraction::workProgress(value);
}

QString ComponentSupport::percentage(double value) const {
  return QString::fromStdString(CVFraction::percentage(value));
}

double ComponentSupport::gaugeFraction(double value) const {
  return CVFraction::gauge(value);
}

double ComponentSupport::pointSize(double pixels) const {
  // Without a screen, 96 dots per inch are assumed; 16 pixels then become 16 × 72 / 96 = 12
  // points.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
  return pixels * 72.0 / dpi;
}

QStringList ComponentSupport::symbolNames() const {
  QStringList names;
  for (const auto& [name, entry] : SymbolCatalog::shared().entries()) {
    names.append(QString::fromStdString(name));
  }
  return names;
}

void ComponentSupport::copyPath(const QString& path) const {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(path);
}

bool ComponentSupport::isContextMenuKey(int key, int modifiers) const {
  // The keypad flag says where the key sits, not what was asked.
  const int held = modifiers & ~Qt::KeypadModifier;
  return (key == Qt::Key_Menu && held == Qt::NoModifier) ||
         (key == Qt::Key_F10 && held == Qt::ShiftModifier);
}

void ComponentSupport::stackInOrder(const QVariantList& items) const {
  std::vector<QQuickItem*> siblings;
  for (const QVariant& value : items) {
    if (auto* item = qobject_cast<QQuickItem*>(value.value<QObject*>()); item != nullptr) {
      // The first usable item sets the parent, and items under another parent are dropped, because
      // stackAfter works only between siblings. Null entries and objects that are not items were
      // skipped by the cast.
      if (siblings.empty() || item->parentItem() == siblings.front()->parentItem()) {
        siblings.push_back(item);
      }
    }
  }
  // Nothing to order, and front() below must not be called on an empty vector.
  if (siblings.size() < 2) {
    return;
  }
  const QList<QQuickItem*> children = siblings.front()->parentItem()->childItems();
  // Rising indexes among the parent's children mean the wanted order already holds, so nothing is
  // restacked.
  const bool inOrder = std::is_sorted(siblings.begin(), siblings.end(),
                                      [&children](const QQuickItem* left, const QQuickItem* right) {
                                        return children.indexOf(left) < children.indexOf(right);
                                      });
  if (inOrder) {
    return;
  }
  // Each item goes directly after its predecessor, front to back; the first is not moved itself.
  // With children C, A, B and A, B, C wanted, B stays after A, then C moves after B.
  for (std::size_t at = 1; at < siblings.size(); ++at) {
    siblings[at]->stackAfter(siblings[at - 1]);
  }
}

}  // namespace corvane
