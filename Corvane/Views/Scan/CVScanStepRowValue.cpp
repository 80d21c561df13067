/*
 * Converts a row of the step list into the value QML reads, turning its UTF-8 strings into
 * `QString`.
 */
#include "Views/Scan/CVScanStepRowValue.hpp"

namespace corvane {

CVScanStepRowValue CVScanStepRowValue::from(const ScanStepList::Row& row) {
  // Fields are filled by position, so this order must match the struct's; swapped booleans would
  // still compile.
  return CVScanStepRowValue{QString::fromStdString(row.id),
                            QString::fromStdString(row.title),
                            QString::fromStdString(row.symbol),
                            row.current,
                            row.completed,
                            row.partial,
                            row.secondLine,
                            QString::fromStdString(row.secondLineText),
                            QString::fromStdString(row.accessibilityLabel)};
}

}  // namespace corvane
