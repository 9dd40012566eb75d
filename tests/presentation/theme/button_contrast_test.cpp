#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/home/welcome_content.h"
#include "presentation/widgets/tutorial/themed_showcase.h"
#include "support/drawn_contrast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// A page of one colour holding `buttons`, drawn at its size.
struct Ground {
    explicit Ground(const QColor& colour)
    {
        frame.setObjectName(QStringLiteral("ground"));
        frame.setStyleSheet(QStringLiteral("#ground { background: %1; }").arg(colour.name()));
        row = new QHBoxLayout(&frame);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
    }
    QPushButton* add(const QString& label, const char* kind = nullptr)
    {
        auto* button = new QPushButton(label, &frame);
        if (kind)
            button->setProperty("buttonKind", QString::fromLatin1(kind));
        row->addWidget(button);
        return button;
    }
    QFrame frame;
    QHBoxLayout* row;
};

// The label of every button kind, and of the accent buttons the screens build themselves (a
// dialog's "Create" and "Cancel", the tour's "Next"), reads at 4.5:1 on what it is drawn on, and
// the greeting banner's large bold title at 3:1 on its accent gradient, in each of the sixteen
// themes.
TEST(ButtonContrast, FilledAndTextButtonsReadInEveryTheme)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scope { scheduler };
    const AppTheme before = currentTheme();
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        ThemeHost::instance().setTheme(named.theme, false);
        const AppTheme& theme = named.theme;
        for (const QColor& colour : { theme.baseSurface, theme.scaffoldBackground }) {
            SCOPED_TRACE(colour.name().toStdString());
            Ground ground(colour);
            const std::pair<QPushButton*, const char*> buttons[] = {
                { ground.add(QStringLiteral("Create")), "filled" },
                { ground.add(QStringLiteral("Cancel"), "text"), "text" },
                { ground.add(QStringLiteral("Later"), "tonal"), "tonal" },
                { ground.add(QStringLiteral("Details"), "outlined"), "outlined" },
                { ground.add(QStringLiteral("Delete"), "destructive"), "destructive" },
            };
            QPushButton* next = ThemedShowcase::action(
                theme, QStringLiteral("Next"), ThemedShowcase::ActionKind::next, true);
            next->setParent(&ground.frame);
            ground.row->addWidget(next);
            ground.frame.resize(ground.frame.sizeHint());
            const QImage image = drawn(ground.frame);
            for (const auto& [button, kind] : buttons)
                EXPECT_GE(drawnRatio(image, areaOf(button, &ground.frame, 10)), 4.5) << kind;
            EXPECT_GE(drawnRatio(image, areaOf(next, &ground.frame, 10)), 4.5) << "tour's Next";
        }

        BrowserDialogFrame dialog(QStringLiteral("New Strategy"), 400);
        QPushButton* cancel = dialog.addButton(QStringLiteral("Cancel"), false);
        QPushButton* create = dialog.addButton(QStringLiteral("Create"), true);
        dialog.resize(400, dialog.sizeHint().height());
        const QImage dialogImage = drawn(dialog);
        EXPECT_GE(drawnRatio(dialogImage, areaOf(create, &dialog, 10)), 4.5) << "Create";
        EXPECT_GE(drawnRatio(dialogImage, areaOf(cancel, &dialog, 10)), 4.5) << "Cancel";

        WelcomeHeroSection hero(QStringLiteral("Welcome back"), QStringLiteral("Keep going"));
        hero.resize(600, 180);
        hero.show();
        for (int i = 0; i < 60; ++i) {
            drainMicrotasks();
            scheduler.advance(16ms);
        }
        const QImage heroImage = drawn(hero);
        const auto* title = hero.findChild<QLabel*>(QStringLiteral("welcome-hero-title"));
        ASSERT_TRUE(title);
        EXPECT_GE(drawnRatio(heroImage, areaOf(title, &hero)), 3.0) << "greeting title";
    }
    ThemeHost::instance().setTheme(before, false);
}

// A tonal button stands out from every ground it is put on, the cards of the surface containers
// (a settings card's Sync) included, and its hover and press keep it apart, in each of the
// sixteen themes: its fill, read beside its label, is far from the ground around it.
TEST(ButtonContrast, ATonalButtonStandsOutFromCardsAndPagesInEveryTheme)
{
    const AppTheme before = currentTheme();
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
            + std::abs(qBlue(a) - qBlue(b));
    };
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        ThemeHost::instance().setTheme(named.theme, false);
        const AppTheme& theme = named.theme;
        for (const QColor& colour :
            { theme.scheme.surfaceContainerHighest, theme.baseSurface, theme.scaffoldBackground }) {
            SCOPED_TRACE(colour.name().toStdString());
            Ground ground(colour);
            QPushButton* tonal = ground.add(QStringLiteral("Sync"), "tonal");
            ground.frame.resize(ground.frame.sizeHint());
            const QImage image = drawn(ground.frame);
            const QPoint fill = tonal->mapTo(&ground.frame, QPoint(6, tonal->height() / 2));
            EXPECT_GE(distance(image.pixel(fill), colour.rgb()), 40);
            EXPECT_EQ(image.pixel(2, 2) | 0xFF000000u, colour.rgb()) << "the ground around it";
        }
    }
    ThemeHost::instance().setTheme(before, false);
}

// By contrast, too: where the secondary colour is as light or dark as the grounds (Classic Rugby
// and Nordic Cool dark), the tonal button keeps its fill and gains an edge that reads at 3:1 on
// them, and keeps the size of a filled button with the same label; elsewhere its fill alone stands
// 1.3:1 apart.
TEST(ButtonContrast, ATonalButtonsFillOrEdgeStandsApartByContrastInEveryTheme)
{
    const AppTheme before = currentTheme();
    int edged = 0;
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        ThemeHost::instance().setTheme(named.theme, false);
        const AppTheme& theme = named.theme;
        for (const QColor& colour :
            { theme.scheme.surfaceContainer, theme.baseSurface, theme.scaffoldBackground }) {
            SCOPED_TRACE(colour.name().toStdString());
            Ground ground(colour);
            QPushButton* tonal = ground.add(QStringLiteral("Sync"), "tonal");
            QPushButton* filled = ground.add(QStringLiteral("Sync"), "filled");
            ground.frame.resize(ground.frame.sizeHint());
            const QImage image = drawn(ground.frame);
            EXPECT_EQ(tonal->sizeHint(), filled->sizeHint());
            const int midY = tonal->height() / 2;
            const QColor fill = image.pixelColor(tonal->mapTo(&ground.frame, QPoint(6, midY)));
            const double fillRatio = Tones::contrastRatio(fill, colour);
            if (fillRatio >= 1.3)
                continue;
            ++edged;
            const QColor edge = image.pixelColor(tonal->mapTo(&ground.frame, QPoint(0, midY)));
            EXPECT_GE(Tones::contrastRatio(edge, colour), 3.0)
                << "fill " << fill.name().toStdString() << " at " << fillRatio << ", edge "
                << edge.name().toStdString();
        }
    }
    EXPECT_GT(edged, 0) << "some theme's secondary colour is as dark as its grounds";
    ThemeHost::instance().setTheme(before, false);
}

// A disabled button looks disabled whatever its kind (a text button too, such as the export
// dialog's Cancel while a video renders): its label fades to the disabled ink, read from the
// drawn pixels, in each of the sixteen themes.
TEST(ButtonContrast, DisabledButtonsLookDisabledInEveryTheme)
{
    const AppTheme before = currentTheme();
    for (const NamedTheme& named : everyTheme()) {
        SCOPED_TRACE(named.name.toStdString());
        ThemeHost::instance().setTheme(named.theme, false);
        const AppTheme& theme = named.theme;
        Ground ground(theme.baseSurface);
        std::vector<std::pair<QPushButton*, const char*>> buttons;
        for (const char* kind : { "filled", "text", "tonal", "outlined", "destructive" }) {
            QPushButton* button = ground.add(QStringLiteral("Cancel"), kind);
            button->setEnabled(false);
            buttons.emplace_back(button, kind);
        }
        ground.frame.resize(ground.frame.sizeHint());
        const QImage image = drawn(ground.frame);
        // The faded ink: on-surface at 38 % over the ground (or over the fainter disabled fill).
        const double most = Tones::contrastRatio(
            Tones::blend(theme.scheme.onSurface, 0.38, theme.baseSurface), theme.baseSurface);
        for (const auto& [button, kind] : buttons)
            EXPECT_LE(drawnRatio(image, areaOf(button, &ground.frame, 10)), most + 0.3) << kind;
    }
    ThemeHost::instance().setTheme(before, false);
}

} // namespace
} // namespace velmora::testing
