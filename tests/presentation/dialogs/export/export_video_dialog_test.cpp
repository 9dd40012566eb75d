/*
 * Runs the video export dialog from its first look to the delivered file, with an encoder that
 * records instead of encoding. The fixture's open() builds a provider container with a fixed
 * folder, clock and sign-in state, and dialog() then builds a dialog on that container, so the two
 * are called in this order. Tests either set the export controller's state themselves and read
 * what the dialog shows, or press Export and wait for the result. A finished export ends up in the
 * fixture's list of deliveries. The preview player is tested on its own with a virtual clock.
 */
#include "presentation/dialogs/export/export_video_dialog.h"

#include "presentation/services/export/export_test_support.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/export/export_preview.h"
#include "presentation/widgets/foundation/app_sheet.h"

#include "support/button_text_room.h"
#include "support/wait_for_task.h"

#include "data/providers/auth_provider.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

namespace velmora {
namespace {

using testing::EncoderLog;
using testing::exportPlay;
using testing::RecordingEncoder;

// Collects the texts of the labels that count as shown. isHidden() is true only for a label hidden
// on its own account, so the labels of a dialog that is not on screen yet are included, where
// isVisible() would leave them all out.
QStringList shownTexts(const QWidget& root)
{
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>())
        if (!label->isHidden() && !label->text().isEmpty())
            out << label->text();
    return out;
}

// Finds a widget by its exact text and returns the first match, or null. Many tests use the result
// at once, so a changed label shows up there as a crash rather than a failed check.
template<typename W> W* withText(const QWidget& root, const QString& text)
{
    for (W* w : root.findChildren<W*>())
        if (w->text() == text)
            return w;
    return nullptr;
}

// Holds what the dialog needs to outlive it. Dialogs are locals of a test body or of a loop round,
// so they are gone before open() replaces the container or TearDown() drops it.
class DialogTest : public ::testing::Test {
protected:
    // Declared first and therefore destroyed last, so the folder outlives the other members.
    QTemporaryDir temp;
    std::shared_ptr<EncoderLog> log = std::make_shared<EncoderLog>();
    std::unique_ptr<state::ProviderContainer> container;
    // One entry for each delivery: file name, MIME type, path.
    std::vector<QStringList> deliveries;

    // Replaces the container, which gives each loop round a fresh export state. The gif flag only
    // affects the default encoder; a test that passes its own factory decides this itself.
    void open(bool signedIn, bool gif, StrategyVideoExporter::EncoderFactory encoders = {})
    {
        const QString folder = temp.path();
        // An empty factory means the recording encoder. The shared log is copied into the lambda,
        // so the factory does not depend on the fixture's address.
        if (!encoders)
            encoders = [log = log, gif] { return std::make_unique<RecordingEncoder>(log, gif); };
        // The fixed folder and time make the path of the exported file predictable: the number
        // below appears again in the name the delivery test expects.
        auto exporter = std::make_shared<const StrategyVideoExporter>(
            std::move(encoders), [folder] { return folder; },
            [] { return int64_t(1700000000000); });
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override> {
            strategyVideoExporterProvider.overrideWithValue(exporter),
            isSignedInProvider.overrideWithValue(signedIn),
            exportShareCreatorProvider.overrideWithValue(std::make_shared<const ExportShareCreator>(
                [](Strategy, ShareOptions) -> Task<ShareResult> {
                    // Creating a share fails at once, so no test needs a network. An export that
                    // asks for a link meets this error.
                    return Task<ShareResult>::failed(StateError(QStringLiteral("offline")));
                })) });
    }
    // Needs open() first, since the dialog keeps working on the container it is given here.
    std::unique_ptr<ExportVideoDialog> dialog(
        Strategy play, std::optional<ExportVideoOptions> draft = std::nullopt)
    {
        ExportVideoDialog::Inputs inputs;
        inputs.asShown = std::move(play);
        inputs.canCompose = true;
        inputs.draft = std::move(draft);
        // The moment that ends up in the delivered name as 20250131_093000.
        inputs.now = [] { return QDateTime(QDate(2025, 1, 31), QTime(9, 30, 0)); };
        // Stands in for saving or sharing the file: it notes the call and answers at once with the
        // path as success.
        inputs.deliver = [this](QWidget*, QString name, QString mime, QString path) {
            deliveries.push_back({ name, mime, path });
            return Task<QString>::ready(path);
        };
        return std::make_unique<ExportVideoDialog>(*container, std::move(inputs), nullptr);
    }
    void TearDown() override { container.reset(); }
};

// Characters outside the allowed kinds are dropped, and the spaces left over are trimmed and
// merged into one underscore. "Sweep – left / 2!" loses the dash, the slash and the exclamation
// mark and becomes "Sweep_left_2". If nothing is left, as with "?!…", the name is "play". Letters
// and digits are judged by Unicode and as whole characters, so a surrogate pair is never split.
TEST(ExportFileNames, KeepLettersDigitsSpacesAndHyphens)
{
    const QDateTime when(QDate(2025, 1, 31), QTime(9, 30, 0));
    const struct {
        const char* name;
        const char* ext;
        const char* file;
    } cases[] = { { "Sweep – left / 2!", "mp4", "Sweep_left_2_20250131_093000.mp4" },
        { "?!…", "gif", "play_20250131_093000.gif" },
        { "  Ruck-and-maul  drill ", "mp4", "Ruck-and-maul_drill_20250131_093000.mp4" },
        { "Überzahl 2 gegen 1", "mp4", "Überzahl_2_gegen_1_20250131_093000.mp4" },
        // Letters beyond the basic plane count wherever they stand.
        { "Play \U00020BB7\U0001D49C 3", "mp4", "Play_\U00020BB7\U0001D49C_3_20250131_093000.mp4" },
        { "\U0001D7D9-\U0001F3C9", "gif", "\U0001D7D9-_20250131_093000.gif" },
        { "\U00010400", "mp4", "\U00010400_20250131_093000.mp4" } };
    for (const auto& c : cases)
        EXPECT_EQ(ExportVideoDialog::fileNameFor(
                      QString::fromUtf8(c.name), when, QString::fromLatin1(c.ext)),
            QString::fromUtf8(c.file));
    EXPECT_EQ(ExportVideoDialog::mimeTypeFor("mp4"), QStringLiteral("video/mp4"));
    EXPECT_EQ(ExportVideoDialog::mimeTypeFor("gif"), QStringLiteral("image/gif"));
    // An extension that is neither of the two known ones becomes "application/" plus itself.
    EXPECT_EQ(ExportVideoDialog::mimeTypeFor("webm"), QStringLiteral("application/webm"));
}

// The length is capped by format, 30 s for MP4 and 12 s for GIF, and a longer play is sped up to
// fit.
TEST_F(DialogTest, ALongPlayShowsItsCapAndSpeedUp)
{
    const struct {
        bool gif;
        const char* duration;
        const char* spedUp;
    } cases[] = { { false, "30 s · MP4", "Sped up ×1.5 to fit 30 s" },
        { true, "12 s · GIF", "Sped up ×3.8 to fit 12 s" } };
    // A play made with 46 lasts 45 s, as one made with 3 lasts 2 s. 45 / 30 gives ×1.5, and 45 /
    // 12 is 3.75, which is shown as ×3.8.
    for (const auto& c : cases) {
        open(false, c.gif);
        const auto shown = dialog(exportPlay(46));
        const QStringList texts = shownTexts(*shown);
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.duration)))
            << texts.join(" / ").toStdString();
        EXPECT_TRUE(texts.contains(QString::fromUtf8(c.spedUp))) << texts.join(" / ").toStdString();
    }
    open(false, false);
    const auto shortPlay = dialog(exportPlay(3));
    EXPECT_TRUE(shownTexts(*shortPlay).contains(QStringLiteral("2 s · MP4")));
    // A play below the cap runs at its own speed, and the note must be absent altogether.
    EXPECT_FALSE(shownTexts(*shortPlay).join(" ").contains(QStringLiteral("Sped up")));
}

// Signed out, the switch is off, disabled and explained by a line of text. Signed in, it is on and
// free to change.
TEST_F(DialogTest, TheLinkSwitchFollowsTheAccount)
{
    for (const bool signedIn : { false, true }) {
        SCOPED_TRACE(signedIn);
        open(signedIn, false);
        const auto shown = dialog(exportPlay(2));
        // A switch, named by the option's text.
        auto* link = shown->findChild<ToggleSwitch*>(QStringLiteral("export_include_link"));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->accessibleName(), QStringLiteral("Add the play's link"));
        EXPECT_TRUE(shownTexts(*shown).contains(QStringLiteral("Add the play's link")));
        EXPECT_EQ(link->isChecked(), signedIn);
        EXPECT_EQ(link->isEnabled(), signedIn);
        EXPECT_EQ(shown->linkRides(), signedIn);
        EXPECT_EQ(shownTexts(*shown).contains(
                      QStringLiteral("Sign in to add a link — the video carries the mark only")),
            !signedIn);
        if (signedIn) {
            // Switching it off must show in the options at once, without draining microtasks.
            link->setChecked(false);
            EXPECT_FALSE(shown->options().includeLink);
        }
    }
}

// These object names are how the controls are found from outside, in this file too, so renaming
// one breaks its users.
TEST_F(DialogTest, TheControlsCarryTheirKeys)
{
    open(true, false);
    const auto shown = dialog(exportPlay(2));
    auto* formats = shown->findChild<QWidget*>(QStringLiteral("export_format"));
    ASSERT_TRUE(formats);
    EXPECT_TRUE(withText<QPushButton>(*formats, QStringLiteral("Story · 9:16")));
    EXPECT_TRUE(withText<QPushButton>(*formats, QStringLiteral("Landscape · 16:9")));
    // The name must lead to the very widget that the accessor returns, not to a second preview.
    EXPECT_EQ(
        shown->findChild<ExportPreview*>(QStringLiteral("export_preview")), shown->stillPreview());
    auto* adjust = shown->findChild<QPushButton*>(QStringLiteral("export_adjust_framing"));
    ASSERT_TRUE(adjust);
    EXPECT_EQ(adjust->text(), QStringLiteral("Adjust the view"));
    EXPECT_TRUE(shown->findChild<ToggleSwitch*>(QStringLiteral("export_include_link")));
    auto* run = shown->findChild<QPushButton*>(QStringLiteral("export_run"));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->text(), QStringLiteral("Export"));

    const Strategy play = exportPlay(3);
    const auto exporter = container->read(strategyVideoExporterProvider);
    // Built directly, so its name can be checked without opening the sheet that shows it.
    const ExportPreviewPlayer player(
        StrategyVideoExporter::painter({}, QSizeF(720, 1280), {}, play),
        exporter->sequence(play, QStringLiteral("main")));
    EXPECT_EQ(player.objectName(), QStringLiteral("export_preview_player"));
}

// A larger desktop text size than the segments were drawn for: each label is cut with "…" to the
// room its half leaves beside the icon, and the whole label stays its accessible name and tooltip;
// at the usual size again the whole label shows.
TEST_F(DialogTest, AFormatLabelTooLongForItsHalfEndsWithAnEllipsis)
{
    const QFont usual = QApplication::font();
    // The font belongs to the whole application. Restoring it in a destructor also covers an
    // assertion that leaves the test early; otherwise later tests would be measured with the large
    // font.
    struct UsualFontAfter {
        QFont font;
        ~UsualFontAfter() { QApplication::setFont(font); }
    } restore { usual };
    QFont large = usual;
    large.setPointSizeF(usual.pointSizeF() * 3);
    // Set before the dialog is built, so that the segments get the large font from the start.
    QApplication::setFont(large);
    open(false, false);
    const auto shown = dialog(exportPlay(2));
    // Widths are only real once the dialog has been shown and its layout has run.
    shown->setVisible(true);
    QApplication::processEvents();
    const QString labels[] = { QStringLiteral("Story · 9:16"), QStringLiteral("Landscape · 16:9") };
    const QList<QPushButton*> segments
        = shown->findChild<QWidget*>(QStringLiteral("export_format"))->findChildren<QPushButton*>();
    // The order matters as well as the count: the first segment is compared with the first label.
    ASSERT_EQ(segments.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString& label = labels[i];
        SCOPED_TRACE(label.toStdString());
        QPushButton* segment = segments[i];
        EXPECT_EQ(segment->accessibleName(), label);
        EXPECT_TRUE(segment->text().endsWith(QChar(0x2026))) << segment->text().toStdString();
        EXPECT_EQ(segment->toolTip(), label);
        EXPECT_LE(segment->width(), 180);
        // Ending in an ellipsis is not enough; the shortened text must also fit into the room the
        // button leaves for it.
        EXPECT_LE(QFontMetrics(segment->font()).horizontalAdvance(segment->text()),
            testing::buttonTextRoom(*segment));
    }
    // Both halves keep the same width although their labels differ in length.
    EXPECT_EQ(segments[0]->width(), segments[1]->width());

    // Back at the usual size (the style sheet keeps the font it resolved, so it is set anew).
    for (int i = 0; i < 2; ++i) {
        // The new font must bring the whole label back at once, so the segment has to keep the
        // full text apart from the shortened one.
        segments[i]->setFont(usual);
        EXPECT_EQ(segments[i]->text(), labels[i]);
    }
}

// A frame composed for one shape does not suit the other, so changing the shape falls back to the
// play's own frame.
TEST_F(DialogTest, ChangingTheShapeDropsAComposedFrame)
{
    open(false, false);
    ExportVideoOptions draft;
    // 90 by 160 is 9:16, the same shape as the upright output of 720 by 1280.
    draft.viewerFrame = ViewerFrame(QPointF(100, 100), QSizeF(90, 160), 0);
    const auto shown = dialog(exportPlay(2), draft);
    EXPECT_TRUE(shownTexts(*shown).contains(QStringLiteral("Framed for this export")));
    EXPECT_EQ(shown->outputSize(), QSizeF(720, 1280));
    withText<QPushButton>(*shown, QStringLiteral("Landscape · 16:9"))->click();
    EXPECT_TRUE(shownTexts(*shown).contains(QStringLiteral("The play's own frame")));
    EXPECT_FALSE(shown->options().viewerFrame);
    EXPECT_EQ(shown->outputSize(), QSizeF(1280, 720));
    // The still must be drawn by a painter of the new size; an old one would go on showing the
    // upright picture.
    EXPECT_EQ(shown->stillPreview()->painter()->outputSize(), QSizeF(1280, 720));
}

// Sets the controller's state by hand, so each phase can be looked at without a real export. The
// dialog hears of a change through microtasks, hence the drain after each one.
TEST_F(DialogTest, RenderingShowsTheBarAndThePercent)
{
    open(false, false);
    const auto shown = dialog(exportPlay(2));
    container->notifier(exportVideoControllerProvider)
        ->setState(ExportVideoProgress::rendering(0.5));
    drainMicrotasks();
    EXPECT_TRUE(shownTexts(*shown).contains(QStringLiteral("Rendering… 50 %")));
    QProgressBar* bar = shown->findChild<QProgressBar*>();
    // Compares the value with the maximum, so the scale of the bar may change.
    EXPECT_EQ(bar->value() * 2, bar->maximum()) << "half full";
    EXPECT_FALSE(withText<QPushButton>(*shown, QStringLiteral("Export"))->isEnabled());
    // While rendering, Cancel is disabled along with Export, so neither a second run nor leaving
    // is possible.
    EXPECT_FALSE(withText<QPushButton>(*shown, QStringLiteral("Cancel"))->isEnabled());
    container->notifier(exportVideoControllerProvider)->setState(ExportVideoProgress::encoding());
    drainMicrotasks();
    EXPECT_TRUE(shownTexts(*shown).contains(QStringLiteral("Encoding…")));
    // A Qt progress bar with minimum and maximum both 0 shows a busy movement instead of a share.
    EXPECT_EQ(bar->maximum(), 0) << "indeterminate";
    container->notifier(exportVideoControllerProvider)
        ->setState(ExportVideoProgress::failed(
            QStringLiteral("Nothing to export: the branch has no frames")));
    drainMicrotasks();
    EXPECT_TRUE(shownTexts(*shown).contains(
        QStringLiteral("Export failed: Nothing to export: the branch has no frames")));
    // A failure ends the locked phase, and the user can try again.
    EXPECT_TRUE(withText<QPushButton>(*shown, QStringLiteral("Export"))->isEnabled());
}

// FFmpeg's console output is for the log: the dialog tells the general message and can try again.
TEST_F(DialogTest, AFailedEncodeTellsTheGeneralMessage)
{
    const QString folder = temp.path();
    // Uses the real FFmpeg encoder class but hands it a runner that reports a failed run straight
    // away, so no process starts and the outcome is the same on each machine.
    open(false, false, [folder] {
        return std::make_unique<FfmpegVideoEncoder>(
            QStringLiteral("libx264"),
            [](QStringList) {
                return Task<FfmpegRun>::ready(FfmpegRun { false,
                    QStringLiteral("[libx264 @ 0x55d0] height not divisible by 2\n"
                                   "Error initializing output stream 0:0\nConversion failed!") });
            },
            [folder] { return folder; });
    });
    const auto shown = dialog(exportPlay(2));
    withText<QPushButton>(*shown, QStringLiteral("Export"))->click();
    // Waits in steps of 50 ms, at most 100 of them, which is about 5 s. It ends as soon as the
    // failure arrives, and the assertion below reports it if that never happens.
    for (int i = 0; i < 100
         && container->read(exportVideoControllerProvider).kind
             != ExportVideoProgress::Kind::failed;
         ++i)
        testing::waitFor(Scheduler::current().delay(std::chrono::milliseconds(50)));
    ASSERT_EQ(
        container->read(exportVideoControllerProvider).kind, ExportVideoProgress::Kind::failed);
    const QStringList texts = shownTexts(*shown);
    EXPECT_TRUE(texts.contains(QStringLiteral(
        "Export failed: System error occurred. Please restart the app and try again.")))
        << texts.join(" / ").toStdString();
    // Every shown text is searched, since console output could leak into a label other than the
    // message.
    for (const QString& text : texts) {
        EXPECT_FALSE(text.contains(QStringLiteral("FFmpeg"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Conversion failed"))) << text.toStdString();
    }
    EXPECT_TRUE(withText<QPushButton>(*shown, QStringLiteral("Export"))->isEnabled());
    // A failed encode must not hand over a file.
    EXPECT_TRUE(deliveries.empty());
}

// Escape and the window's close button cancel an idle export dialog and do nothing while it
// renders.
TEST_F(DialogTest, EscapeAndCloseCancelOnlyWhileIdle)
{
    for (const bool byEscape : { true, false }) {
        SCOPED_TRACE(byEscape ? "Escape" : "close");
        // Each round gets a new container, so the idle state left by the first does not carry into
        // the second.
        open(false, false);
        const auto shown = dialog(exportPlay(2));
        shown->setVisible(true);
        // One way out per round. The key goes directly to the dialog and needs no focus.
        const auto leave = [&] {
            if (byEscape) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(shown.get(), &escape);
            } else {
                shown->close();
            }
            drainMicrotasks();
        };
        container->notifier(exportVideoControllerProvider)
            ->setState(ExportVideoProgress::rendering(0.5));
        drainMicrotasks();
        leave();
        EXPECT_TRUE(shown->isVisible()) << "rendering";
        // Only the state changes between the two attempts, so it alone decides whether the dialog
        // closes.
        container->notifier(exportVideoControllerProvider)->setState(ExportVideoProgress::idle());
        drainMicrotasks();
        leave();
        EXPECT_FALSE(shown->isVisible()) << "idle";
    }
}

// The whole way through: press Export, wait, then check the file, the closed dialog and the
// controller's state.
TEST_F(DialogTest, ExportDeliversOnceAndCloses)
{
    open(true, true);
    const auto shown = dialog(exportPlay(3));
    shown->setVisible(true);
    withText<QPushButton>(*shown, QStringLiteral("Export"))->click();
    // A first wait of 200 ms, then up to 50 steps of 50 ms, so at most about 2.7 s before the test
    // gives up.
    testing::waitFor(Scheduler::current().delay(std::chrono::milliseconds(200)));
    for (int i = 0; i < 50 && deliveries.empty(); ++i)
        testing::waitFor(Scheduler::current().delay(std::chrono::milliseconds(50)));
    // Exactly one, so a second delivery fails as well. The output adds the shown texts and the
    // controller's state, which tell where the export stopped.
    ASSERT_EQ(deliveries.size(), 1u)
        << shownTexts(*shown).join(" / ").toStdString() << " state "
        << int(container->read(exportVideoControllerProvider).kind) << " "
        << container->read(exportVideoControllerProvider).message.toStdString();
    // The name for the user comes from the play's name and the dialog's clock. The path further
    // down comes from the exporter's folder and its own fixed time, so the two names differ.
    EXPECT_EQ(deliveries[0][0], QStringLiteral("Sweep_20250131_093000.gif"));
    EXPECT_EQ(deliveries[0][1], QStringLiteral("image/gif"));
    EXPECT_EQ(
        deliveries[0][2], temp.path() + QStringLiteral("/export_strategy_7_1700000000000.gif"));
    // The dialog closes but is not destroyed; the test still owns it and may ask it.
    EXPECT_FALSE(shown->isVisible()) << "closed after delivery";
    // The controller must be idle again, or the next dialog on the same container would open in a
    // finished state.
    EXPECT_EQ(container->read(exportVideoControllerProvider).kind, ExportVideoProgress::Kind::idle);
}

// The still opens the preview in a bottom sheet inside the dialog's window: "Close" only takes
// the sheet away, "Adjust the view" also leaves the dialog for the editor's framing.
TEST_F(DialogTest, ThePreviewOpensInABottomSheet)
{
    for (const bool adjusting : { false, true }) {
        SCOPED_TRACE(adjusting ? "adjust" : "close");
        open(false, false);
        const auto shown = dialog(exportPlay(2));
        shown->resize(600, 900);
        shown->setVisible(true);
        ExportPreview* still = shown->stillPreview();
        const QPointF middle = QRectF(still->rect()).center();
        // A click is a press and a release at the same point. The release reports no button as
        // held, because by then the left one is up.
        QMouseEvent press(QEvent::MouseButtonPress, middle, still->mapToGlobal(middle),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(still, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, middle, still->mapToGlobal(middle),
            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(still, &release);
        drainMicrotasks();
        auto* sheet = shown->findChild<QWidget*>(QStringLiteral("ExportPreviewSheet"));
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_FALSE(sheet->isWindow()) << "no window of its own";
        QWidget* frame = sheet->parentWidget();
        // Goes up the parents until it meets the app's sheet frame; running out of parents leaves
        // null and fails the check.
        while (frame && !dynamic_cast<AppSheetFrame*>(frame))
            frame = frame->parentWidget();
        EXPECT_NE(frame, nullptr) << "in the app's bottom sheet";
        EXPECT_EQ(
            sheet->findChild<QPushButton*>(QStringLiteral("export_preview_adjust")) != nullptr,
            true);
        // Closing may delete the sheet. QPointer turns null in that case, where a plain pointer
        // would dangle in the check below.
        const QPointer<QWidget> alive(sheet);
        withText<QPushButton>(
            *sheet, adjusting ? QStringLiteral("Adjust the view") : QStringLiteral("Close"))
            ->click();
        drainMicrotasks();
        // deleteLater() only posts an event. Sending the deferred deletions now lets the sheet
        // really go within the test.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(!alive || !alive->isVisible()) << "the sheet is gone";
        // Only "Adjust the view" takes the dialog away too.
        EXPECT_EQ(shown->isVisible(), !adjusting);
    }
}

TEST_F(DialogTest, ThePreviewPlayerLoopsAndPauses)
{
    open(false, false);
    VirtualScheduler clock;
    // Must stand before the player is built, so that its ticker runs on the virtual clock. The
    // player is declared after it and so is destroyed first.
    const ScopedCurrentScheduler scoped(clock);
    const Strategy play = exportPlay(3);
    const auto exporter = container->read(strategyVideoExporterProvider);
    const ExportSequence sequence = exporter->sequence(play, QStringLiteral("main"));
    // 2 s at 24 frames a second plus the first frame makes 2 × 24 + 1 = 49, so the last index is
    // 48.
    ASSERT_EQ(sequence.frameCount(), 49);
    ExportPreviewPlayer player(
        StrategyVideoExporter::painter({}, QSizeF(720, 1280), {}, play), sequence);
    EXPECT_EQ(player.accessibleName(), QStringLiteral("Pause"));
    // The ticker ticks every 16 ms: 1008 ms is a tick.
    clock.advance(std::chrono::milliseconds(1008));
    EXPECT_EQ(player.frameIndex(), 24);
    player.toggle();
    EXPECT_EQ(player.accessibleName(), QStringLiteral("Play"));
    // Time goes on while the player is paused, but must not count towards its position.
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(player.frameIndex(), 24) << "paused";
    player.toggle();
    // Another 1008 ms makes 2016 ms of playing, or 48.38 frames, so the last frame shows. Had the
    // pause counted, the player would be past the end.
    clock.advance(std::chrono::milliseconds(1008));
    EXPECT_EQ(player.frameIndex(), 48) << "resumes where it stopped";
    // Three more ticks make 2064 ms, or 49.5 frames. That lies beyond index 48, so it starts over
    // at 0.
    clock.advance(std::chrono::milliseconds(48));
    EXPECT_EQ(player.frameIndex(), 0) << "and loops";
}

} // namespace
} // namespace velmora
