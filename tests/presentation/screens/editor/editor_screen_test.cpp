#include "editor_window_fixture.h"

#include "presentation/dialogs/editor/editor_dialog.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/widgets/editor/app_bar/save_error_banner.h"
#include "presentation/widgets/editor/app_bar/save_status_indicator.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/widget_lookup.h"

#include "domain/document/save_status.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace velmora::testing {
namespace {

class EditorScreenTest : public EditorWindowTest {
protected:
    QString snackText()
    {
        SnackBar* bar = AppSnack::current(window.get());
        return bar ? bar->text() : QString();
    }
};

TEST_F(EditorScreenTest, LoadingOverlayGivesWayToTheReadyEditor)
{
    show({});
    EXPECT_FALSE(screen->loadingOverlay()->isVisible());
    EXPECT_EQ(screen->loadingOverlayText(), QStringLiteral("Ready!"));
    ASSERT_TRUE(screen->canvasArea());
    EXPECT_TRUE(screen->appBar()->isVisible());
    EXPECT_FALSE(screen->appBar()->readOnly());
    EXPECT_EQ(screen->appBar()->toolbar()->items().front(), QStringLiteral("undo"));
    QWidget* undo = screen->appBar()->toolbar()->item(QStringLiteral("undo"));
    ASSERT_TRUE(undo);
    EXPECT_FALSE(undo->isEnabled()) << "shown disabled with no history, never hidden";
    // Each refresh replaces the row's widgets: only the current ones show, all inside the strip.
    screen->appBar()->toolbar()->refresh();
    settleUi();
    QScrollArea* strip = screen->appBar()->toolbar()->scrollArea();
    int shown = 0;
    for (QWidget* child : strip->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isVisible())
            continue;
        ++shown;
        EXPECT_LE(child->geometry().right(), strip->width());
    }
    EXPECT_EQ(shown, int(screen->appBar()->toolbar()->items().size()));
    EXPECT_TRUE(screen->appBar()->toolbar()->item(QStringLiteral("save_status")));
    EXPECT_FALSE(screen->saveErrorBanner()->isVisible());
}

TEST_F(EditorScreenTest, AFailedSaveShowsTheBannerAndRetrySaves)
{
    show({});
    const struct {
        const char* message;
        bool full;
    } cases[] = {
        { "FileSystemException: No Space Left On Device (errno = 28)", true },
        { "the disk said no", false },
    };
    for (const auto& c : cases) {
        container().notifier(saveStatusProvider)->setError(QString::fromLatin1(c.message));
        settleUi();
        ASSERT_TRUE(screen->saveErrorBanner()->isVisible()) << c.message;
        EXPECT_GT(screen->saveErrorBanner()->height(), 0) << "shown with its place kept ready";
        EXPECT_EQ(screen->saveErrorBanner()->isStorageFull(), c.full) << c.message;
        EXPECT_EQ(screen->saveErrorBanner()->text(),
            c.full ? QStringLiteral("Storage is full — changes can no longer be saved. Free up "
                                    "space on this device, then retry.")
                   : QStringLiteral("Couldn't save your changes"));
        auto* indicator = findWidget<SaveStatusIndicator>(screen);
        ASSERT_TRUE(indicator);
        EXPECT_EQ(indicator->statusText(), QStringLiteral("Save failed - will retry"));
    }
    const int before = saves;
    screen->saveErrorBanner()->findChild<QPushButton*>()->click();
    settleUi();
    EXPECT_EQ(saves, before + 1) << "Retry saves at once";
    EXPECT_FALSE(screen->saveErrorBanner()->isVisible());
    EXPECT_EQ(container().read(saveStatusProvider).status, SaveStatus::saved);
}

TEST_F(EditorScreenTest, TheLinkOfAVideoIsCheckedBeforeItIsStored)
{
    show({}, QSize(599, 800));
    const auto entries = screen->overflowEntries();
    ASSERT_TRUE(std::any_of(entries.begin(), entries.end(),
        [](const ItemAction& a) { return a.id == QStringLiteral("link_video"); }));
    const auto linkWith = [this](const QString& text) {
        screen->handleMenuAction(QStringLiteral("link_video"));
        settleUi();
        auto* dialog = findWidget<EditorDialog>(screen);
        ASSERT_TRUE(dialog);
        dialog->findChild<QLineEdit*>()->setText(text);
        dialog->action(QStringLiteral("Save"))->click();
        settleUi();
    };
    linkWith(QStringLiteral("https://example.com/not-a-video"));
    EXPECT_EQ(snackText(), QStringLiteral("Not a valid YouTube URL"));
    EXPECT_TRUE((*document())["videoReference"].is_null());
    linkWith(QStringLiteral("  https://youtu.be/dQw4w9WgXcQ  "));
    EXPECT_EQ((*document())["videoReference"]["videoId"], "dQw4w9WgXcQ");
    EXPECT_EQ((*document())["videoReference"]["url"], "https://youtu.be/dQw4w9WgXcQ");

    window->resize(600, 800);
    settleUi();
    const auto wide = screen->overflowEntries();
    EXPECT_FALSE(std::any_of(wide.begin(), wide.end(),
        [](const ItemAction& a) { return a.id == QStringLiteral("link_video"); }));
}

TEST_F(EditorScreenTest, PresentationModeSwapsTheToolbar)
{
    show({});
    screen->handleMenuAction(QStringLiteral("presentation_mode"));
    settleUi();
    EXPECT_TRUE(screen->appBar()->readOnly());
    EXPECT_EQ(screen->appBar()->toolbar()->items().front(), QStringLiteral("exit_presentation"));
    EXPECT_EQ(snackText(), QStringLiteral("Presentation mode on — editing is locked"));
    screen->handleMenuAction(QStringLiteral("settings"));
    settleUi();
    EXPECT_EQ(snackText(), QStringLiteral("Editor settings"));
}

TEST_F(EditorScreenTest, BackShowsTheCleaningUpOverlayAndLeaves)
{
    show({});
    screen->appBar()->backButton()->click();
    settleUi();
    EXPECT_TRUE(screen->cleaningOverlay()->isVisible());
    advance(200);
    advance(2000);
    settleUi();
    EXPECT_EQ(navigations, QStringList({ QStringLiteral("leave /strategy-browser") }));
}

} // namespace
} // namespace velmora::testing
