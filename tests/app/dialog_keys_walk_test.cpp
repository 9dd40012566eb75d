// Every dialog of the window takes the keyboard as it opens, on an X server without a window
// manager: the X server's focus moves to the dialog, and Escape pressed on the keyboard (not
// sent to the dialog by the driver) closes it, nothing clicked first.
#include "app/app_walk.h"

#include <QImage>
#include <QProcess>
#include <QThread>

namespace velmora::testing {
namespace {

class DialogKeysWalk : public AppWalk {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X server (xvfb-run)";
        AppWalk::SetUp();
    }

    // The mean lightness of a shot of the main window beside its dialog (0 to 255).
    static double lightness(const QString& file)
    {
        const QImage image(file);
        if (image.isNull())
            return -1;
        double sum = 0;
        int count = 0;
        // The left strip, beside the centred dialogs.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < std::min(image.width(), 300); x += 4, ++count)
                sum += qGray(image.pixel(x, y));
        return count ? sum / count : -1;
    }
    // A dialog's window lies over the window beneath dimmed: its shot is clearly darker than
    // the undimmed one.
    static ::testing::AssertionResult dimmed(const QString& plain, const QString& under)
    {
        const double before = lightness(plain);
        const double after = lightness(under);
        if (before <= 0 || after < 0)
            return ::testing::AssertionFailure() << "no shot";
        if (after < before * 0.8)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "the window under the dialog is not dimmed: " << after << " of " << before;
    }

    // The dialog showing `shown` holds the X server's focus; a real Escape closes it.
    ::testing::AssertionResult takesTheKeys(const QString& shown)
    {
        if (auto there = waitFor(shown, 30); !there)
            return there;
        QString focused;
        for (int i = 0; i < 50; ++i) {
            focused = send(QStringLiteral("focuswindow"));
            if (focused.startsWith(QStringLiteral("ok "))
                && focused != QStringLiteral("ok \"main\"")
                && focused != QStringLiteral("ok \"none\""))
                break;
            app().settle(0.1);
        }
        if (focused == QStringLiteral("ok \"main\"") || !focused.startsWith(QStringLiteral("ok ")))
            return ::testing::AssertionFailure()
                << "the keys stay with the window under " << shown.toStdString() << ": "
                << focused.toStdString();
        // The keyboard, through the X server, to whichever window has its focus.
        const int pressed = QProcess::execute(
            QStringLiteral("xdotool"), { QStringLiteral("key"), QStringLiteral("Escape") });
        if (pressed != 0)
            return ::testing::AssertionFailure() << "xdotool failed: " << pressed;
        if (auto gone = waitGone(shown, 10); !gone)
            return gone << " (Escape pressed with the focus on " << focused.toStdString() << ")";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(DialogKeysWalk, EveryDialogTakesTheKeyboardAsItOpens)
{
    ASSERT_TRUE(startAsNewCoach(QStringLiteral("Skip for now (default: Rugby)")));

    // Backup and Restore, from the settings page.
    ASSERT_TRUE(send(QStringLiteral("push /settings")).startsWith("ok"));
    ASSERT_TRUE(waitForLocation(QStringLiteral("/settings")));
    ASSERT_TRUE(click(QStringLiteral("Backup Data")));
    shot(QStringLiteral("dialog-keys-backup"));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("Create Backup")));
    ASSERT_TRUE(click(QStringLiteral("Restore Backup")));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("Select Backup File")));

    // Share Strategy, Export and Create Branch, from the editor of a drill.
    ASSERT_TRUE(saveRugbyDrillToPlaybook(app()));
    const QString editor = app().shot(QStringLiteral("dialog-keys-editor"));
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Strategy"), 10));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("QR Snapshot"), 20));
    EXPECT_TRUE(dimmed(editor, app().shot(QStringLiteral("dialog-keys-share"))));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("QR Snapshot")));

    // The full-screen QR code, from the share dialog's QR form.
    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Share Strategy"), 10));
    ASSERT_TRUE(click(QStringLiteral("Share Strategy")));
    ASSERT_TRUE(waitFor(QStringLiteral("QR Snapshot"), 20));
    ASSERT_TRUE(click(QStringLiteral("QR Snapshot")));
    ASSERT_TRUE(waitFor(QStringLiteral("Show larger"), 20));
    ASSERT_TRUE(click(QStringLiteral("Show larger")));
    shot(QStringLiteral("dialog-keys-qr"));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("Tap anywhere to close")));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("QR Snapshot")));

    ASSERT_TRUE(click(QStringLiteral("More options")));
    ASSERT_TRUE(waitFor(QStringLiteral("Export as video"), 10));
    ASSERT_TRUE(click(QStringLiteral("Export as video")));
    EXPECT_TRUE(dimmed(editor, app().shot(QStringLiteral("dialog-keys-export"))));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("Adjust the view")));

    ASSERT_TRUE(walkLines(app(),
        { QStringLiteral("wait 2 20"), QStringLiteral("click 2"),
            QStringLiteral("click Show Branches"),
            QStringLiteral("wait Create Branch at Frame 2 20"),
            QStringLiteral("click Create Branch at Frame 2") }));
    shot(QStringLiteral("dialog-keys-branch"));
    ASSERT_TRUE(takesTheKeys(QStringLiteral("Enter a name for the new branch")));
}

} // namespace
} // namespace velmora::testing
