// Shot group "export": the video export dialog for a guest and a signed-in coach, in landscape,
// for a long play, with a composed frame, rendering, encoding, failed, with a failed link, the
// preview sheet playing and paused, the saved message, and the editor composing the export's
// frame with its stamp; then the session sheet's dialogs and pages.
#include "shot_groups.h"
#include "shot_settle.h"

#include "presentation/dialogs/export/export_video_dialog.h"
#include "presentation/painters/sample_plays.h"
#include "presentation/services/export/export_delivery.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/export/export_preview.h"
#include "presentation/widgets/foundation/app_sheet.h"

#include "data/providers/auth_provider.h"
#include "data/services/export/share_video_encoder.h"

#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "activities/core/new_plays.h"

#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/platform_errors.h"
#include "shot_embed.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace velmora::shots {
// Declared here because runExportGroup() calls it as its last step and returns its result as the
// group's own.
int runSessionSheetScenes(const QString& out);
}

namespace velmora {

namespace export_shots {

// A rugby play of eleven players and a ball over `keyframes` seconds' keyframes.
Strategy shotPlay(int keyframes)
{
    test::SamplePlayCounts counts;
    counts.players = 11;
    counts.balls = 1;
    // The kinds a scene does not want are set to zero, so that the picture does not depend on the
    // defaults of SamplePlayCounts.
    counts.airborneBalls = counts.equipment = counts.zones = counts.drawings = counts.annotations
        = counts.linesAndMeasures = 0;
    counts.equipment = 4;
    counts.keyframes = keyframes;
    Strategy play = test::samplePlay(QStringLiteral("rugby"), rugbyField(), counts);
    // A fixed id and name keep the pictures alike from run to run; the saved scene's file names
    // are written to match them.
    return play.copyWith(
        { .id = QStringLiteral("strategy_sweep"), .name = QStringLiteral("Sweep left") });
}

// An encoder that never finishes, so that a scene can hold the export where it wants it.
class HeldEncoder final : public ShareVideoEncoder {
public:
    bool isGif() const override { return false; }
    QString fileExtension() const override { return QStringLiteral("mp4"); }
    FrameBytes frameBytes() const override { return FrameBytes::png; }
    // An upright format. With the rate and length below, an export has at most 24 × 10 = 240
    // frames.
    int recommendedWidth() const override { return 480; }
    int recommendedHeight() const override { return 848; }
    int recommendedFps() const override { return 24; }
    int maxDurationSec() const override { return 10; }
    // Setup and frames are accepted at once and dropped. The arguments have no names because
    // nothing is encoded.
    Task<void> setup(int, int, QString, int) override { return Task<void>::ready(); }
    Task<void> addFrame(QByteArray) override { return Task<void>::ready(); }
    Task<QString> finish() override { return Task<QString>::ready(QString()); }
};

// Works in three stages: the dialog's own scenes, then one picture borrowed from the "frame"
// group, then the session sheet's scenes. A failure in one stage returns at once, so the later
// ones do not run.
int runExportGroup(const QString& out, box_store::BoxStore& engine, const QString& folder)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const char* scenes[] = { "export-guest", "export-signed-in", "export-landscape",
        "export-sped-up", "export-framed", "export-rendering", "export-encoding", "export-failed",
        "export-link-failed", "export-preview-playing", "export-preview-paused", "export-saved",
        "export-guest-dark", "export-signed-in-dark" };
    for (const char* name : scenes) {
        // A "-dark" scene is its light one in the dark theme.
        const QString shot = QString::fromLatin1(name);
        const bool dark = shot.endsWith(QStringLiteral("-dark"));
        // "-dark" is five characters, so "export-guest-dark" becomes "export-guest". The choices
        // below test scene, while the file is written under the full name in shot.
        const QString scene = dark ? shot.chopped(5) : shot;
        // Set in every pass and before any widget is built, so that each one is made in its own
        // theme.
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        VirtualScheduler scheduler;
        const ScopedCurrentScheduler scope(scheduler);
        // Only the guest scene is signed out; its dark twin follows, as the suffix is already
        // gone.
        const bool signedIn = scene != QStringLiteral("export-guest");
        // The exporter is given a factory, so each export would get its own encoder, and none of
        // them does any real encoding.
        state::ProviderContainer container({
            strategyVideoExporterProvider.overrideWithValue(
                std::make_shared<const StrategyVideoExporter>(
                    [] { return std::make_unique<HeldEncoder>(); })),
            isSignedInProvider.overrideWithValue(signedIn),
        });
        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Velmora"));
        window.resize(1280, 800);
        window.show();
        // At about a second for each keyframe, 6 fit within the encoder's 10 seconds while 46 go
        // far beyond them, which is what makes the dialog speed the play up.
        const Strategy play = shotPlay(scene == QStringLiteral("export-sped-up") ? 46 : 6);
        ExportVideoDialog::Inputs inputs;
        inputs.asShown = play;
        inputs.canCompose = true;
        // The dialog starts from a draft that already has a frame, as after a return from
        // composing it.
        if (scene == QStringLiteral("export-framed")) {
            ExportVideoOptions draft;
            draft.includeLink = true;
            draft.viewerFrame = ViewerFrame(QPointF(420, 260), QSizeF(260, 460), 0.35);
            inputs.draft = draft;
        }
        // Delivery waits for ever: the dialog stays as the scene left it.
        auto held = std::make_shared<Completer<QString>>();
        // Captured by value, so the completer lives as long as the callback does, even after this
        // pass lets go of it.
        inputs.deliver = [held](QWidget*, QString, QString, QString) { return held->task(); };
        auto* dialog = new ExportVideoDialog(container, inputs, nullptr);
        // The progress scenes set their state on this controller directly, so no export has to be
        // running.
        const auto controller = container.notifier(exportVideoControllerProvider);
        if (scene == QStringLiteral("export-preview-playing")
            || scene == QStringLiteral("export-preview-paused")) {
            const auto exporter = container.read(strategyVideoExporterProvider);
            // The sheet takes the painter of the dialog's still preview, so it has to be built
            // before the dialog is deleted. Its callback holds copies of the exporter and the play
            // and does not need the dialog.
            auto* sheet = new ExportPreviewSheet(
                QStringLiteral("5 s · MP4"), true, dialog->stillPreview()->painter(),
                play.frames().front().objectStates(),
                [exporter, play] { return exporter->sequence(play, QStringLiteral("main")); },
                nullptr);
            delete dialog;
            dialog = nullptr;
            // The app's bottom sheet over the dimmed window, as the dialog opens it.
            auto* backdrop = new QWidget;
            backdrop->setObjectName(QStringLiteral("shotBackdrop"));
            // The colour is written alpha first: 80 in hex is 128 of 255, about half black. The
            // selector names the backdrop, so the sheet inside it does not inherit the dimming.
            backdrop->setStyleSheet(QStringLiteral("#shotBackdrop { background: #80000000; }"));
            auto* column = new QVBoxLayout(backdrop);
            column->setContentsMargins(0, 0, 0, 0);
            // The stretch takes the spare height and pushes the sheet to the bottom edge.
            column->addStretch(1);
            auto* frame = new AppSheetFrame(sheet, std::nullopt, backdrop);
            column->addWidget(frame);
            window.setCentralWidget(backdrop);
            shots::settleFrames(scheduler);
            // Its height follows the window it now fills.
            frame->updateGeometry();
            shots::settleFrames(scheduler);
            sheet->settle();
            shots::settleFrames(scheduler);
            // Lets about a second and a half of the play pass, so the picture shows it under way
            // and not at its start.
            scheduler.advance(std::chrono::milliseconds(1504));
            shots::settleFrames(scheduler);
            // The pause comes after the same advance, so both preview scenes stop at the same
            // moment. toggle() flips the state, so it must find the player playing.
            if (scene == QStringLiteral("export-preview-paused") && sheet->player())
                sheet->player()->toggle();
        } else if (scene == QStringLiteral("export-saved")) {
            delete dialog;
            dialog = nullptr;
            // An empty page for the saved message to appear on; the dialog has no part in this
            // scene.
            auto* page = new QWidget;
            window.setCentralWidget(page);
            const QString home = folder + QStringLiteral("/export-home");
            QDir().mkpath(home);
            // Points the home and configuration folders into the run's own folder, so the lookup
            // of a place to save does not lead to the user's files. It has to happen before the
            // delivery starts.
            qputenv("HOME", home.toUtf8());
            qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
            const QString source = folder + QStringLiteral("/export_strategy_sweep.mp4");
            QFile file(source);
            file.open(QIODevice::WriteOnly);
            file.write("mp4");
            // Closed before delivery, so the bytes are on disk when deliverExport() is given the
            // path.
            file.close();
            // The task is kept so that its outcome can be read after settling. An error is only
            // printed; the picture is still written.
            const Task<QString> done = deliverExport(
                page, QStringLiteral("Sweep_left_20250131_093000.mp4"), "video/mp4", source);
            shots::settleFrames(scheduler);
            if (done.hasError())
                std::fprintf(stderr, "delivery failed\n");
        } else {
            shots::embedDialog(window, dialog);
            shots::settleFrames(scheduler);
            // The format is the dialog's own choice and goes through the dialog, while progress
            // goes through the controller. Scenes that match no branch, such as "export-framed",
            // show the dialog as it opened.
            if (scene == QStringLiteral("export-landscape"))
                dialog->selectFormat(ExportVideoFormat::landscape);
            else if (scene == QStringLiteral("export-rendering"))
                controller->setState(ExportVideoProgress::rendering(0.5));
            else if (scene == QStringLiteral("export-encoding"))
                controller->setState(ExportVideoProgress::encoding());
            else if (scene == QStringLiteral("export-failed"))
                // What the controller shows for a failed FFmpeg run.
                controller->setState(ExportVideoProgress::failed(exportFailureText(ffmpegFailure(
                    QStringLiteral("libx264"),
                    QStringLiteral("Error initializing output stream 0:0\nConversion failed!")))));
            else if (scene == QStringLiteral("export-link-failed"))
                controller->setState(ExportVideoProgress::done(
                    QStringLiteral("/tmp/x.mp4"), ExportLinkFallback::failed));
        }
        shots::settleFrames(scheduler);
        if (!shots::writeShot(window, out, shot))
            return 1;
        // The widgets go first, while the container and the scheduler they use are still alive;
        // only then is the completer released.
        delete window.takeCentralWidget();
        held.reset();
        shots::settleFrames(scheduler, 6, true);
    }
    // The editor composing the export's frame: the frame group's scene with the real stamp.
    QTemporaryDir frames;
    // Groups are found by their registered name. The test for a missing group comes first, so the
    // iterator is not followed when there is none. The pictures go to a temporary folder that is
    // removed on return, so the wanted one is copied out.
    const auto frame = shots::shotGroups().find(QStringLiteral("frame"));
    if (frame == shots::shotGroups().end() || frame->second(frames.path(), engine, folder) != 0)
        return 1;
    const QString target = out + QStringLiteral("/editor-export-framing.png");
    // QFile::copy() refuses to overwrite, so a picture left by an earlier run has to be removed
    // first.
    QFile::remove(target);
    if (!QFile::copy(frames.path() + QStringLiteral("/frame-mode-export.png"), target))
        return 1;
    std::printf("%s\n", qPrintable(target));
    return shots::runSessionSheetScenes(out);
}

} // namespace export_shots

// The name given here is the key under which the group is found, just as "frame" is looked up
// above.
VELMORA_SHOT_GROUP("export", export_shots::runExportGroup);

} // namespace velmora
