// The "update" group: the force-update screen checking, downloading and ready; the notice
// banner ready, restarting and after an update; the what's-new dialog with notes and without;
// the about card's update tiles idle, downloading, ready, failed and on an unwritable copy.
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/update/update_widgets.h"

#include "shot_groups.h"
#include "shot_settle.h"
#include "support/update_shown_state.h"

#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {
using Kind = AppUpdateStatus::Kind;

namespace update_shots {

// Markdown with two headings, running text, a list and a link, so that one shot shows the dialog
// with several kinds of block. stateFor decodes it as UTF-8.
const char* notes = "## Faster playback\n\nAnimations now run at a steady frame rate on large "
                    "fields.\n\n## Fixes\n\n- Dragging a player onto the bench no longer loses "
                    "its number.\n- The session sheet keeps the plan's title on every page.\n\n"
                    "[Release page](https://example.org/notes)";

// Builds the provider state a scene starts from. The status comes from the first branch that
// matches the name, the what's-new record from a separate test after it. A name that matches no
// branch, such as "whats-new", keeps the default status. The result is built anew on each call, so
// runUpdateGroup may ask for it repeatedly.
AppUpdateState stateFor(const QString& scene)
{
    AppUpdateState s;
    // The suffix tests further down let one branch serve several widgets: "force-update-ready",
    // "banner-ready" and "tiles-ready" all get version 2.0.0. A new scene name ending in one of
    // these suffixes picks up that status without a branch of its own.
    if (scene == QStringLiteral("force-update-check") || scene == QStringLiteral("tiles-idle"))
        s.status = testing::updateStatus(Kind::idle);
    else if (scene.endsWith(QStringLiteral("-downloading")))
        s.status = testing::updateStatus(Kind::downloading, 0.62);
    else if (scene.endsWith(QStringLiteral("-ready")))
        s.status = testing::updateStatus(Kind::ready, 0, "2.0.0");
    else if (scene == QStringLiteral("banner-applying"))
        s.status = testing::updateStatus(Kind::ready, 0, "2.0.0");
    else if (scene == QStringLiteral("tiles-checking"))
        s.status = testing::updateStatus(Kind::checking);
    else if (scene == QStringLiteral("tiles-restarting"))
        s.status = testing::updateStatus(Kind::applying);
    else if (scene == QStringLiteral("tiles-failed"))
        s.status = testing::updateStatus(Kind::failed);
    else if (scene == QStringLiteral("tile-unwritable"))
        s.status = testing::updateStatus(
            Kind::unsupported, 0, nullptr, UpdateUnsupportedReason::notWritable);
    // "banner-whats-new" does not begin with "whats-new", hence its own test. For
    // "whats-new-empty" the notes are present but hold nothing except white space, which is a
    // different case from a missing optional.
    if (scene == QStringLiteral("banner-whats-new")
        || scene.startsWith(QStringLiteral("whats-new")))
        s.record.whatsNew = WhatsNew { QStringLiteral("2.0.0"),
            scene == QStringLiteral("whats-new-empty")
                ? std::optional<QString>(QStringLiteral("  \n "))
                : std::optional<QString>(QString::fromUtf8(notes)) };
    return s;
}

// A page of the settings' colours with a title, under which the scene's widgets go.
QWidget* page(const QString& title, QVBoxLayout** column)
{
    // Created without a parent: whoever takes the returned widget owns it. The layout belongs to
    // the widget and is handed out through column so that the caller can add to it.
    auto* ground = new QWidget;
    ground->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(ground);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(16);
    if (!title.isEmpty()) {
        auto* heading = new QLabel(title, ground);
        heading->setFont(currentTheme().texts.headlineSmall.font());
        layout->addWidget(heading);
    }
    *column = layout;
    return ground;
}

// Renders the scenes one after another, each with its own scheduler, container and window, so that
// no provider state passes from one to the next. The first image that cannot be written ends the
// run with 1, and the scenes after it are not drawn.
int runUpdateGroup(const QString& out, box_store::BoxStore&, const QString&)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* scenes[] = { "force-update-check", "force-update-downloading", "force-update-ready",
        "banner-ready", "banner-applying", "banner-whats-new", "whats-new", "whats-new-empty",
        "tiles-idle", "tiles-downloading", "tiles-ready", "tiles-failed", "tile-unwritable",
        "tiles-checking", "tiles-restarting" };
    for (const char* name : scenes) {
        const QString scene = QString::fromLatin1(name);
        // Locals are destroyed in reverse order: the window goes first, then the container, and
        // the scheduler last. Keep the declarations in this order, so that widgets and providers
        // are gone before the scheduler they were built under.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        auto service = std::make_shared<testing::RecordingUpdateService>();
        // The service gets the same record as the state overrides below, so both sources tell one
        // story.
        service->record = stateFor(scene).record;
        state::ProviderContainer container(testing::shownUpdateOverrides(stateFor(scene), service));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        window.show();
        if (scene.startsWith(QStringLiteral("force-update"))) {
            window.setCentralWidget(new ForceUpdateApp(container));
        } else if (scene.startsWith(QStringLiteral("banner"))
            || scene.startsWith(QStringLiteral("whats-new"))) {
            QVBoxLayout* column = nullptr;
            // The banner alone, as it stands at the top of either home.
            QWidget* ground = page(QString(), &column);
            auto* banner = new UpdateNoticeBanner(container, QMargins(0, 0, 0, 0), ground);
            column->addWidget(banner);
            column->addStretch(1);
            window.setCentralWidget(ground);
            // The banner settles in its starting state first. "banner-applying" thus begins as
            // ready with 2.0.0 and is moved on by the controller, whereas "tiles-restarting" is
            // given Kind::applying directly.
            shots::settleScene(scheduler);
            if (scene == QStringLiteral("banner-applying"))
                container.notifier(appUpdateControllerProvider)->restartToUpdate();
            // The dereference relies on stateFor filling whatsNew for every name with this prefix.
            // "banner-whats-new" does not pass the test, so it shows the banner without the
            // dialog.
            if (scene.startsWith(QStringLiteral("whats-new")))
                showWhatsNewDialog(ground, container, *stateFor(scene).record.whatsNew);
        } else {
            QVBoxLayout* column = nullptr;
            QWidget* ground = page(QStringLiteral("Settings"), &column);
            auto* card = new SettingsSectionCard(0xE88F, settingsText("settings.about"), ground);
            card->addRow(new SettingsRow({ .icon = 0xE88F,
                .title = settingsText("settings.aboutSection.version"),
                .subtitle = QStringLiteral("1.0.0 (Build 1)"),
                .chevron = true }));
            card->addRow(new UpdateSettingsTile(container));
            card->addRow(new BetaChannelTile(container));
            column->addWidget(card);
            column->addStretch(1);
            window.setCentralWidget(ground);
        }
        shots::settleScene(scheduler);
        // The dialog is found by its object name among the top-level windows. For scenes without
        // one the pointer stays null and the window itself is written.
        QWidget* dialog = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != &window && top->isVisible()
                && top->objectName() == QStringLiteral("whats-new-dialog"))
                dialog = top;
        }
        if (dialog) {
            // The dialog is a window of its own: drawn over the dimmed window, centred.
            QImage image = window.grab().toImage();
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor(0, 0, 0, 110));
            // Half of the leftover space goes on each side: in an image of 1280 by 800, a dialog
            // of 480 by 400 is drawn at (400, 200).
            const QPixmap shown = dialog->grab();
            painter.drawPixmap(
                (image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown);
            painter.end();
            if (!image.save(out + QLatin1Char('/') + scene + QStringLiteral(".png")))
                return 1;
        } else if (!shots::writeShot(window, out, scene)) {
            return 1;
        }
        // Unlike the search above, this one takes hidden dialogs as well, so that none is left for
        // the next scene's search to find.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top != &window && top->objectName() == QStringLiteral("whats-new-dialog"))
                top->close();
        }
        shots::settleFrames(scheduler, 6, true);
        // takeCentralWidget passes ownership to the caller, hence the delete. It happens here,
        // while the container that the widgets were given still exists.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler, 6, true);
    }
    return 0;
}

} // namespace update_shots

VELMORA_SHOT_GROUP("update", update_shots::runUpdateGroup);

} // namespace velmora
