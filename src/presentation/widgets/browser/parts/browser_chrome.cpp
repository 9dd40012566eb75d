/*
 * Turns times, counts and raw strings into the short texts that browser cards show, and answers
 * two layout questions about them. Translated texts go through one lookup in the current
 * language's table. Ages under a week become relative texts, while older times fall through to the
 * numeric date. Nothing is kept between calls, so a language switch shows at the next call.
 */
#include "presentation/widgets/browser/parts/browser_chrome.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>

#include <cmath>

namespace velmora {

namespace {

QString chromeText(const char* key, std::optional<int64_t> n = std::nullopt)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)];
    if (!n)
        return value.toText();
    // An entry that is no function has no place for the number, so the count is shown as bare
    // digits: n = 5 gives "5".
    if (!value.isFunction())
        return QString::number(*n);
    return value({ { QStringLiteral("n"), *n } });
}

} // namespace

QString browserNumericDate(const DateTime& at, i18n::AppLocale locale)
{
    const QDate date = QDateTime::fromMSecsSinceEpoch(
        at.millisecondsSinceEpoch(), at.isUtc ? Qt::UTC : Qt::LocalTime)
                           .date();
    // The "yMd" patterns of the CLDR data, with the year written in full.
    switch (locale) {
    case i18n::AppLocale::en:
        return date.toString(QStringLiteral("M/d/yyyy"));
    case i18n::AppLocale::de:
        return date.toString(QStringLiteral("d.M.yyyy"));
    case i18n::AppLocale::es:
        return date.toString(QStringLiteral("d/M/yyyy"));
    case i18n::AppLocale::fr:
    case i18n::AppLocale::pt:
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    }
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QString browserFormatDate(const DateTime& at, const DateTime& now)
{
    // The division truncates, so 119 s reads as 1 minute, and exactly 604,800 s is already a date.
    // A future `at` gives a negative count, which the first test catches.
    const int64_t seconds = (now.microsecondsSinceEpoch - at.microsecondsSinceEpoch) / 1'000'000;
    if (seconds < 60)
        return chromeText("general.justNow");
    if (seconds < 3600)
        return chromeText("general.nMinutesAgo", seconds / 60);
    if (seconds < 86'400)
        return chromeText("general.nHoursAgo", seconds / 3600);
    if (seconds < 7 * 86'400)
        return chromeText("general.nDaysAgo", seconds / 86'400);
    return browserNumericDate(at, i18n::LocaleSettings::instance().currentLocale());
}

QString browserFormatDate(const DateTime& at)
{
    return browserFormatDate(at, at.isUtc ? DateTime::nowUtc() : DateTime::now());
}

QString browserOneLine(QStringView text)
{
    QString out;
    out.reserve(text.size());
    bool pendingSpace = false;
    for (QChar c : text) {
        if (c.isSpace()) {
            // A space is owed only once a character has been written, and is paid just before the
            // next one, so leading and trailing runs vanish.
            pendingSpace = !out.isEmpty();
            continue;
        }
        if (pendingSpace)
            out.append(QLatin1Char(' '));
        pendingSpace = false;
        out.append(c);
    }
    return out;
}

BrowserCardShape browserCardShape(
    bool darkTheme, std::optional<QColor> outlineVariant, const QColor& onBackground)
{
    BrowserCardShape shape;
    if (darkTheme)
        shape.outline = outlineVariant.value_or(onBackground);
    return shape;
}

bool browserTitleMeetsDot(const QFont& titleFont, double zoneHeight)
{
    if (!std::isfinite(zoneHeight))
        return false;
    const double line = QFontMetricsF(titleFont).boundingRect(QStringLiteral("X")).height();
    const double lineHeight = std::max(line, QFontMetricsF(titleFont).height());
    // With a 28-pixel line, a zone of 81 leaves 45 and meets the button; a zone of 82 leaves 46
    // and does not.
    return zoneHeight - (lineHeight + 8) < 46;
}

QString browserFolderCountLabel(int count)
{
    return chromeText("strategies.folderStrategiesCount", count);
}

} // namespace velmora
