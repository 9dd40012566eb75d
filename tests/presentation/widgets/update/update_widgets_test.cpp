/*
 * Shows the update screens as real widgets over a scripted state and compares what a user would
 * see and press. A test calls show to build a container holding one state, creates a widget on it,
 * and calls settle so that queued work and animations run. Later states can go through change,
 * which keeps that container and lets the living widget follow. Clicks end in a recording service
 * or a recorded list of links, so no browser opens. Widgets are mostly found by object name, which
 * makes those names part of what is tested.
 */
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "data/services/update/update_settings.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/external_link_opener.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/update/update_widgets.h"
#include "support/symbol_texts.h"
#include "support/update_shown_state.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/widget_lookup.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using UpdateKind = AppUpdateStatus::Kind;
using testing::updateStatus;

// Fixture holding one container, one widget and the virtual clock. Pointers returned by named or
// readyBanner are borrowed and end with m_widget or with the rebuild of the part they point into.
class UpdateScreensTest : public ::testing::Test {
protected:
    // Starts over with a new service and container, so the counters begin again; a widget has to
    // be created after it to see the new state. Use change to move an existing widget to another
    // status.
    void show(AppUpdateState state)
    {
        m_service = std::make_shared<testing::RecordingUpdateService>();
        m_service->record = state.record;
        std::vector<state::Override> overrides = testing::shownUpdateOverrides(state, m_service);
        // The desktop's handler is never started from a test: links are recorded instead.
        const auto opened = m_opened;
        // The callback holds its own share of the list instead of the fixture, and answers true as
        // if the desktop had opened the link.
        overrides.push_back(externalLinkOpenerProvider.overrideWithValue(
            std::make_shared<const ExternalLinkOpener>([opened](const QUrl& link) {
                opened->push_back(link.toString());
                return true;
            })));
        m_container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    }
    // The cast holds only after show, which puts the ShownUpdateController in the container;
    // without that call m_container is also null.
    void change(AppUpdateState next)
    {
        static_cast<testing::ShownUpdateController*>(
            m_container->notifier(appUpdateControllerProvider).get())
            ->show(std::move(next));
        settle();
    }
    void settle()
    {
        // Work in one round may queue more for the next. Six rounds of 50 ms move the virtual
        // clock by 300 ms, which has to cover the animations the tests wait for.
        for (int i = 0; i < 6; ++i) {
            drainMicrotasks();
            m_scheduler.runFrame();
            m_scheduler.advance(std::chrono::milliseconds(50));
            QApplication::processEvents();
        }
    }
    // The banner of a downloaded update, shown at the width given.
    UpdateNoticeBanner* readyBanner(int width)
    {
        show({ updateStatus(UpdateKind::ready, 0, "2.0.0"), {} });
        // Owned by m_widget from the next line on; the returned pointer only borrows it.
        auto* banner = new UpdateNoticeBanner(*m_container, QMargins(0, 0, 0, 0));
        m_widget.reset(banner);
        m_widget->resize(width, 200);
        m_widget->show();
        settle();
        return banner;
    }
    template<typename W> W* named(QWidget* root, const QString& name)
    {
        // Looks only below root, so root's own name is not matched, and gives null when nothing
        // fits.
        return root->findChild<W*>(name);
    }
    static QStringList texts(QWidget* root)
    {
        QStringList out;
        // isVisibleTo asks whether the label would show if root did, so hidden parts are left out
        // even when root itself is not on screen. Labels come first and buttons after them, not in
        // screen order.
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root))
                out.append(label->text());
        for (QPushButton* button : root->findChildren<QPushButton*>())
            if (button->isVisibleTo(root))
                out.append(button->text());
        return out;
    }
    void TearDown() override
    {
        // The widget goes before the container it was built on, with a settle between so that work
        // it left behind still finds the container.
        m_widget.reset();
        settle();
        m_container.reset();
    }

    VirtualScheduler m_scheduler;
    // Declared after the scheduler it refers to, so it is destroyed first.
    ScopedCurrentScheduler m_scope { m_scheduler };
    std::shared_ptr<testing::RecordingUpdateService> m_service;
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_widget;
    // Shared with the opener's callback and kept across show calls; a test that needs it empty
    // clears it by hand.
    std::shared_ptr<QStringList> m_opened = std::make_shared<QStringList>();
};

TEST_F(UpdateScreensTest, ForceUpdateFollowsTheStatus)
{
    show({ updateStatus(UpdateKind::idle), {} });
    m_widget = std::make_unique<ForceUpdateApp>(*m_container);
    m_widget->show();
    settle();
    EXPECT_TRUE(texts(m_widget.get()).contains(QStringLiteral("An update is required")));
    QPushButton* check = named<QPushButton>(m_widget.get(), QStringLiteral("force-update-check"));
    ASSERT_TRUE(check);
    EXPECT_EQ(check->text(), QStringLiteral("Check again"));
    EXPECT_FALSE(check->icon().isNull()) << "the refresh icon";
    check->click();
    settle();
    // Exactly one: the click asks for a check, showing the screen does not.
    EXPECT_EQ(m_service->checks, 1);

    change({ updateStatus(UpdateKind::downloading, 0.4), {} });
    auto* bar = named<QProgressBar>(m_widget.get(), QStringLiteral("force-update-progress"));
    ASSERT_TRUE(bar);
    // The bar counts in thousandths: 0.4 becomes 400.
    EXPECT_EQ(bar->value(), 400);
    EXPECT_TRUE(texts(m_widget.get()).contains(QStringLiteral("Downloading the update…")));
    change({ updateStatus(UpdateKind::downloading, 0.8), {} });
    // Looked up again, because a new status may have replaced the bar.
    bar = named<QProgressBar>(m_widget.get(), QStringLiteral("force-update-progress"));
    EXPECT_EQ(bar->value(), 800);

    change({ updateStatus(UpdateKind::ready, 0, "2.0.0"), {} });
    QPushButton* restart
        = named<QPushButton>(m_widget.get(), QStringLiteral("force-update-restart"));
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->text(), QStringLiteral("2.0.0 is ready — restart to finish"));
    EXPECT_FALSE(restart->icon().isNull()) << "the restart icon";
    QPushButton* site = named<QPushButton>(m_widget.get(), QStringLiteral("force-update-site"));
    ASSERT_TRUE(site);
    EXPECT_FALSE(site->icon().isNull()) << "the open-in-new icon";
    // Icons belong in the button's icon, not as symbol characters in a text; the failure lists the
    // texts that hold one.
    EXPECT_TRUE(test::symbolTextsUnder(*m_widget).isEmpty())
        << test::symbolTextsUnder(*m_widget).join(u' ').toStdString();
}

TEST_F(UpdateScreensTest, BannerReadyThenRestartingDisablesBothButtons)
{
    UpdateNoticeBanner* banner = readyBanner(800);
    ASSERT_TRUE(banner->body());
    EXPECT_TRUE(texts(banner).contains(QStringLiteral("Velmora 2.0.0 is ready")));
    EXPECT_TRUE(texts(banner).contains(
        QStringLiteral("Restart to finish the update. Your work is saved first.")));
    QPushButton* restart = named<QPushButton>(banner, QStringLiteral("update-notice-restart"));
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->text(), QStringLiteral("Restart"));
    // No change call follows: the click itself has to bring about the restarting state.
    restart->click();
    settle();
    // The body shown now (the one before may still be collapsing away).
    ASSERT_TRUE(banner->body());
    restart = named<QPushButton>(banner->body(), QStringLiteral("update-notice-restart"));
    ASSERT_TRUE(restart);
    EXPECT_EQ(restart->text(), QStringLiteral("Restarting…"));
    EXPECT_FALSE(restart->isEnabled());
    QPushButton* dismiss
        = named<QPushButton>(banner->body(), QStringLiteral("update-notice-dismiss"));
    ASSERT_TRUE(dismiss);
    EXPECT_FALSE(dismiss->isEnabled());
    // One entry means that one click asked for one restart.
    EXPECT_EQ(m_service->applies, std::vector<bool> { true });
}

// On a narrow banner the notice's text keeps two whole lines, the second ending in "…".
TEST_F(UpdateScreensTest, BannerTextTakesTwoWholeLinesAtMost)
{
    UpdateNoticeBanner* banner = readyBanner(300);
    ASSERT_TRUE(banner->body());
    auto* text = banner->body()->findChild<LinesLabel*>(QStringLiteral("update-notice-text"));
    ASSERT_TRUE(text);
    // text() keeps the full sentence while shownLines() gives what was drawn, so the cut affects
    // only the display.
    EXPECT_EQ(
        text->text(), QStringLiteral("Restart to finish the update. Your work is saved first."));
    const QStringList lines = text->shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.back().endsWith(QChar(0x2026)));
    // Room for two full line spacings, so the second line is not clipped at the bottom.
    EXPECT_GE(text->height(), 2 * QFontMetrics(text->font()).lineSpacing());
}

TEST_F(UpdateScreensTest, WhatsNewNoticeOpensTheDialogAndEscapeOrATapOutsideDismissesIt)
{
    // Two passes: notes with headings, closed by Escape, and notes of blanks only, which count as
    // none and are closed by a press outside. Each pass starts with a fresh service, so one
    // dismissal is expected in both.
    for (const auto& [notes, empty] :
        { std::pair {
              QStringLiteral("# Title\n\n## Part\n\n### Detail\n\nBody [link](https://x.org)"),
              false },
            std::pair { QStringLiteral("  \n  "), true } }) {
        AppUpdateState state;
        state.record.whatsNew = WhatsNew { QStringLiteral("2.0.0"), notes };
        show(state);
        auto* banner = new UpdateNoticeBanner(*m_container, QMargins(0, 0, 0, 0));
        m_widget.reset(banner);
        m_widget->resize(800, 200);
        m_widget->show();
        settle();
        EXPECT_TRUE(texts(banner).contains(QStringLiteral("Updated to 2.0.0")));
        ASSERT_TRUE(banner->body());
        const QPoint centre = banner->body()->rect().center();
        // A tap is a press followed by a release at the same spot; sendEvent delivers each before
        // it returns.
        QMouseEvent press(QEvent::MouseButtonPress, centre, banner->body()->mapToGlobal(centre),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, banner->body()->mapToGlobal(centre),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(banner->body(), &press);
        QApplication::sendEvent(banner->body(), &release);
        settle();
        QWidget* dialog = nullptr;
        // The dialog is a window of its own, so it is searched among the top-level widgets.
        // Requiring visibility passes over a dialog that is closed but not yet deleted.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QStringLiteral("whats-new-dialog") && top->isVisible())
                dialog = top;
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(texts(dialog).contains(QStringLiteral("What's new in 2.0.0")));
        EXPECT_EQ(texts(dialog).contains(QStringLiteral("This release carries no notes.")), empty);
        auto* notesView = dialog->findChild<QTextBrowser*>(QStringLiteral("whats-new-notes"));
        EXPECT_EQ(notesView != nullptr, !empty);
        if (notesView) {
            // Links must not load inside the notes view itself.
            EXPECT_FALSE(notesView->openLinks());
            EXPECT_EQ(notesView->height(), 400);
            // Each heading level in its title style, the paragraph in the small body style, as
            // the notes are drawn: a size left to the document's defaults drew them all alike.
            const TextTheme& styles = ThemeContext::texts(currentTheme());
            // In document order, one style per block of the notes: Title, Part, Detail, then the
            // body paragraph. Changing the Markdown above means changing this list.
            const ThemeTextStyle* expected[] = { &styles.titleLarge, &styles.titleMedium,
                &styles.titleSmall, &styles.bodySmall };
            QTextDocument* document = notesView->document();
            QTextBlock block = document->begin();
            for (const ThemeTextStyle* style : expected) {
                ASSERT_TRUE(block.isValid());
                // The first fragment is enough; in the body paragraph it is the text before the
                // link.
                const QTextCharFormat format = block.begin().fragment().charFormat();
                // What the fragment leaves unset comes from the document's default font.
                const QFont fallback = document->defaultFont();
                // QFontInfo turns both sides into real pixels, so a size in points and one in
                // pixels can be compared.
                const int pixels = QFontInfo(format.font().resolve(fallback)).pixelSize();
                const int weight = format.hasProperty(QTextFormat::FontWeight)
                    ? format.intProperty(QTextFormat::FontWeight)
                    : int(fallback.weight());
                EXPECT_EQ(pixels, QFontInfo(style->font()).pixelSize())
                    << block.text().toStdString();
                EXPECT_EQ(weight, int(style->font().weight())) << block.text().toStdString();
                // The size has to come from the style itself, not from a step relative to the
                // document's font.
                EXPECT_FALSE(format.hasProperty(QTextFormat::FontSizeAdjustment));
                block = block.next();
            }
        }
        // Becomes null when the dialog is deleted, so the check below accepts a deleted dialog as
        // well as one merely hidden.
        const QPointer<QWidget> shownDialog(dialog);
        if (empty) {
            // A press on the window beneath closes it as OK does.
            auto* barrier = banner->findChild<QWidget*>(QStringLiteral("whats-new-barrier"));
            ASSERT_TRUE(barrier);
            const QPoint outside(5, 5);
            QMouseEvent tap(QEvent::MouseButtonPress, outside, barrier->mapToGlobal(outside),
                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(barrier, &tap);
        } else {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dialog, &escape);
        }
        settle();
        EXPECT_EQ(m_service->whatsNewDismissals, 1);
        EXPECT_TRUE(!shownDialog || !shownDialog->isVisible());
        EXPECT_EQ(banner->findChild<QWidget*>(QStringLiteral("whats-new-barrier")), nullptr);
    }
}

// The update screen, the banners and the settings rows draw the outlined forms of their icons.
TEST_F(UpdateScreensTest, TheUpdateIconsAreTheirOutlinedForms)
{
    // Collects hidden icons too, unlike texts, which looks at visibility.
    const auto glyphsUnder = [](QWidget* root) {
        std::vector<char32_t> glyphs;
        for (IconLabel* icon : root->findChildren<IconLabel*>())
            glyphs.push_back(icon->codePoint());
        return glyphs;
    };
    const auto holds = [](const std::vector<char32_t>& glyphs, char32_t glyph) {
        return std::find(glyphs.begin(), glyphs.end(), glyph) != glyphs.end();
    };
    const char32_t update = outlined(ShellIcons::systemUpdateAlt);

    show({ updateStatus(UpdateKind::idle), {} });
    m_widget = std::make_unique<ForceUpdateApp>(*m_container);
    m_widget->show();
    settle();
    EXPECT_TRUE(holds(glyphsUnder(m_widget.get()), update)) << "the force-update screen";

    show({ updateStatus(UpdateKind::ready, 0, "2.0.0"), {} });
    m_widget.reset(new UpdateNoticeBanner(*m_container, QMargins(0, 0, 0, 0)));
    m_widget->show();
    settle();
    EXPECT_TRUE(holds(glyphsUnder(m_widget.get()), update)) << "the ready notice";

    AppUpdateState updated;
    updated.record.whatsNew = WhatsNew { QStringLiteral("2.0.0"), QStringLiteral("Notes") };
    show(updated);
    m_widget.reset(new UpdateNoticeBanner(*m_container, QMargins(0, 0, 0, 0)));
    m_widget->show();
    settle();
    EXPECT_TRUE(holds(glyphsUnder(m_widget.get()), outlined(ShellIcons::autoAwesome)))
        << "the what's-new notice";

    show({ updateStatus(UpdateKind::idle), {} });
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(new UpdateSettingsTile(*m_container, holder));
    layout->addWidget(new BetaChannelTile(*m_container, holder));
    m_widget.reset(holder);
    holder->show();
    settle();
    // The cast gives null both for a missing widget and for one of another type, so the one
    // assertion below covers both.
    auto* tile = dynamic_cast<SettingsRow*>(
        named<QWidget>(holder, QStringLiteral("update-settings-tile")));
    auto* beta
        = dynamic_cast<SettingsRow*>(named<QWidget>(holder, QStringLiteral("update-beta-tile")));
    ASSERT_TRUE(tile && beta);
    EXPECT_EQ(tile->icon(), update);
    EXPECT_EQ(beta->icon(), outlined(ShellIcons::science));
}

TEST_F(UpdateScreensTest, SettingsTilesByStatus)
{
    // tile and beta say which rows are visible, and the subtitle is compared only where the tile
    // is. A copy that cannot write to its place still offers the tile, but no beta row; one that
    // is not installed shows neither.
    const struct {
        const char* what;
        AppUpdateStatus status;
        bool tile, beta;
        QString subtitle;
    } cases[] = {
        { "idle", updateStatus(UpdateKind::idle), true, true,
            QStringLiteral("Updates download quietly and install when you restart") },
        { "checking", updateStatus(UpdateKind::checking), true, true, QStringLiteral("Checking…") },
        { "restarting", updateStatus(UpdateKind::applying), true, true,
            QStringLiteral("Restarting…") },
        { "downloading", updateStatus(UpdateKind::downloading, 0.5), true, true,
            QStringLiteral("Downloading the update…") },
        { "ready", updateStatus(UpdateKind::ready, 0, "2.0.0"), true, true,
            QStringLiteral("2.0.0 is ready — restart to finish") },
        { "failed", updateStatus(UpdateKind::failed), true, true,
            QStringLiteral(
                "The update could not be checked. Try again later or download it from the site.") },
        { "unwritable",
            updateStatus(UpdateKind::unsupported, 0, nullptr, UpdateUnsupportedReason::notWritable),
            true, false,
            QStringLiteral(
                "This copy cannot update itself from where it is installed. Download the latest "
                "version from the site.") },
        { "not installed", updateStatus(UpdateKind::unsupported), false, false, QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show({ c.status, {} });
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        auto* tile = new UpdateSettingsTile(*m_container, holder);
        auto* beta = new BetaChannelTile(*m_container, holder);
        layout->addWidget(tile);
        layout->addWidget(beta);
        m_widget.reset(holder);
        holder->show();
        settle();
        EXPECT_EQ(tile->isVisible(), c.tile);
        EXPECT_EQ(beta->isVisible(), c.beta);
        if (c.tile) {
            EXPECT_TRUE(texts(tile).contains(QStringLiteral("Check for updates")));
            EXPECT_TRUE(texts(tile).contains(c.subtitle))
                << texts(tile).join(QLatin1Char('|')).toStdString();
        }
        // Each extra control belongs to one kind of status, so both its presence and its absence
        // are checked: the circle while downloading, the site button after a failure, the restart
        // button when ready.
        EXPECT_EQ(named<QWidget>(tile, QStringLiteral("update-progress-circle")) != nullptr,
            c.status.kind == UpdateKind::downloading);
        // Checking and restarting turn the ring; nothing else shows one.
        auto* ring = findWidget<BusyRing>(tile);
        const bool busy
            = c.status.kind == UpdateKind::checking || c.status.kind == UpdateKind::applying;
        EXPECT_EQ(ring != nullptr, busy);
        if (ring) {
            EXPECT_EQ(ring->objectName(), "update-spinner");
            EXPECT_TRUE(ring->isVisible());
        }
        const auto* site = named<QPushButton>(tile, QStringLiteral("update-settings-site"));
        EXPECT_EQ(site != nullptr, c.status.kind == UpdateKind::failed);
        if (site) {
            EXPECT_FALSE(site->icon().isNull()) << "the open-in-new icon";
            EXPECT_FALSE(test::showsSymbolGlyph(site->text())) << site->text().toStdString();
        }
        EXPECT_EQ(named<QPushButton>(tile, QStringLiteral("update-settings-restart")) != nullptr,
            c.status.kind == UpdateKind::ready);
    }
}

TEST(ExternalLinkOpener, EveryFailureOfTheLaunchIsFalse)
{
    const QUrl link(QStringLiteral("https://example.org/download"));
    // A launcher that refuses, throws or is not set must come out as false. Calling an empty
    // std::function throws std::bad_function_call, so the wrapper has to deal with that as well.
    const struct {
        const char* what;
        std::function<bool(const QUrl&)> launcher;
        bool opened;
    } cases[] = {
        { "launched", [](const QUrl&) { return true; }, true },
        { "refused", [](const QUrl&) { return false; }, false },
        { "raised", [](const QUrl&) -> bool { throw std::runtime_error("no handler"); }, false },
        { "no launcher", nullptr, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(neverFailing(c.launcher)(link), c.opened) << c.what;
}

// The three ways out to the download page all go through the container's opener.
TEST_F(UpdateScreensTest, TheDownloadPageOpensThroughTheExternalLinkOpener)
{
    // Taken from the settings rather than written out, so the test follows a changed address; only
    // the https prefix is fixed.
    const QString page = UpdateSettings::downloadPageUrl();
    ASSERT_TRUE(page.startsWith(QStringLiteral("https://"))) << page.toStdString();

    show({ updateStatus(UpdateKind::idle), {} });
    m_widget = std::make_unique<ForceUpdateApp>(*m_container);
    m_widget->show();
    settle();
    named<QPushButton>(m_widget.get(), QStringLiteral("force-update-site"))->click();
    settle();
    // The whole list is compared, so opening the page twice would fail too.
    EXPECT_EQ(*m_opened, QStringList { page });

    m_widget.reset();
    show({ updateStatus(UpdateKind::failed), {} });
    // The list outlives show, so it is emptied before the next click to keep the first link out of
    // the comparison.
    m_opened->clear();
    auto* failed = new UpdateSettingsTile(*m_container);
    m_widget.reset(failed);
    failed->show();
    settle();
    named<QPushButton>(failed, QStringLiteral("update-settings-site"))->click();
    settle();
    EXPECT_EQ(*m_opened, QStringList { page });

    m_widget.reset();
    show({ updateStatus(UpdateKind::unsupported, 0, nullptr, UpdateUnsupportedReason::notWritable),
        {} });
    m_opened->clear();
    auto* unwritable = new UpdateSettingsTile(*m_container);
    unwritable->resize(600, 80);
    m_widget.reset(unwritable);
    unwritable->show();
    settle();
    QWidget* row = named<QWidget>(unwritable, QStringLiteral("update-settings-tile"));
    ASSERT_TRUE(row);
    // In this status the tile has no site button and the row itself is the way out, so the tap
    // goes to its centre as a press and a release.
    const QPointF centre = QRectF(row->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, row->mapToGlobal(centre), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, row->mapToGlobal(centre),
        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QApplication::sendEvent(row, &release);
    settle();
    EXPECT_EQ(*m_opened, QStringList { page }) << "the unwritable tile's tap";
}

} // namespace
} // namespace velmora
