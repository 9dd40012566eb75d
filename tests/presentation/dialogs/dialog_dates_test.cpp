#include "presentation/dialogs/export/export_video_dialog.h"
#include "presentation/dialogs/restore/restore_dialog.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// The restore dialog's "Created" row and the export's link date follow the locale's own order
// and words, not one English pattern; the link date keeps its four-digit year.
TEST(DialogDates, CreatedAndLinkDatesFollowTheLanguage)
{
    const QDateTime local(QDate(2026, 3, 3), QTime(17, 5), Qt::LocalTime);
    const DateTime created = DateTime::fromMillisecondsSinceEpoch(local.toMSecsSinceEpoch());
    struct Case {
        const char* language;
        const char16_t* created;
        const char16_t* linkDate;
    };
    const Case cases[] = {
        { "en", u"Mar 3, 2026 5:05\u202FPM", u"3/3/2026" },
        { "de", u"3. M\u00E4rz 2026 17:05", u"3.3.2026" },
        { "fr", u"3 mars 2026 17:05", u"03/03/2026" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(restoreCreatedText(created, language), QString::fromUtf16(c.created));
        EXPECT_EQ(
            ExportVideoDialog::exportLinkDate(local, language), QString::fromUtf16(c.linkDate));
    }
}

} // namespace

} // namespace velmora
