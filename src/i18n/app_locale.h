#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <array>

namespace velmora::i18n {

// The languages of the interface, in this order; English is the base and the fallback.
enum class AppLocale { en, de, es, fr, pt };

inline constexpr std::array<AppLocale, 5> kAppLocales
    = { AppLocale::en, AppLocale::de, AppLocale::es, AppLocale::fr, AppLocale::pt };

// "en", "de", "es", "fr", "pt".
QString languageCode(AppLocale locale);
// "AppLocale.en" and so on.
QString toString(AppLocale locale);

namespace AppLocaleUtils {

inline constexpr AppLocale kBaseLocale = AppLocale::en;

// The supported language with this language code; English when none has it. Script and country
// decide nothing, since no supported language carries either.
AppLocale parseLocaleParts(
    QStringView languageCode, QStringView scriptCode = {}, QStringView countryCode = {});

// The five languages as toolkit locales (language only), in AppLocale order.
QList<QLocale> supportedLocales();

// The language for the device's preferred locales, given as tags ("fr-CA", "zh-Hans-CN", "de_DE"),
// most preferred first: the first tag that gives a language other than English wins; a tag whose
// own language is "en" ends the search with English; a malformed or unsupported tag is skipped.
AppLocale resolveDeviceLocales(const QStringList& tags);

} // namespace AppLocaleUtils

} // namespace velmora::i18n
