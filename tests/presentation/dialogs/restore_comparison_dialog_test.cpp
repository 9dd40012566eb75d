/*
 * Checks a dialog that sets a local strategy beside its cloud metadata: its texts, its busy state
 * and its layout. Ages are tested through the static ageText with a given now, then inside the
 * summary a built dialog produces, in English and in French. The loading test hands the dialog a
 * task that it completes itself, so the microtask queue must be drained before the outcome shows.
 * The language setting is shared by the whole process, so a test that switches it has to switch it
 * back.
 */
#include "presentation/dialogs/restore_comparison_dialog.h"

#include "core/async/microtask_queue.h"
#include "i18n/languages.h"
#include "i18n/locale_settings.h"

#include "presentation/painters/sample_plays.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(RestoreComparisonDialog, AgesCountWholeDays)
{
    const DateTime now = DateTime::parse(u"2025-03-10T12:00:00Z");
    // Full periods of 24 hours count, rounded down, not calendar dates: 23 h 59 min before this
    // noon is 12:01 on the day before and still reads as today, while 30 h gives 1 day and 10 days
    // plus 5 minutes gives 10.
    const struct {
        int64_t minutesAgo;
        const char* text;
    } cases[] = {
        { 10, "Deleted today" },
        { 23 * 60 + 59, "Deleted today" },
        { 30 * 60, "1 day ago" },
        { 48 * 60, "2 days ago" },
        { 10 * 24 * 60 + 5, "10 days ago" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            RestoreComparisonDialog::ageText(now.addMilliseconds(-c.minutesAgo * 60'000), now),
            c.text)
            << c.minutesAgo;
}

void restoreComparisonSwitchTo(i18n::AppLocale locale)
{
    i18n::registerBuiltInLanguages();
    Task<i18n::AppLocale> done = i18n::LocaleSettings::instance().setLocale(locale);
    // Limited to 50 rounds, so a switch that never completes fails the assertion instead of
    // hanging the run. That assertion returns from this helper only; the calling test carries on.
    for (int i = 0; i < 50 && !done.isReady(); ++i) {
        drainMicrotasks();
        QApplication::processEvents();
    }
    ASSERT_TRUE(done.isReady());
}

// The ages and counts of a version are texts of the screen's language with their plural forms,
// never English words joined to a number ("1 frames").
TEST(RestoreComparisonDialog, CountsReadInTheLanguageWithTheirPluralForms)
{
    const DateTime now = DateTime::now();
    // 30 h and 50 h lie hours away from the next change of day, so the dialog, which is not handed
    // this now, still counts 1 and 2 days.
    const DateTime dayAgo = now.addMilliseconds(-30 * 3'600'000);
    const DateTime twoDaysAgo = now.addMilliseconds(-50 * 3'600'000);
    const Strategy one = test::samplePlay(QStringLiteral("fake"),
        FieldConfiguration(FieldConfiguration::Fields { .length = 40, .width = 20 }),
        { 1, 0, 0, 0, 0, 0, 0, 0, 1 })
                             .copyWith({ .modifiedAt = dayAgo });
    const RestoreComparisonDialog english(one, RemoteStrategyMetadata(), {}, nullptr);
    EXPECT_EQ(english.localSummary(), QStringLiteral("1 day ago\nv1\n1 frame\n1 object"));

    restoreComparisonSwitchTo(i18n::AppLocale::fr);
    EXPECT_EQ(RestoreComparisonDialog::ageText(dayAgo, now), QStringLiteral("Il y a 1 jour"));
    EXPECT_EQ(RestoreComparisonDialog::ageText(twoDaysAgo, now), QStringLiteral("Il y a 2 jours"));
    const RestoreComparisonDialog french(one, RemoteStrategyMetadata(), {}, nullptr);
    EXPECT_EQ(french.localSummary(), QStringLiteral("Il y a 1 jour\nv1\n1 image\n1 objet"));
    restoreComparisonSwitchTo(i18n::AppLocale::en);
}

TEST(RestoreComparisonDialog, EverythingWaitsWhileTheCloudCopyLoads)
{
    for (const bool fails : { true, false }) {
        Completer<std::optional<Strategy>> loaded;
        RemoteStrategyMetadata cloud;
        cloud.version = 4;
        cloud.lastModifiedAt = DateTime::now();
        // The loader holds the completer by reference, so the completer is declared first and
        // outlives the dialog.
        RestoreComparisonDialog dialog(
            Strategy(), cloud, [&] { return loaded.task(); }, nullptr);
        const auto buttons = dialog.findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 6);
        dialog.previewCloud();
        EXPECT_TRUE(dialog.isLoadingPreview());
        for (QPushButton* button : buttons)
            EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        // isHidden reads the widget's own flag. isVisible would be false throughout, because this
        // dialog is never shown.
        auto* spinner = dialog.findChild<QWidget*>(QStringLiteral("cloudPreviewLoading"));
        ASSERT_NE(spinner, nullptr);
        EXPECT_FALSE(spinner->isHidden());
        if (fails)
            loaded.completeError(std::make_exception_ptr(std::runtime_error("offline")));
        else
            loaded.complete(std::nullopt);
        drainMicrotasks();
        EXPECT_FALSE(dialog.isLoadingPreview()) << (fails ? "a failure" : "nothing shown");
        for (QPushButton* button : buttons)
            EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
        EXPECT_TRUE(spinner->isHidden());
    }
}

// The cloud card tells fewer lines than the local one: its title still stands level with the
// local card's, and both preview buttons at the foot.
TEST(RestoreComparisonDialog, TheCardsTitlesAndButtonsStandLevel)
{
    RemoteStrategyMetadata cloud;
    cloud.version = 4;
    cloud.lastModifiedAt = DateTime::now();
    RestoreComparisonDialog dialog(Strategy(), cloud, {}, nullptr);
    dialog.resize(560, 400);
    dialog.QWidget::show();
    QApplication::processEvents();
    // Gives the vertical centre of the label in dialog coordinates, or -1 when no label has that
    // text. The check for 0 or more matters: with both titles missing, -1 would equal -1 and the
    // comparison would pass.
    const auto top = [&](const QString& text) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == text)
                return label->mapTo(&dialog, label->rect().center()).y(); // where its text is
        return -1;
    };
    const int device = top(QStringLiteral("This Device"));
    ASSERT_GE(device, 0);
    EXPECT_EQ(top(QStringLiteral("Cloud")), device);
    const auto* local = dialog.findChild<QPushButton*>(QStringLiteral("previewLocal"));
    const auto* remote = dialog.findChild<QPushButton*>(QStringLiteral("previewCloud"));
    ASSERT_TRUE(local && remote);
    EXPECT_EQ(local->mapTo(&dialog, QPoint(0, 0)).y(), remote->mapTo(&dialog, QPoint(0, 0)).y());
    dialog.close();
}

} // namespace
} // namespace velmora
