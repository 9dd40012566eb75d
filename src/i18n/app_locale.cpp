#include "i18n/app_locale.h"

#include <QRegularExpression>

namespace velmora::i18n {

QString languageCode(AppLocale locale)
{
    switch (locale) {
    case AppLocale::en:
        return QStringLiteral("en");
    case AppLocale::de:
        return QStringLiteral("de");
    case AppLocale::es:
        return QStringLiteral("es");
    case AppLocale::fr:
        return QStringLiteral("fr");
    case AppLocale::pt:
        return QStringLiteral("pt");
    }
    return QStringLiteral("en");
}

QString toString(AppLocale locale)
{
    return QStringLiteral("AppLocale.") + languageCode(locale);
}

namespace AppLocaleUtils {

AppLocale parseLocaleParts(
    QStringView code, QStringView /*scriptCode*/, QStringView /*countryCode*/)
{
    for (AppLocale locale : kAppLocales)
        if (code == languageCode(locale))
            return locale;
    return kBaseLocale;
}

QList<QLocale> supportedLocales()
{
    QList<QLocale> out;
    for (AppLocale locale : kAppLocales)
        out.append(QLocale(languageCode(locale)));
    return out;
}

namespace {

// language, optional script, optional country; "_" or "-" between the parts.
const QRegularExpression& tagPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A([a-z]{2,3})(?:[_-]([A-Za-z]{4}))?(?:[_-]([A-Z]{2}|[0-9]{3}))?\\z"));
    return pattern;
}

struct Resolved {
    AppLocale locale;
    QString ownLanguage;
};

Resolved resolveTag(const QString& tag)
{
    const QString own = tag.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0);
    const auto match = tagPattern().match(tag);
    if (!match.hasMatch())
        return { kBaseLocale, own };
    return { parseLocaleParts(match.capturedView(1), match.capturedView(2), match.capturedView(3)),
        own };
}

} // namespace

AppLocale resolveDeviceLocales(const QStringList& tags)
{
    for (const QString& tag : tags) {
        const Resolved resolved = resolveTag(tag);
        if (resolved.locale != kBaseLocale)
            return resolved.locale;
        if (resolved.ownLanguage == QLatin1String("en"))
            return kBaseLocale;
    }
    return kBaseLocale;
}

} // namespace AppLocaleUtils

} // namespace velmora::i18n
