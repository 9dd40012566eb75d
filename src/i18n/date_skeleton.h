#pragma once

#include "core/date_time.h"

#include <QString>
#include <QStringView>

namespace velmora::i18n {

// A date-time in the best pattern the locale data of `languageCode` ("en", "de", ...) has for
// a date skeleton ("yMMMEd", "jm", "MMMd", ...). A UTC value shows its UTC wall clock, a local
// one the device's; nothing is converted between the two. Gives the ISO form when the locale
// data cannot serve the skeleton. UI thread or any thread; no shared state.
QString formatDateSkeleton(const DateTime& value, QStringView skeleton, QStringView languageCode);

// The same in the current interface language.
QString formatDateSkeleton(const DateTime& value, QStringView skeleton);

} // namespace velmora::i18n
