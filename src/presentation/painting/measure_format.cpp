/*
 * Formats measurements for display by rounding first and then choosing between no decimal and one,
 * so 2.96 rounds to 3.0 and reads "3", while 2.25 becomes "2.3" with a point as the separator.
 */
#include "presentation/painting/measure_format.h"

#include "core/numbers.h"

#include <cmath>

namespace velmora {

QString formatOneDecimal(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return locale.toString(value);
    double rounded = roundHalfAwayFromZero(value * 10.0) / 10.0;
    if (rounded == 0.0)
        rounded = 0.0; // no "-0"
    // The option is set on a copy, leaving the caller's locale as it was.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    if (std::fabs(rounded - std::round(rounded)) < 1e-9)
        return plain.toString(std::round(rounded), 'f', 0);
    return plain.toString(rounded, 'f', 1);
}

QString formatMetersLabel(double meters, const QLocale& locale)
{
    const double value = std::isfinite(meters) && meters >= 0 ? meters : 0.0;
    return formatOneDecimal(value, locale) + QStringLiteral(" m");
}

} // namespace velmora
