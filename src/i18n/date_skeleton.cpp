#include "i18n/date_skeleton.h"

#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <tuple>
#include <utility>

namespace velmora::i18n {

namespace {

icu::UnicodeString unicodeOf(QStringView text)
{
    return icu::UnicodeString(
        reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString qstringOf(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The best pattern of a skeleton in a language, made once per thread: making the pattern
// generator reads the locale's whole calendar data and took most of a formatting call.
bool bestPattern(const QByteArray& language, QStringView skeleton, icu::UnicodeString& pattern)
{
    thread_local std::map<std::pair<QByteArray, QString>, icu::UnicodeString> patterns;
    std::pair<QByteArray, QString> key(language, skeleton.toString());
    if (const auto found = patterns.find(key); found != patterns.end()) {
        pattern = found->second;
        return true;
    }
    const icu::Locale locale(language.constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return false;
    pattern = generator->getBestPattern(unicodeOf(skeleton), status);
    if (U_FAILURE(status))
        return false;
    patterns.emplace(std::move(key), pattern);
    return true;
}

// The format of a skeleton in a language, in UTC or the local zone, made once per thread: making
// one loads the locale's calendar and number data, most of a call once the pattern is known.
// Nothing replaces ICU's default zone after its first use, so a local format stays right.
const icu::SimpleDateFormat* formatOf(const QByteArray& language, QStringView skeleton, bool utc)
{
    thread_local std::map<std::tuple<QByteArray, QString, bool>,
        std::unique_ptr<icu::SimpleDateFormat>>
        formats;
    std::tuple<QByteArray, QString, bool> key(language, skeleton.toString(), utc);
    if (const auto found = formats.find(key); found != formats.end())
        return found->second.get();
    // A language or skeleton without a format is kept as none, so that its later calls go
    // straight to the ISO text instead of searching again.
    std::unique_ptr<icu::SimpleDateFormat> format;
    if (icu::UnicodeString pattern; bestPattern(language, skeleton, pattern)) {
        const icu::Locale locale(language.constData());
        UErrorCode status = U_ZERO_ERROR;
        format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            format.reset();
        else if (utc)
            format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    }
    return formats.emplace(std::move(key), std::move(format)).first->second.get();
}

} // namespace

QString formatDateSkeleton(const DateTime& value, QStringView skeleton, QStringView languageCode)
{
    const icu::SimpleDateFormat* format = formatOf(languageCode.toLatin1(), skeleton, value.isUtc);
    if (!format)
        return value.toIso8601();
    icu::UnicodeString out;
    format->format(UDate(double(value.microsecondsSinceEpoch) / 1000.0), out);
    return qstringOf(out);
}

QString formatDateSkeleton(const DateTime& value, QStringView skeleton)
{
    return formatDateSkeleton(
        value, skeleton, languageCode(LocaleSettings::instance().currentLocale()));
}

} // namespace velmora::i18n
