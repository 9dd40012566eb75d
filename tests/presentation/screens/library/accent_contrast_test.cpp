#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "data/services/content/content_sheet_service.h"
#include "presentation/screens/library/library_entry_sheet.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/home/home_cards.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace velmora::testing {
namespace {

// What a text drawn in `area` reads as: its ground is the area's most frequent colour, its ink
// the pixel furthest from that ground in contrast (the heart of a stroke, where no smoothing
// mixes in the ground).
double drawnRatio(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    QRgb ground = 0;
    int most = -1;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            ground = colour;
        }
    }
    double best = 1.0;
    for (const auto& [colour, count] : counts)
        best = std::max(best, Tones::contrastRatio(QColor(colour), QColor(ground)));
    return best;
}

QRect areaOf(const QWidget* child, const QWidget* top, int inset = 0)
{
    const QRect r(child->mapTo(top, QPoint(0, 0)), child->size());
    return r.adjusted(inset, 2, -inset, -2);
}

struct NamedTheme {
    QString name;
    AppTheme theme;
};

std::vector<NamedTheme> everyTheme()
{
    std::vector<NamedTheme> themes;
    const std::pair<AppThemeVariant, const char*> variants[] = {
        { AppThemeVariant::nordicCool, "Nordic Cool" },
        { AppThemeVariant::midnightLab, "Midnight Lab" },
        { AppThemeVariant::intensityOrange, "Intensity Orange" },
        { AppThemeVariant::classicRugby, "Classic Rugby" },
    };
    for (const auto& [variant, name] : variants) {
        for (const bool dark : { false, true }) {
            for (const bool highContrast : { false, true }) {
                ThemePreferences preferences;
                preferences.themeVariant = variant;
                preferences.highContrast = highContrast;
                preferences.themeMode = dark ? AppThemeMode::dark : AppThemeMode::light;
                themes.push_back({ QString::fromLatin1(name) + (dark ? " dark" : " light")
                        + (highContrast ? " high contrast" : ""),
                    dark ? AppTheme::getDarkTheme(preferences)
                         : AppTheme::getLightTheme(preferences) });
            }
        }
    }
    return themes;
}

QImage drawn(QWidget& widget)
{
    widget.ensurePolished();
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Every text in the accent, or on it, reads at 4.5:1 on what it is drawn on, in each of the
// sixteen themes: the entry sheet's section titles and both its buttons, the claim card's
// eyebrow and buttons (the message card's are the same), the coming-up card's draft chip on
// either card, and the selected day of the calendar and of the week strip.
TEST(AccentContrast, AccentTextsReadOnTheGroundTheyStandOnInEveryTheme)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    const AppTheme before = currentTheme();
    ContentSheet sheet;
    sheet.text.objective = QStringLiteral("Keep the ball in the square.");
    sheet.text.procedure = QStringLiteral("Pass and move.");
    state::ProviderContainer container(
        std::vector<state::Override> { contentSheetProvider.overrideWith(
            [sheet](state::Ref&, const QString&) -> Task<std::optional<ContentSheet>> {
                co_return sheet;
            }) });
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        ThemeHost::instance().setTheme(named.theme, false);
        const ColorScheme& scheme = named.theme.scheme;

        LibraryEntrySheet entrySheet(container, nullptr,
            { .id = QStringLiteral("x"),
                .activityId = QStringLiteral("soccer"),
                .asset = QStringLiteral("x.json"),
                .nameKey = QStringLiteral("defaults.none.x"),
                .kind = DefaultEntryKind::drill });
        for (int i = 0; i < 4; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
        entrySheet.resize(720, 1400);
        const QImage sheetImage = drawn(entrySheet);
        int titles = 0;
        for (const QLabel* label : entrySheet.findChildren<QLabel*>()) {
            if (!entrySheet.sectionTitles().contains(label->text()))
                continue;
            ++titles;
            EXPECT_GE(drawnRatio(sheetImage, areaOf(label, &entrySheet)), 4.5)
                << label->text().toStdString();
        }
        EXPECT_EQ(titles, 2);
        EXPECT_GE(drawnRatio(sheetImage, areaOf(entrySheet.saveButton(), &entrySheet)), 4.5)
            << "Save to my Playbook";
        EXPECT_GE(drawnRatio(sheetImage, areaOf(entrySheet.openButton(), &entrySheet, 20)), 4.5)
            << "Open on the field";

        ClaimPlaybookCard claim({}, {});
        claim.resize(360, 220);
        const QImage claimImage = drawn(claim);
        for (const char* key :
            { "claim-eyebrow", "claim_playbook_not_now", "claim_playbook_keep" }) {
            const auto* part = claim.findChild<QWidget*>(QString::fromLatin1(key));
            ASSERT_NE(part, nullptr) << key;
            EXPECT_GE(drawnRatio(claimImage, areaOf(part, &claim, 8)), 4.5) << key;
        }

        // Painted in a scheduled frame of their own: the colours they are drawn with.
        for (const QColor& ground : { card_style::accentContainer(), named.theme.baseSurface })
            EXPECT_GE(Tones::contrastRatio(SchemeAccentX::accentOn(scheme, ground), ground), 4.5)
                << "the draft chip";
        const QColor dayFill = SchemeAccentX::accent(scheme);
        EXPECT_GE(Tones::contrastRatio(Tones::onColor(dayFill), dayFill), 4.5) << "calendar day";
        EXPECT_GE(Tones::contrastRatio(card_style::onAccent(), named.theme.accent()), 4.5)
            << "week strip day";
    }
    ThemeHost::instance().setTheme(before, false);
}

} // namespace
} // namespace velmora::testing
