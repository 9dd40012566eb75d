#pragma once

#include "core/date_time.h"
#include "i18n/app_locale.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

// The shared functions of the browser chrome: date texts, one-line texts, the card shape and
// the room the actions button needs. QtGui only.

// "Just now", "5m ago", "3h ago", "6d ago" (the current language's texts), else the date alone
// in the language's numeric year-month-day form (en M/d/yyyy). Whole units, truncated; a time
// in the future reads "Just now".
QString browserFormatDate(const DateTime& at, const DateTime& now);
QString browserFormatDate(const DateTime& at);
// The numeric date of the CLDR "yMd" skeleton of `locale`, four-digit years.
QString browserNumericDate(const DateTime& at, i18n::AppLocale locale);

// Every run of whitespace as one space, trimmed at both ends.
QString browserOneLine(QStringView text);

// The outline and corners of cards and rows: radius 12; a 1-pixel outline in a dark theme (the
// outline-variant colour, or the on-background colour without one), none in a light theme.
struct BrowserCardShape {
    double radius = 12;
    std::optional<QColor> outline;
};
BrowserCardShape browserCardShape(
    bool darkTheme, std::optional<QColor> outlineVariant, const QColor& onBackground);

// Whether a title's first line in `titleFont` runs into the actions button in the lower right
// of a text zone `zoneHeight` high; never for an unbounded or undefined height.
bool browserTitleMeetsDot(const QFont& titleFont, double zoneHeight);

// The accent of the browsers: the theme's tertiary colour, else its secondary.
inline QColor browserAccent(std::optional<QColor> tertiary, const QColor& secondary)
{
    return tertiary.value_or(secondary);
}
// The background behind every thumbnail, ghost and preview cell.
inline QColor browserThumbnailBackground()
{
    return QColor(0x1A, 0x1A, 0x2E);
}

// The folder count line: "No strategies", "1 strategy", "n strategies" in the current language.
QString browserFolderCountLabel(int count);

} // namespace velmora
