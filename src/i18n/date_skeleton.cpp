#include "i18n/date_skeleton.h"

#include "i18n/app_locale.h"
#include "i18n/locale_settings.h"

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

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

} // namespace

QString formatDateSkeleton(const DateTime& value, QStringView skeleton, QStringView languageCode)
{
    const icu::Locale locale(languageCode.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status) || !generator)
        return value.toIso8601();
    const icu::UnicodeString pattern = generator->getBestPattern(unicodeOf(skeleton), status);
    if (U_FAILURE(status))
        return value.toIso8601();
    icu::SimpleDateFormat format(pattern, locale, status);
    if (U_FAILURE(status))
        return value.toIso8601();
    if (value.isUtc)
        format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    icu::UnicodeString out;
    format.format(UDate(double(value.microsecondsSinceEpoch) / 1000.0), out);
    return qstringOf(out);
}

QString formatDateSkeleton(const DateTime& value, QStringView skeleton)
{
    return formatDateSkeleton(
        value, skeleton, languageCode(LocaleSettings::instance().currentLocale()));
}

} // namespace velmora::i18n
