/*
 * Carries calls from QML to the functions in PanelGraphics: variants are unpacked to doubles, the
 * geometry is worked out there, and the result is packed into variants again. No state is kept
 * between calls.
 */
#include "Views/MenuBar/Panel/PanelGraphicsGeometry.hpp"

#include <limits>
#include <optional>
#include <vector>

#include "Views/MenuBar/Panel/PanelGraphics.hpp"

namespace corvane {
namespace {

std::vector<double> numbers(const QVariantList& values) {
  std::vector<double> result;
  result.reserve(static_cast<std::size_t>(values.size()));
  for (const QVariant& value : values) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Keeps the entry's place in the list. Dropping it would shift later cores to the wrong bar;
    // as NaN it becomes a bar of minimum height, and within the sparkline's window it empties the
    // line.
    result.push_back(ok ? number : std::numeric_limits<double>::quiet_NaN());
  }
  return result;
}

std::optional<double> optionalNumber(const QVariant& value) {
  bool ok = false;
  const double number = value.toDouble(&ok);
  // Null is tested on its own so that it cannot pass as a reading of 0.
  if (!value.isValid() || value.isNull() || !ok) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

QVariantList PanelGraphicsGeometry::coreBarHeights(const QVariantList& values, double height) {
  QVariantList result;
  for (const double bar : PanelGraphics::coreBarHeights(numbers(values), height)) {
    result << bar;
  }
  return result;
}

QVariant PanelGraphicsGeometry::fillWidth(const QVariant& value, double width) {
  const auto result = PanelGraphics::fillWidth(optionalNumber(value), width);
  return result ? QVariant(*result) : QVariant();
}

QVariantList PanelGraphicsGeometry::sparklinePoints(const QVariantList& values,
                                                    const QVariant& maximum, double width,
                                                    double height) {
  QVariantList result;
  for (const QPointF& point :
       PanelGraphics::sparklinePoints(numbers(values), optionalNumber(maximum), width, height)) {
    result << point;
  }
  return result;
}

}  // namespace corvane
