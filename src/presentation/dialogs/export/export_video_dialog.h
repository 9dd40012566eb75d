#pragma once

#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/services/export/export_video_controller.h"
#include "presentation/services/export/strategy_video_exporter.h"

#include "core/async/task.h"
#include "core/state/provider_container.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class ExportPreview;
class ExportPreviewPlayer;

// The preview sheet's content: the moving sequence full size, built once the sheet is on screen
// (before, and for a sequence without frames, the still). Its sheet is popped with true for
// "Adjust the view", with none for "Close".
class ExportPreviewSheet final : public QWidget {
public:
    ExportPreviewSheet(const QString& durationLine, bool canAdjust,
        std::shared_ptr<const ExportFramePainter> painter, ObjectStateMap pose,
        std::function<ExportSequence()> sequenceBuilder, QWidget* parent);

    ExportPreviewPlayer* player() const { return m_player; }
    // Builds the sequence after the next frame; never when the sheet closed before.
    void settle();

private:
    std::shared_ptr<const ExportFramePainter> m_painter;
    std::function<ExportSequence()> m_builder;
    ExportPreview* m_still;
    ExportPreviewPlayer* m_player = nullptr;
    QVBoxLayout* m_pictureSlot;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Opens the preview sheet in the app's bottom sheet over `context`'s window; when it closes
// with "Adjust the view" and `adjust` is set, calls it. Without `adjust` the sheet has no such
// button.
Task<void> showExportPreviewSheet(QWidget* context, QString durationLine,
    std::function<void()> adjust, std::shared_ptr<const ExportFramePainter> painter,
    ObjectStateMap pose, std::function<ExportSequence()> sequenceBuilder);

// Hands a finished file to the user: (context, file name, content type, path) -> delivered path.
using ExportDeliverer = std::function<Task<QString>(QWidget*, QString, QString, QString)>;

// The video export dialog: shape, a still of what the video shows (full size in the preview
// sheet), the link switch, the framing, then the export with its progress; on success it
// delivers the file and closes. Clicking outside does not close it. UI thread.
class ExportVideoDialog : public QDialog {
public:
    struct Inputs {
        Strategy asShown;
        QString branchId = QStringLiteral("main");
        bool canCompose = false;
        std::optional<ExportVideoOptions> draft;
        ExportDeliverer deliver;
        std::function<QDateTime()> now; // local time of the file name
    };

    ExportVideoDialog(state::ProviderContainer& container, Inputs inputs, QWidget* parent);
    ~ExportVideoDialog() override;

    // Opens the dialog over `parent`; completes with how it was left.
    static Task<ExportDialogExit> show(
        state::ProviderContainer& container, Inputs inputs, QWidget* parent);

    // "<name>_yyyyMMdd_HHmmss.<ext>": letters, digits, whitespace and '-' kept, runs of whitespace
    // as "_", "play" when nothing is left.
    static QString fileNameFor(
        const QString& playName, const QDateTime& localTime, const QString& extension);
    // Today's date in the share link's name: the numeric "yMd" date of `languageCode`'s locale
    // ("en": month/day/year, four-digit year).
    static QString exportLinkDate(const QDateTime& localTime, QStringView languageCode);
    static QString mimeTypeFor(const QString& extension);

    const ExportPlan& plan() const { return m_plan; }
    ExportVideoOptions options() const;
    QSizeF outputSize() const { return m_plan.sizeFor(m_format); }
    bool linkRides() const;
    ExportPreview* stillPreview() const { return m_preview; }
    void startExport();
    void openPreview();
    void adjustFraming();
    void selectFormat(ExportVideoFormat format);

private:
    void refresh();
    void onProgress(const ExportVideoProgress& next);
    Task<void> deliver(QString path);
    std::shared_ptr<const ExportFramePainter> painterFor();
    void leave(std::optional<ExportDialogExit::AdjustFraming> exit);

    state::ProviderContainer* m_container;
    Inputs m_inputs;
    std::shared_ptr<const StrategyVideoExporter> m_exporter;
    ExportPlan m_plan;
    ObjectStateMap m_pose;
    ExportVideoFormat m_format = ExportVideoFormat::story;
    bool m_includeLink = false;
    std::optional<ViewerFrame> m_frame;
    bool m_signedIn = false;
    std::shared_ptr<const ExportFramePainter> m_painter;
    std::pair<bool, ExportVideoFormat> m_painterKey { false, ExportVideoFormat::story };
    std::optional<QString> m_painterError;
    bool m_delivered = false;
    ExportVideoProgress m_progress;
    std::optional<state::ProviderSubscription<ExportVideoProgress>> m_watch;
    std::shared_ptr<ExportVideoController> m_controller;

    QPushButton* m_story;
    QPushButton* m_landscape;
    ExportPreview* m_preview;
    QLabel* m_frameLine;
    QPushButton* m_adjust = nullptr;
    QWidget* m_linkRow;
    QAbstractButton* m_link; // a switch
    QLabel* m_linkHint;
    QLabel* m_duration;
    QLabel* m_spedUp;
    QWidget* m_progressBlock;
    QProgressBar* m_bar;
    QLabel* m_progressText;
    QLabel* m_linkFailed;
    QLabel* m_failed;
    QPushButton* m_cancel;
    QPushButton* m_export;

    std::optional<ExportDialogExit::AdjustFraming> m_exit;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The editor's video export port: the probe, this dialog and the stamp painter.
std::shared_ptr<VideoExport> makeDesktopVideoExport(state::ProviderContainer& container);
// Registers the port in the editor's neighbours, which enables "Export as video".
void installVideoExport(state::ProviderContainer& container);

} // namespace velmora
