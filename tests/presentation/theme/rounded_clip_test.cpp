/*
 * Renders widgets into images and reads single pixels to check that rounded corners are really
 * cut, while edges and middles keep their fill. Controls and panels are drawn on a white page,
 * where a cut corner shows white; dialogs are grabbed on their own, where a cut corner has zero
 * alpha. One dialog is also read back from the screen when running on X11. The last test measures
 * heights instead of pixels. Stack order matters throughout: parents, containers and schedulers
 * are declared before the dialogs that use them, so they are destroyed after them.
 */
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "presentation/dialogs/analytics_consent_dialog.h"
#include "presentation/dialogs/backup/backup_dialog.h"
#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/dialogs/export/export_video_dialog.h"
#include "presentation/dialogs/export/session_sheet_dialogs.h"
#include "presentation/dialogs/restore/restore_dialog.h"
#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/dialogs/sharing/share_to_team_dialog.h"
#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/fallback_screens.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/planner/planner_parts.h"
#include "presentation/widgets/update/update_widgets.h"
#include "presentation/widgets/video/video_link_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The two colours are far apart for near(): green differs by 198 and blue by 202, so one pixel
// cannot pass as both.
const QColor kGround(0xFF, 0xFF, 0xFF);
const QColor kFill(0xE5, 0x39, 0x35);

// Compares the channel that differs most and ignores alpha. The tolerance of 24 accepts slightly
// blended edge pixels.
bool near(QColor a, QColor b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
               std::abs(a.blue() - b.blue()) })
        <= 24;
}

// A white page holding `child` at (20, 20), drawn.
QImage drawnOnPage(QWidget* child, QSize size)
{
    QFrame page;
    page.setObjectName(QStringLiteral("page"));
    // The selector names the page, so the background does not cascade into the child being tested.
    page.setStyleSheet(QStringLiteral("#page { background: %1; }").arg(kGround.name()));
    child->setParent(&page);
    child->move(20, 20);
    child->resize(size);
    // The extra 40 pixels leave a 20 pixel margin of ground on every side. A child pixel (x, y) is
    // therefore read at (20 + x, 20 + y), given a device pixel ratio of 1.
    page.resize(size + QSize(40, 40));
    page.show();
    QApplication::processEvents();
    QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The page is a local and would delete its children when it goes out of scope. Detaching the
    // child first leaves it with the caller, who deletes it.
    child->setParent(nullptr);
    return image;
}

// A square child filling a panel, as rows, banners and fields do.
QWidget* filledPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    // With no margins the child paints right into the panel's corners, so a clip that touched only
    // the panel's own background would leave them square. The panel has no parent; the caller
    // deletes it.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget(panel);
    child->setObjectName(QStringLiteral("fill"));
    child->setStyleSheet(QStringLiteral("#fill { background: %1; }").arg(kFill.name()));
    layout->addWidget(child);
    return panel;
}

// The shared ways to round: a button whose style-sheet radius exceeds half its height (the
// toolkit would draw it square), the device screens' buttons, and a panel whose child fills its
// square box, cut over a known ground colour or to its own shape, on all corners or the top two.
TEST(RoundedClip, RoundedControlsAndPanelsCutTheirCornersFromDrawnPixels)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    // One pixel in from the child's corner at (20, 20), which is outside the curve for the radii
    // used here. With radius 16 the arc's centre is (36, 36), and this pixel's centre is about
    // 20.5 away from it.
    const QPoint topLeft(21, 21);
    {
        SCOPED_TRACE("a button of radius 20 at 36 high");
        auto* button = new QPushButton(QStringLiteral("Retry"));
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 20px; }")
                .arg(kFill.name()));
        keepRounded(button, 20);
        const QImage image = drawnOnPage(button, QSize(120, 36));
        EXPECT_TRUE(near(image.pixelColor(topLeft), kGround));
        EXPECT_TRUE(near(image.pixelColor(20 + 60, 20 + 3), kFill));
        delete button;
    }
    {
        SCOPED_TRACE("the device screens' filled and outlined buttons");
        for (const DeviceButtonKind kind :
            { DeviceButtonKind::filled, DeviceButtonKind::outlined }) {
            QPushButton* button = deviceButton(QStringLiteral("Go Back"), kind, kFill, nullptr);
            const QImage image = drawnOnPage(button, QSize(140, 40));
            EXPECT_TRUE(near(image.pixelColor(topLeft), kGround));
            // This reads the button's very first row at half its width, so it fails if the
            // rounding shaves off the filled ground or the outline there.
            EXPECT_TRUE(near(image.pixelColor(20 + 70, 20), kFill)) << "the top edge is drawn";
            delete button;
        }
    }
    // An empty behind asks for a cut to the panel's own shape instead of painting over with a
    // known colour. bottomRounded is the expected result at the bottom left corner, the one that
    // tells the two corner sets apart.
    struct Case {
        const char* name;
        std::optional<QColor> behind;
        RoundedClip::Corners corners;
        bool bottomRounded;
    };
    const Case cases[] = {
        { "over a known ground", kGround, RoundedClip::Corners::all, true },
        { "cut to its shape", std::nullopt, RoundedClip::Corners::all, true },
        { "a head rounded at the top", std::nullopt, RoundedClip::Corners::top, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* panel = filledPanel();
        RoundedClip::apply(panel, 16, c.behind, c.corners);
        const QImage image = drawnOnPage(panel, QSize(200, 120));
        EXPECT_TRUE(near(image.pixelColor(topLeft), kGround));
        // The panel spans columns 20 to 219, so adding 198 to 21 lands on its last column.
        EXPECT_TRUE(near(image.pixelColor(topLeft + QPoint(198, 0)), kGround));
        EXPECT_TRUE(near(image.pixelColor(20 + 100, 20 + 60), kFill));
        EXPECT_TRUE(near(image.pixelColor(20 + 100, 20), kFill)) << "the top edge stays";
        // Row 138 is one above the panel's last row, 139. The comparison works both ways: with the
        // top corners only, this pixel must still hold the fill.
        EXPECT_EQ(near(image.pixelColor(21, 20 + 118), kGround), c.bottomRounded);
        delete panel;
    }
}

// A dialog in a window of its own draws nothing outside its rounded ground: its picture is
// see-through in the corners (a shot shows the dimmed page there, not the palette's light ground),
// and on a real X screen the window beneath shows in them.
TEST(RoundedDialogGround, ADialogWindowShowsWhatLiesBehindInItsCorners)
{
    const QColor beneath(0xFF, 0x00, 0xFF);
    const QColor ground(0x1E, 0x1B, 0x33);
    QWidget below;
    below.setWindowFlags(Qt::FramelessWindowHint);
    QPalette palette = below.palette();
    palette.setColor(QPalette::Window, beneath);
    below.setPalette(palette);
    below.setAutoFillBackground(true);
    below.setGeometry(0, 0, 1000, 800);
    below.show();
    state::ProviderContainer container;
    // The dialog is a stack object with a parent, so it must be declared after that parent; in the
    // other order the parent's destructor would try to delete it.
    AnalyticsConsentDialog dialog(container, &below);
    dialog.setVisible(true);
    // The native window handle may not exist at first, hence the null check. The wait is bounded
    // at 200 rounds of about 10 ms, so a platform that never exposes the window cannot hang the
    // test.
    for (int i = 0; i < 200 && !(dialog.windowHandle() && dialog.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(dialog.isWindow());

    const QImage picture = dialog.grab().toImage();
    const int middle = picture.height() / 2;
    for (const QPoint corner : { QPoint(0, 0), QPoint(picture.width() - 1, 0),
             QPoint(0, picture.height() - 1), QPoint(picture.width() - 1, picture.height() - 1) })
        EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // Two pixels in at half height is on the straight part of the left edge, away from the curves.
    // Building a QColor from the pixel drops its alpha, so this compares colour alone.
    EXPECT_EQ(QColor(picture.pixel(2, middle)).rgb(), ground.rgb()) << "the ground at its edge";

    // Only a real X server can show what is composed on the screen; on other platforms the test
    // ends here with the picture checks done.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // Read from the screen: without a window manager the dialog's window is its geometry.
    const QRect at = dialog.geometry();
    // Window 0 stands for the whole screen, so the image holds both windows as stacked. QRect's
    // right and bottom are the last pixels inside the rectangle, so all four points belong to the
    // dialog.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (const QPoint corner : { at.topLeft(), at.topRight(), at.bottomLeft(), at.bottomRight() })
        EXPECT_TRUE(near(QColor(screen.pixel(corner)), beneath)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(near(QColor(screen.pixel(at.left() + 2, at.center().y())), ground));
}

// The visible window named `name`.
QWidget* shownWindow(const char* name)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String(name))
            return top;
    return nullptr;
}

// Every kind of dialog stands on the rounded ground: its corners are see-through, its edge the
// base surface (or the dialog's own ground). Those built inside a function (the planner's, the
// locked device's question) are opened as a user opens them.
TEST(RoundedDialogGround, EveryDialogKindHasRoundedCornersOnItsGround)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    QWidget below;
    below.setGeometry(0, 0, 1000, 800);
    auto* editor = new EditorDialog(QStringLiteral("Keyboard shortcuts"), &below);
    // With delete-on-close off, closing cannot free the dialog behind the unique_ptr's back. The
    // pointer is declared after the parent window, so it deletes the dialog first and the parent
    // no longer lists it as a child.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<EditorDialog> ownedEditor(editor);
    auto* swatches
        = new SwatchDialog({ 0xFF112233, 0xFF445566 }, 0xFF112233, 300, false, {}, &below);
    swatches->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::unique_ptr<SwatchDialog> ownedSwatches(swatches);
    BackupDialog backup(container, {}, &below);
    RestoreDialog restore(container, {}, &below);
    ExportVideoDialog video(container, {}, &below);
    FullPresetCreationDialog preset(container, &below);
    VideoLinkDialog link(12, std::nullopt, &below);
    ExportProgressDialog progress(QStringLiteral("Exporting"));
    SessionSheetLinksDialog links(SheetLinks::empty());
    const Strategy play(
        Strategy::Fields { .id = QStringLiteral("s1"), .name = QStringLiteral("Drift") });
    ShareToTeamDialog toTeam(container, { .strategy = play }, &below);
    ShareStrategyDialog share(container, { .strategy = play }, &below);
    below.show();
    // The task is kept in a local and never awaited: the test needs the open window, not the
    // answer.
    Task<std::optional<QString>> objective = showObjectiveDialog(&below, QStringLiteral("Win"));
    QWidget* objectiveDialog = shownWindow("objectiveDialog");
    ASSERT_TRUE(objectiveDialog);
    const DateTime now = DateTime::now();
    // The range ends 30 days from now, which is 2,592,000,000 ms. That exceeds a 32-bit int's
    // maximum of 2,147,483,647, so the LL suffix is needed to keep the product from overflowing.
    Task<std::optional<DateTime>> schedule
        = pickPlanSchedule(&below, now, now, now.addMilliseconds(30LL * 24 * 3600 * 1000));
    QWidget* scheduleDialog = shownWindow("schedulePicker");
    ASSERT_TRUE(scheduleDialog);
    // The locked device's question stands on the locked screen's own dark ground.
    DeviceSafeLockedApp locked(
        [] { return Task<void>::ready(); }, [] { return Task<void>::ready(); });
    locked.show();
    // The question is created by this click, so confirmation() is read only afterwards.
    locked.resetButton()->click();
    QApplication::processEvents();
    QWidget* reset = locked.confirmation();
    ASSERT_TRUE(reset);
    // The update's notes stand on the raised container.
    Task<void> notes = showWhatsNewDialog(
        &below, container, { QStringLiteral("2.0.0"), QStringLiteral("- Faster exports") });
    QWidget* whatsNew = shownWindow("whats-new-dialog");
    ASSERT_TRUE(whatsNew);
    for (QWidget* dialog : std::initializer_list<QWidget*> { editor, swatches, &backup, &restore,
             &video, &preset, &link, &progress, &links, &toTeam, &share, objectiveDialog,
             scheduleDialog, reset, whatsNew }) {
        // Several of these dialogs were never shown; grab() renders hidden widgets too. A dialog's
        // minimum size may override this request, so the corners are taken from the picture's real
        // size and not from 480 by 420.
        dialog->resize(480, 420);
        const QImage picture = dialog->grab().toImage();
        for (const QPoint corner :
            { QPoint(0, 0), QPoint(picture.width() - 1, 0), QPoint(0, picture.height() - 1),
                QPoint(picture.width() - 1, picture.height() - 1) })
            EXPECT_EQ(qAlpha(picture.pixel(corner)), 0)
                << dialog->objectName().toStdString() << " " << corner.x() << "," << corner.y();
        // Two dialogs stand on grounds of their own and are picked out by pointer; the rest must
        // show the theme's base surface.
        const QColor ground = dialog == reset ? QColor(0x1E, 0x1B, 0x33)
            : dialog == whatsNew              ? currentTheme().scheme.surfaceContainerHigh
                                              : currentTheme().baseSurface;
        EXPECT_EQ(QColor(picture.pixel(2, picture.height() / 2)).rgb(), ground.rgb())
            << dialog->objectName().toStdString() << ": the ground at its edge";
    }
    // The windows opened through functions are closed while their parent and the container still
    // exist, and the events that follow are handled before those go away.
    objectiveDialog->close();
    scheduleDialog->close();
    reset->close();
    whatsNew->close();
    QApplication::processEvents();
}

// A dialog's scroll shows its page only as tall as the page is: no blank beneath it.
TEST(RoundedDialogGround, TheBackupDialogIsAsTallAsItsPage)
{
    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
    state::ProviderContainer container;
    BackupDialog backup(container, {}, nullptr);
    backup.show();
    QApplication::processEvents();
    auto* scroll = backup.findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The cast relies on the scroll area holding a stacked widget. The current page is measured
    // because a stack's own size hint covers its largest page, which could hide blank space under
    // a shorter one.
    const QWidget* page = static_cast<QStackedWidget*>(scroll->widget())->currentWidget();
    ASSERT_TRUE(page);
    // A page with wrapping text has a height that depends on its width, so it is asked for the
    // height at the width it was given; other pages answer with their size hint.
    const int content = page->hasHeightForWidth() ? page->heightForWidth(page->width())
                                                  : page->sizeHint().height();
    // The scroll follows its page up to 360: a page 200 high gives a scroll of 200, while one 500
    // high gives 360 and scrolls.
    EXPECT_EQ(scroll->height(), std::min(content, 360));
    // The dialog must also be no taller than its own hint, so spare height cannot reappear outside
    // the scroll.
    EXPECT_EQ(backup.height(), backup.sizeHint().height());
}

} // namespace
} // namespace velmora
