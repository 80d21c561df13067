/*
 * Gives the interface small stateless helpers by converting between Qt types and the application's
 * standard C++ functions. Text and fraction work is delegated to shared functions, while screen,
 * clipboard and key questions are answered here through Qt.
 */
#include "Views/ComponentSupport.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantMap>

#include <PlatformKit/Text.hpp>

#include "Symbols/SymbolCatalog.hpp"
#include "Views/CVAITextBlocks.hpp"
#include "Views/CVFraction.hpp"

namespace corvane {

// The AI prefix is stripped before cutting, so it cannot end up in the first block's label or
// body. A missing label is passed as an empty string, and `labeled` tells whether there was one.
QVariantList ComponentSupport::aiResultBlocks(const QString& text) const {
  QVariantList result;
  for (const CVAITextBlocks::Block& block :
       CVAITextBlocks::blocks(CVAIResultCard::stripAIPrefix(text.toStdString()))) {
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
  const QScreen* screen = QGuiApplication::primaryScreen();
  // A point is 1/72 inch, so 16 pixels at 96 dpi give 16 * 72 / 96 = 12 points. Without a primary
  // screen 96 dpi is assumed.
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
  // Modifiers are compared for equality, not tested as bits, so Ctrl+Shift+F10 does not count as a
  // request for the menu.
  return (key == Qt::Key_Menu && held == Qt::NoModifier) ||
         (key == Qt::Key_F10 && held == Qt::ShiftModifier);
}

}  // namespace corvane
