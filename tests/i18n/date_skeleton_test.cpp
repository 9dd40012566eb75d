/*
 * Turns one fixed instant into text by skeleton and language and compares the result letter by
 * letter, first as single calls and then with UTC and local values taking turns.
 */
#include "i18n/date_skeleton.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// 2026-03-03 17:05 UTC.
const DateTime kTuesday = DateTime::fromMillisecondsSinceEpoch(1772557500000, true);

TEST(DateSkeleton, FormatsEachSkeletonInTheLanguagesOrder)
{
    struct Case {
        const char* language;
        const char16_t* skeleton;
        const char16_t* expected;
    };
    const Case cases[] = {
        { "en", u"yMMMEd", u"Tue, Mar 3, 2026" },
        { "en", u"jm", u"5:05\u202FPM" },
        { "en", u"MMMd", u"Mar 3" },
        { "en", u"Hm", u"17:05" },
        { "de", u"yMMMEd", u"Di., 3. M\u00E4rz 2026" },
        { "de", u"jm", u"17:05" },
        { "es", u"yMMMEd", u"mar, 3 mar 2026" },
        { "fr", u"yMMMEd", u"mar. 3 mars 2026" },
        { "fr", u"E", u"mar." },
        { "pt", u"yMMMEd", u"ter., 3 de mar. de 2026" },
        { "pt", u"MMMd", u"3 de mar." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
            << c.language << " " << QString::fromUtf16(c.skeleton).toStdString());
        EXPECT_EQ(i18n::formatDateSkeleton(
                      kTuesday, QString::fromUtf16(c.skeleton), QString::fromLatin1(c.language)),
            QString::fromUtf16(c.expected));
    }
}

TEST(DateSkeleton, UtcAndLocalValuesKeepTheirOwnZonesWhenAlternated)
{
    // One instant, stamped once in UTC and once as local: each is shown in its own zone, however
    // the calls of one skeleton and language follow each other.
    const DateTime local = DateTime::fromMillisecondsSinceEpoch(1772557500000, false);
    // Qt works out the local time, so the expected text follows the zone of the machine that runs
    // the test.
    const QString localText = QDateTime::fromMSecsSinceEpoch(1772557500000, Qt::LocalTime)
                                  .toString(QStringLiteral("HH:mm"));
    // The second round puts a local call right after a UTC one; a single round would only try
    // local before UTC.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(i18n::formatDateSkeleton(local, u"Hm", u"en"), localText);
        EXPECT_EQ(i18n::formatDateSkeleton(kTuesday, u"Hm", u"en"), QStringLiteral("17:05"));
    }
}

} // namespace
} // namespace velmora
