// velmora-shots GROUP OUT: builds each named scene of a group on fixture data under a virtual
// clock in a 1280 x 800 window and writes OUT/NAME.png. Groups: startup, router, shell, and every
// group registered in a file of its own (shot_groups.h).
#include "activities/bootstrap.h"
#include "box_store/box_store.h"
#include "core/async/draining_application.h"
#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/errors/base_exception.h"
#include "core/state/state.h"
#include "data/providers/init/app_initialization_provider.h"
#include "data/providers/init/startup_providers.h"
#include "data/services/init/data_initialization_service.h"
#include "i18n/error_texts.h"
#include "presentation/app/velmora_app.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/dialogs/create_template_dialog.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/dialogs/support_address_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/activity_selection_screen.h"
#include "presentation/screens/initialization_screen.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/navigation/app_bottom_nav.h"
#include "presentation/widgets/widget_lookup.h"

#include "shot_groups.h"
#include "shot_settle.h"
#include "thumbnail_grid_scene.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>
#include <map>

namespace velmora {

namespace {

// Storage that stays opening (or reports the safe locked) for as long as the scene lasts.
class SceneService final : public DataInitializationService {
public:
    SceneService(box_store::BoxStore& engine, QString folder)
        : DataInitializationService({ &engine, std::move(folder), nullptr })
    {
    }
    // Callers wait on the one completer held by the service, which nothing in the class completes,
    // so the app remains at its opening stage while the shot is taken.
    Task<void> openStorage() override { return m_open.task(); }
    Task<DataInitializationResult> initialize() override
    {
        // The completer is a temporary that no one keeps, so this task receives no result either.
        return Completer<DataInitializationResult>().task();
    }
    void lock() { setDeviceSafeLocked(true); }

private:
    // A member rather than a local, so that the pending task has its completer for as long as the
    // service lives.
    Completer<void> m_open;
};

// Grabs the window with everything raised over it (dialogs are separate windows: they are
// painted onto the window's picture at their place).
QImage picture(QMainWindow& window, QWidget* dialog)
{
    // A null dialog leaves this grab as the whole picture.
    QImage image = window.grab().toImage();
    if (dialog) {
        QPainter painter(&image);
        // Dims the window by about half, with alpha 128 of 255. It is painted before the dialog,
        // which therefore keeps its full brightness.
        painter.fillRect(image.rect(), QColor(0, 0, 0, 128));
        const QImage top = dialog->grab().toImage();
        // Centres the dialog whatever its place on the screen: one of 400 by 200 in a 1280 by 800
        // window is drawn at 440, 300. A dialog larger than the window gets a negative offset and
        // is cut on both sides.
        painter.drawImage(
            (image.width() - top.width()) / 2, (image.height() - top.height()) / 2, top);
    }
    return image;
}

// A startup scene that needs no provider container. build fills the window and returns the widget
// to paint over it, or null when the window alone is the picture.
struct Scene {
    std::function<QWidget*(QMainWindow&, VirtualScheduler&)> build;
};

// The router's pages in the window: the error page, a route's plain page, a dialog route and
// the initialisation screen's error view.
int runRouterGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // Just the initialisation screen is registered after the clear, so the other addresses used
    // here show the router's own pages rather than real screens.
    routing::AppRouter::clearScreenFactoriesForTesting();
    InitializationScreen::registerRoute();
    for (const char* name :
        { "route-error-page", "route-plain-page", "route-dialog", "init-error" }) {
        // The clock is the first local of the round and so the last destroyed, after the router,
        // window and container that may hold timers on it.
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        std::vector<state::Override> overrides;
        // Storage stays opening: the scenes never touch a real library.
        overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
            std::shared_ptr<DataInitializationService>(
                std::make_shared<SceneService>(engine, folder))));
        // Replaces the initialisation itself with a task that has already failed, so the error
        // view appears without a storage fault having to be staged.
        if (QString::fromLatin1(name) == QStringLiteral("init-error")) {
            overrides.push_back(appInitializationProvider.overrideWith([](state::Ref&) {
                return Task<AppReady>::failed(
                    StateError(QStringLiteral("The local library could not be opened")));
            }));
        }
        state::ProviderContainer container(std::move(overrides));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        routing::AppRouter router(container);
        window.setCentralWidget(router.navigator(&window));
        window.show();
        const QString scene = QString::fromLatin1(name);
        // "init-error" matches none of these branches: it shows the page the router starts on.
        if (scene == QStringLiteral("route-error-page")) {
            router.go(QStringLiteral("/main-menu"));
        } else if (scene == QStringLiteral("route-plain-page")) {
            // The query carries an escaped space, so plan%201 stands for "plan 1", and a date, as
            // a real address for this route might.
            router.go(QStringLiteral("/training-plans/edit?id=plan%201&date=2026-03-01T10:00:00"));
        } else if (scene == QStringLiteral("route-dialog")) {
            router.go(QStringLiteral("/settings"));
            // A plain widget has no ground of its own, hence the auto-filled background; the
            // minimum size keeps the dialog from shrinking to its single label.
            auto* content = new QWidget;
            content->setAutoFillBackground(true);
            auto* layout = new QVBoxLayout(content);
            layout->addWidget(new QLabel(QStringLiteral("A dialog route drawn inside the window")));
            content->setMinimumSize(360, 160);
            // The task ends when the dialog closes, so it is not waited for here: the shot needs
            // the dialog open. The loop of pop() calls after the shot closes it.
            const Task<std::any> shown = router.showModal(
                routing::Navigator::ModalKind::dialog, QStringLiteral("dialog"), content);
        }
        shots::settleFrames(scheduler);
        // Moves the clock 400 ms on, between two rounds of frames, so that page and dialog
        // transitions have run before the picture is taken.
        scheduler.advance(std::chrono::milliseconds(400));
        shots::settleFrames(scheduler);
        if (!shots::writeShot(window, out, scene))
            return 1;
        // Closes what the scene opened, so that every dialog's task ends with its answer
        // rather than being abandoned with the window.
        while (router.pop()) { }
        shots::settleFrames(scheduler);
        // Goes by hand while the router is still alive, since the router is destroyed before the
        // window that would otherwise delete its navigator.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler);
    }
    return 0;
}

// Four palettes, light and dark: each panel shows the page ground, a card with its texts, the
// filled, outlined and destructive buttons and the status colours.
QImage palettesPicture()
{
    // The same size as the windows of the other scenes. It is painted directly, with no window,
    // router or clock.
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xFF202020));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The four variants are the columns and light and dark the rows. The themes are built here and
    // not read from ThemeHost, so the dark-only switch does not change this picture.
    const AppThemeVariant variants[] = { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
        AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby };
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 2; ++row) {
            ThemePreferences preferences;
            preferences.themeVariant = variants[column];
            const AppTheme theme = row == 0 ? AppTheme::getLightTheme(preferences)
                                            : AppTheme::getDarkTheme(preferences);
            // Cells are 320 by 400 with 8 left free on each side, so neighbouring panels stand 16
            // apart. Column 2, row 1 starts at 648, 408.
            const QRectF panel(column * 320 + 8, row * 400 + 8, 304, 384);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.scaffoldBackground);
            painter.drawRoundedRect(panel, 12, 12);
            painter.setFont(theme.texts.titleMedium.font());
            painter.setPen(theme.scheme.onSurface);
            painter.drawText(panel.adjusted(16, 12, -16, 0), Qt::AlignLeft | Qt::AlignTop,
                displayName(variants[column])
                    + (row == 0 ? QStringLiteral(" · light") : QStringLiteral(" · dark")));
            // Leaves 48 above for the palette's name and 200 below for buttons and chips, which
            // makes the card 272 by 136.
            const QRectF card = panel.adjusted(16, 48, -16, -200);
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.baseSurface);
            painter.drawRoundedRect(card, theme.controls.cardRadius, theme.controls.cardRadius);
            painter.setFont(theme.texts.titleLarge.font());
            painter.setPen(theme.scheme.onSurface);
            painter.drawText(card.adjusted(16, 14, -16, 0), Qt::AlignLeft | Qt::AlignTop,
                QStringLiteral("Counter attack"));
            painter.setFont(theme.texts.bodyMedium.font());
            painter.setPen(theme.scheme.onSurfaceVariant);
            painter.drawText(card.adjusted(16, 50, -16, 0), Qt::AlignLeft | Qt::AlignTop,
                QStringLiteral("Soccer · 4 frames · edited today"));
            // Draws one button in the current theme. The pen is set twice because QPainter uses it
            // for the outline of the box and then for the colour of the label. Without a border
            // the first pen is NoPen, so a filled button has no edge.
            const auto button = [&](QRectF box, QColor fill, QColor text, QString label,
                                    std::optional<QColor> border) {
                painter.setPen(
                    border ? QPen(*border, theme.controls.outlinedBorderWidth) : Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(box, 8, 8);
                painter.setFont(theme.texts.labelLarge.font());
                painter.setPen(text);
                painter.drawText(box, Qt::AlignCenter, label);
            };
            // The card ends 184 below the panel's top, so the first row of buttons starts at 200,
            // the second at 256 and the chips at 316; they end at 346 in a panel 384 high.
            const double y = card.bottom() + 16;
            button(QRectF(panel.left() + 16, y, 130, 44), theme.scheme.primary,
                theme.scheme.onPrimary, QStringLiteral("Save"), std::nullopt);
            // Starts at 158, which is 12 to the right of the first button's end at 146, and ends
            // 16 short of the panel's edge. Transparent fill with a border makes it the outlined
            // kind.
            button(QRectF(panel.left() + 158, y, 130, 44), Qt::transparent, theme.scheme.onSurface,
                QStringLiteral("Cancel"), theme.scheme.outline);
            button(QRectF(panel.left() + 16, y + 56, 130, 44), theme.scheme.error,
                theme.scheme.onError, QStringLiteral("Delete"), std::nullopt);
            button(QRectF(panel.left() + 158, y + 56, 130, 44), theme.scheme.secondary,
                theme.scheme.onSecondary, QStringLiteral("Share"), std::nullopt);
            // The semantic colours are held through something that is dereferenced unchecked, so
            // the themes built here must carry them.
            const AppSemanticColors& semantic = *theme.semantic;
            const std::tuple<QColor, QColor, QString> chips[] = {
                { semantic.successContainer, semantic.onSuccessContainer, QStringLiteral("Saved") },
                { semantic.warningContainer, semantic.onWarningContainer,
                    QStringLiteral("Offline") },
                { semantic.infoContainer, semantic.onInfoContainer, QStringLiteral("Synced") },
            };
            for (int i = 0; i < 3; ++i) {
                const auto& [fill, text, label] = chips[i];
                // Three chips of 84 at steps of 92 leave gaps of 8; the last one ends at 284
                // within the panel's 304. The radius of 15 is half the height, which gives round
                // ends.
                const QRectF chip(panel.left() + 16 + i * 92, y + 116, 84, 30);
                painter.setPen(Qt::NoPen);
                painter.setBrush(fill);
                painter.drawRoundedRect(chip, 15, 15);
                painter.setFont(theme.texts.labelMedium.font());
                painter.setPen(text);
                painter.drawText(chip, Qt::AlignCenter, label);
            }
        }
    }
    return image;
}

// The shell over the router: activity selection, the bottom navigation and its menu, the
// confirmations, the snack bars, the veil's burst and the palettes.
int runShellGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    // Comes before the screens are registered and opened, so that the sports are known to the
    // selection page, the filter menu and the name dialog.
    registerAllActivities();
    routing::AppRouter::clearScreenFactoriesForTesting();
    InitializationScreen::registerRoute();
    ActivitySelectionScreen::registerRoute();
    registerNavHostRoutes();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* names[]
        = { "activity-selection", "activity-selection-fading", "nav-coach", "nav-playbook",
              "nav-discover", "nav-menu-open", "confirm-destructive", "confirm-sheet-phone",
              "snack-kinds", "snack-busy", "support-dialog", "support-dialog-short", "veil-burst-0",
              "veil-burst-350", "veil-burst-700", "palettes", "filter-menu", "item-actions-sheet",
              "item-actions-sheet-twelve", "name-dialog", "name-too-long-dialog",
              "create-template-dialog", "thumbnail-grid", "pull-refresh", "support-dialog-dark" };
    // Each round goes through the same stages: theme, window and router, route, settling, the
    // scene's own action, a last step of the clock, the shot, then closing in reverse. The three
    // chains of conditions below all match on the scene's name, so a new scene has to be looked up
    // in each of them.
    for (const char* name : names) {
        const QString scene = QString::fromLatin1(name);
        // A "-dark" scene is drawn in the dark theme.
        ThemeHost::instance().setTheme(scene.endsWith(QStringLiteral("-dark"))
                ? AppTheme::getDarkTheme()
                : AppTheme::getLightTheme(),
            false);
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        // Needs none of the window set-up below, and so is finished before it.
        if (scene == QStringLiteral("palettes")) {
            if (!palettesPicture().save(path))
                return 1;
            std::printf("%s\n", qPrintable(path));
            continue;
        }
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        std::vector<state::Override> overrides;
        overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
            std::shared_ptr<DataInitializationService>(
                std::make_shared<SceneService>(engine, folder))));
        state::ProviderContainer container(std::move(overrides));
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        // Both sheet kinds use 900 by 500 and the short support dialog 900 by 320; the remaining
        // scenes use 1280 by 800. The name prefix also covers "item-actions-sheet-twelve".
        window.resize(scene == QStringLiteral("confirm-sheet-phone")
                    || scene.startsWith(QStringLiteral("item-actions-sheet"))
                ? QSize(900, 500)
                : scene == QStringLiteral("support-dialog-short") ? QSize(900, 320)
                                                                  : QSize(1280, 800));
        routing::AppRouter router(container);
        // Kept as a plain pointer, since the widgets own it: it is valid until the central widget
        // is deleted at the end of the round.
        routing::Navigator* navigator = router.navigator(&window);
        StartupVeil* veil = nullptr;
        if (scene.startsWith(QStringLiteral("veil-burst"))) {
            // The veil stands between window and navigator and starts unlifted. It is lifted
            // further down, once the page behind it has settled, so the burst begins at a known
            // moment.
            veil = new StartupVeil(false, navigator, StartupReveal::burst);
            window.setCentralWidget(veil);
        } else {
            window.setCentralWidget(navigator);
        }
        window.show();
        if (scene == QStringLiteral("nav-coach")) {
            router.go(QStringLiteral("/coach"));
        } else if (scene == QStringLiteral("nav-playbook")) {
            router.go(QStringLiteral("/strategy-browser"));
        } else if (scene == QStringLiteral("nav-discover")) {
            router.go(QStringLiteral("/help"));
        } else if (scene == QStringLiteral("nav-menu-open")) {
            router.go(QStringLiteral("/help"));
        } else if (scene.startsWith(QStringLiteral("confirm"))) {
            router.go(QStringLiteral("/strategy-browser"));
        } else if (scene.startsWith(QStringLiteral("snack-"))
            || scene.startsWith(QStringLiteral("support-dialog"))
            || scene == QStringLiteral("filter-menu")
            || scene.startsWith(QStringLiteral("item-actions-sheet"))) {
            // "support-dialog" also ends in "-dialog", so this test has to come before the next
            // one, which would send it to the library instead.
            router.go(QStringLiteral("/settings"));
        } else if (scene.endsWith(QStringLiteral("-dialog"))) {
            router.go(QStringLiteral("/strategy-browser"));
        } else {
            // Catches the scenes without a route of their own: the two activity selections, the
            // veil bursts, the thumbnail grid and the pulled list.
            router.go(QStringLiteral("/activity-selection"));
        }
        shots::settleFrames(scheduler);
        // The selection fades in over 800 ms: once mid-way, once shown in full.
        scheduler.advance(
            std::chrono::milliseconds(scene == QStringLiteral("activity-selection-fading") ? 200
                    : scene == QStringLiteral("activity-selection")                        ? 900
                                                                                           : 400));
        shots::settleFrames(scheduler);
        // The bar belongs to the page that go() brought up, so it is looked for after the settling
        // above. If it is not found, the scene shows the page with its menu closed.
        if (scene == QStringLiteral("nav-menu-open")) {
            if (auto* bar = findWidget<AppBottomNav>(&window))
                bar->toggleExpand();
        } else if (scene == QStringLiteral("confirm-destructive")
            || scene == QStringLiteral("confirm-sheet-phone")) {
            // Both confirm scenes send this same request; what differs between them is the window,
            // 1280 by 800 against 900 by 500.
            ConfirmRequest request;
            request.title = QStringLiteral("Delete \"Counter attack\"?");
            request.message = QStringLiteral(
                "The play moves to the trash. You can restore it from there for 30 days.");
            request.confirmLabel = QStringLiteral("Delete");
            request.icon = ShellIcons::deleteOutline;
            request.isDestructive = true;
            // The answer is not waited for, as the question must stay open for the shot; the pop()
            // loop at the end of the round closes it.
            const Task<bool> asked = showConfirm(navigator->topPage(), request);
        } else if (scene == QStringLiteral("name-too-long-dialog")) {
            // A new play's name refused as too long: the reason under the field, the sport box
            // at its height below.
            StrategyNameDialog::Options options;
            options.showActivitySelection = true;
            options.initialActivityId = QStringLiteral("soccer");
            const auto named = StrategyNameDialog::showForCreation(navigator->topPage(),
                QStringLiteral("New Strategy"), QStringLiteral("Create"), QString(), options);
            // Gives the dialog time to appear before it is looked up in the window.
            shots::settleFrames(scheduler);
            if (auto* dialog = findWidget<StrategyNameDialog>(&window)) {
                // 62 characters, set and then submitted, so the refusal comes from the dialog's
                // own check rather than from a text placed by the scene.
                dialog->nameField()->setText(QStringLiteral(
                    "Second-phase attacking shape after a lineout won on our own 22"));
                dialog->submit();
            }
        } else if (scene == QStringLiteral("snack-busy")) {
            // A notice of running work turns the app's ring before its text.
            AppSnack::of(navigator->topPage())
                .show(AppSnackKind::info,
                    QStringLiteral("Removing the member and replacing the team key"), std::nullopt,
                    std::chrono::milliseconds(60000), true);
        } else if (scene == QStringLiteral("snack-kinds")) {
            // One example per kind. The bars are created directly, not shown through AppSnack, so
            // that four can stand in one picture at places chosen here.
            const std::pair<AppSnackKind, const char*> kinds[] = {
                { AppSnackKind::info, "Play duplicated" },
                { AppSnackKind::success, "Saved to your library" },
                { AppSnackKind::warning, "You are offline: changes sync later" },
                { AppSnackKind::error, "Failed to select activity: storage is not open" },
            };
            // Room for four steps of 64 and 24 below them: in a window 800 high the bars start at
            // 520, 584, 648 and 712.
            int y = window.height() - 4 * 64 - 24;
            for (const auto& [kind, text] : kinds) {
                // The error bar alone gets an action, "Retry", with an empty handler, since the
                // scene does not press it.
                auto* bar = new SnackBar(QString::fromLatin1(text),
                    AppSnack::lookFor(kind, currentTheme()),
                    kind == AppSnackKind::error
                        ? std::optional<SnackAction>(SnackAction { QStringLiteral("Retry"), {} })
                        : std::nullopt,
                    &window);
                // Centred by hand: a bar 560 wide in a window of 1280 starts at 360. No layout
                // places it, so the size has to be given as well.
                bar->setGeometry((window.width() - 560) / 2, y, 560, 48);
                bar->show();
                y += 64;
            }
        } else if (scene == QStringLiteral("filter-menu")) {
            // Two sports chosen: the pill reads +2 and its menu shows both checked.
            auto* pill = new ActivityMultiSelectDropdown(
                { QStringLiteral("soccer"), QStringLiteral("basketball") }, {},
                navigator->topPage());
            // A child added by hand to a finished page has no layout: it needs a place and size, a
            // show(), as its parent is already visible, and raise() to lie above the page's own
            // widgets.
            pill->move(24, 96);
            pill->resize(pill->sizeHint());
            pill->show();
            pill->raise();
            shots::settleFrames(scheduler);
            // The release alone is sent, at a point 8 by 8 inside the pill, with no button held
            // any more. That is enough to open the menu.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(8, 8),
                pill->mapToGlobal(QPointF(8, 8)), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(pill, &release);
        } else if (scene.startsWith(QStringLiteral("item-actions-sheet"))) {
            auto* button = new ItemActionsButton(QStringLiteral("More"), navigator->topPage());
            // The four actions cover the states a row can have: two plain ones, a disabled "Move
            // to folder" and a destructive "Delete".
            ItemAction rename;
            rename.id = QStringLiteral("rename");
            rename.icon = ShellIcons::edit;
            rename.label = QStringLiteral("Rename");
            ItemAction duplicate;
            duplicate.id = QStringLiteral("duplicate");
            duplicate.icon = 0xE14D;
            duplicate.label = QStringLiteral("Duplicate");
            ItemAction move;
            move.id = QStringLiteral("move");
            move.icon = 0xE2C7;
            move.label = QStringLiteral("Move to folder");
            move.enabled = false;
            ItemAction remove;
            remove.id = QStringLiteral("delete");
            remove.icon = ShellIcons::deleteOutline;
            remove.label = QStringLiteral("Delete");
            remove.destructive = true;
            std::vector<ItemAction> actions { rename, duplicate, move, remove };
            // Twelve in a window 500 high: more than fit, so the sheet scrolls.
            for (int i = 4; scene.endsWith(QStringLiteral("-twelve")) && i < 12; ++i) {
                // Adds the entries for i = 4 to 11, eight on top of the four, labelled "Action 5"
                // to "Action 12". Copying rename gives them its icon, while the id is made unique.
                ItemAction more = rename;
                more.id = QStringLiteral("more%1").arg(i);
                more.label = QStringLiteral("Action %1").arg(i + 1);
                // Inserted before the last element, so "Delete" stays at the end of the sheet.
                actions.insert(actions.end() - 1, more);
            }
            // Actions and header are handed over before open(), which comes last, so the sheet has
            // its content when it appears.
            button->setActions(actions);
            // A name holding markup reads as its characters.
            button->setHeader(QStringLiteral("Counter attack <b>"), QStringLiteral("Soccer play"));
            button->move(24, 24);
            button->show();
            button->open();
        } else if (scene.startsWith(QStringLiteral("support-dialog"))) {
            // Version, role and locale are fixed, but the platform and its version are read from
            // the running system, so this picture can differ from one machine to another.
            SupportDiagnostics diagnostics;
            diagnostics.appVersion = QStringLiteral("0.1.0+1");
            diagnostics.platform = supportPlatformName();
            diagnostics.osVersion = supportOsVersion();
            diagnostics.role = QStringLiteral("coach");
            diagnostics.locale = QStringLiteral("en");
            const Task<void> shown = showSupportAddressDialog(navigator->topPage(), diagnostics);
        } else if (scene == QStringLiteral("name-dialog")) {
            const auto named = StrategyNameDialog::show(navigator->topPage(),
                i18n::currentText(QStringLiteral("general.rename")),
                i18n::currentText(QStringLiteral("general.rename")),
                QStringLiteral("Counter attack"));
        } else if (scene == QStringLiteral("thumbnail-grid")) {
            // The grid is made a child of the top page and stretched over it, so it hides the page
            // without a route of its own.
            QWidget* host = navigator->topPage();
            QWidget* page = shots::thumbnailGridPage(container, folder, host);
            page->setGeometry(host->rect());
            page->show();
            page->raise();
            // The pictures without a file are painted, written after that step and then shown
            // from their files.
            shots::settleFrames(scheduler);
            scheduler.advance(std::chrono::milliseconds(50));
            shots::settleFrames(scheduler);
        } else if (scene == QStringLiteral("create-template-dialog")) {
            // The two groups exist just for this call and are not stored; they give the dialog
            // something to offer in its group choice.
            const auto created = CreateTemplateDialog::show(navigator->topPage(),
                { TemplateGroup::createRoot(QStringLiteral("Set pieces"), QString(), 0xFFE53935),
                    TemplateGroup::createRoot(
                        QStringLiteral("Warm-ups"), QString(), std::nullopt) },
                QStringLiteral("basketball"));
        } else if (veil) {
            // Reached by the three burst scenes alone, as the other scenes have no veil.
            veil->setLifted(true);
        }
        // A list pulled past its top, its refresh still running: the indicator every pull shows.
        std::unique_ptr<PullRefreshArea> pulled;
        // Stays open through the shot, which keeps the refresh running, and is completed after it.
        Completer<void> refreshing;
        if (scene == QStringLiteral("pull-refresh")) {
            // The callback refers to the completer above and hands out its pending task, so
            // startRefresh() shows an indicator that does not go away by itself.
            pulled = std::make_unique<PullRefreshArea>([&refreshing] { return refreshing.task(); });
            auto* rows = new QWidget;
            auto* column = new QVBoxLayout(rows);
            for (int i = 1; i <= 12; ++i)
                column->addWidget(new QLabel(QStringLiteral("Row %1").arg(i)));
            pulled->setWidget(rows);
            pulled->setWidgetResizable(true);
            // QWidget::setParent leaves a widget hidden, so show() has to follow. The window is
            // now the Qt parent while the unique_ptr still owns the area, which is why it is reset
            // before the window goes.
            pulled->setParent(&window);
            pulled->setGeometry(window.rect());
            pulled->show();
            pulled->startRefresh();
        }
        shots::settleFrames(scheduler);
        // Picks the moment of the burst: 0, 350 or 700 ms after lifting, with "veil-burst-0"
        // passing through without a step. Scenes without a veil move on another 400 ms; for the
        // fading selection that makes 200 + 400 = 600 ms of explicit steps, still inside its 800
        // ms fade.
        if (scene == QStringLiteral("veil-burst-350"))
            scheduler.advance(std::chrono::milliseconds(350));
        else if (scene == QStringLiteral("veil-burst-700"))
            scheduler.advance(std::chrono::milliseconds(700));
        else if (!veil)
            scheduler.advance(std::chrono::milliseconds(400));
        // Delivers the repaints that the last clock step asked for.
        QApplication::processEvents();
        // A plain grab is enough here, unlike in the startup scenes with picture(): what these
        // scenes open is drawn inside the window.
        if (!window.grab().toImage().save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        if (pulled) {
            // First the refresh ends, then its area is deleted; both happen before the window, its
            // parent, is taken apart.
            refreshing.complete();
            pulled.reset();
        }
        // Closes what the scene opened, so that every dialog's task ends with its answer
        // rather than being abandoned with the window.
        while (navigator->pop()) { }
        shots::settleFrames(scheduler);
        // Removes the navigator, together with the veil in the burst scenes, while router and
        // container still exist. The navigator pointer must not be used after this.
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler);
    }
    return 0;
}

// Swaps a light theme for the dark theme of the same variant, contrast and motion, once the
// dark-only switch is on (called after every theme change).
void followDarkTheme()
{
    // Checked on each call, so the function does nothing and can be called freely while the switch
    // is unset or 0.
    if (qEnvironmentVariableIntValue("VELMORA_SHOTS_DARK") == 0)
        return;
    const AppTheme& current = ThemeHost::instance().target();
    // Also stops the recursion: setTheme() below notifies the listeners, this function among them,
    // and the second call finds a dark theme and returns.
    if (current.isDark())
        return;
    // A finished theme is compared by value against light themes built from known preferences, to
    // learn which ones it came from: 4 variants, 2 contrasts and 2 motions, 16 at most. A light
    // midnightLab theme with high contrast thus becomes the dark midnightLab theme with high
    // contrast.
    for (const AppThemeVariant variant :
        { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
            AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby }) {
        for (const bool highContrast : { false, true }) {
            for (const bool reduceMotion : { false, true }) {
                ThemePreferences preferences;
                preferences.themeVariant = variant;
                preferences.highContrast = highContrast;
                preferences.reduceMotion = reduceMotion;
                if (AppTheme::getLightTheme(preferences) == current) {
                    preferences.themeMode = AppThemeMode::dark;
                    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(preferences), false);
                    return;
                }
            }
        }
    }
    // Reached when none of the 16 combinations matches, for instance for a light theme with some
    // other preference changed: the default dark theme is used then.
    ThemeHost::instance().setTheme(AppTheme::getDarkTheme(), false);
}

} // namespace

// The map is a local static, built on the first call, so a group can register during static
// initialisation whichever source file is initialised first. Being a std::map, it lists the groups
// by name in the message for an unknown one.
std::map<QString, shots::ShotGroupRun>& shots::shotGroups()
{
    static std::map<QString, ShotGroupRun> groups;
    return groups;
}

} // namespace velmora

// Returns 0 when the group is drawn, 1 when a picture could not be written and 2 for missing
// arguments or an unknown group.
int main(int argc, char** argv)
{
    using namespace velmora;
    // Has to exist before the widgets, pixmaps and fonts used below.
    DrainingApplication<QApplication> application(argc, argv);
    // The scenes are drawn at the design's text size, whatever fonts this machine's desktop has.
    TextScaler::setOverride(1.0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: velmora-shots GROUP OUT\n");
        return 2;
    }
    const QString group = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const auto& registered = shots::shotGroups();
    // Checked before the output folder is made, so a mistyped group leaves nothing on the disk.
    if (group != QStringLiteral("startup") && group != QStringLiteral("router")
        && group != QStringLiteral("shell") && !registered.contains(group)) {
        QString known = QStringLiteral("startup, router, shell");
        for (const auto& entry : registered)
            known += QStringLiteral(", ") + entry.first;
        std::fprintf(stderr, "unknown group %s (known: %s)\n", argv[1], qPrintable(known));
        return 2;
    }
    QDir().mkpath(out);
    // VELMORA_SHOTS_DARK=1 draws every scene in the dark theme of the variant it chose.
    const Subscription darkOnly = qEnvironmentVariableIntValue("VELMORA_SHOTS_DARK") != 0
        ? ThemeHost::instance().addListener(followDarkTheme)
        : Subscription();
    // The listener hears of changes from now on; this call converts the theme that is already set.
    // With the switch off it returns at once.
    followDarkTheme();
    i18n::installErrorTexts();
    // Holds the box files and pictures of this run and is deleted with its contents at the end of
    // main(). It is declared before the engine, so the engine is destroyed first and the files go
    // after it.
    QTemporaryDir folder;
    box_store::BoxStore engine;
    engine.init(folder.path());
    // Each group function takes over completely and its result becomes the exit code. "startup"
    // has no function: it is what remains below when no other group matched.
    if (group == QStringLiteral("router"))
        return runRouterGroup(out, engine, folder.path());
    if (group == QStringLiteral("shell"))
        return runShellGroup(out, engine, folder.path());
    if (const auto it = registered.find(group); it != registered.end())
        return it->second(out, engine, folder.path());

    // Holds the startup scenes that need no container; "storage-opening" and "consent-dialog" are
    // missing from it on purpose of the lookup below, which sends them to the full app.
    const std::map<QString, Scene> scenes = {
        { QStringLiteral("config-error"), { [](QMainWindow& window, VirtualScheduler&) -> QWidget* {
             window.setCentralWidget(new BuildConfigurationErrorApp());
             return nullptr;
         } } },
        { QStringLiteral("safe-locked"), { [](QMainWindow& window, VirtualScheduler&) -> QWidget* {
             // Both callbacks return finished tasks, so the screen has something to call while
             // nothing is reset or retried.
             window.setCentralWidget(new DeviceSafeLockedApp(
                 [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); }));
             return nullptr;
         } } },
        { QStringLiteral("safe-reset-confirm"),
            { [](QMainWindow& window, VirtualScheduler&) -> QWidget* {
                auto* screen = new DeviceSafeLockedApp(
                    [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); });
                window.setCentralWidget(screen);
                // Opens the question through the real button, and the confirmation is returned
                // because it is a window of its own that picture() has to paint in.
                screen->resetButton()->click();
                return screen->confirmation();
            } } },
    };
    for (const char* name : { "config-error", "safe-locked", "safe-reset-confirm",
             "storage-opening", "consent-dialog" }) {
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        QWidget* over = nullptr;
        // Filled for the scenes with the full app and left null for the others. It is declared
        // after the window and so destroyed before it, which is why the app widget is deleted by
        // hand at the end of the round.
        std::unique_ptr<state::ProviderContainer> container;
        const auto service = std::make_shared<SceneService>(engine, folder.path());
        const QString scene = QString::fromLatin1(name);
        if (const auto it = scenes.find(scene); it != scenes.end()) {
            window.show();
            over = it->second.build(window, scheduler);
        } else {
            std::vector<state::Override> overrides;
            overrides.push_back(dataInitializationServiceProvider.overrideWithValue(
                std::shared_ptr<DataInitializationService>(service)));
            container = std::make_unique<state::ProviderContainer>(std::move(overrides));
            window.setCentralWidget(new VelmoraApp(*container, {}));
            window.show();
            if (scene == QStringLiteral("consent-dialog")) {
                // The dialog's task is not waited for, since the dialog has to stay open for the
                // picture. It is then found as a child of the window, and would be null if it had
                // not been created.
                const Task<void> shown = AnalyticsConsentDialog::show(*container, &window);
                over = window.findChild<AnalyticsConsentDialog*>();
            }
        }
        shots::settleFrames(scheduler);
        if (over) {
            // Fits the dialog to its content after the first frames, as picture() centres it by
            // its size; a second round of frames lays it out at that size.
            over->adjustSize();
            shots::settleFrames(scheduler);
        }
        const QString path = out + QLatin1Char('/') + scene + QStringLiteral(".png");
        if (!picture(window, over).save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
        // The dialog is closed while the page it belongs to still exists; the page is deleted
        // right after.
        if (over)
            over->close();
        delete window.takeCentralWidget();
        shots::settleFrames(scheduler);
    }
    return 0;
}
