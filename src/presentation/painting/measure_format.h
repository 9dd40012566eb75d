#pragma once

#include <QLocale>
#include <QString>

namespace velmora {

// The number with at most one decimal and a zero decimal dropped ("0.#"), halves away from
// zero, with the locale's decimal separator and no grouping.
QString formatOneDecimal(double value, const QLocale& locale = QLocale());
// formatOneDecimal of the metres followed by " m"; a negative or non-finite value reads 0.
QString formatMetersLabel(double meters, const QLocale& locale = QLocale());

} // namespace velmora
