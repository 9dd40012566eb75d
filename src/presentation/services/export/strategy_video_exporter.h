#pragma once

#include "presentation/services/export/export_frame_painter.h"
#include "presentation/services/export/export_stamp.h"
#include "presentation/services/export/export_video_options.h"

#include "data/services/export/export_models.h"
#include "data/services/export/share_video_encoder.h"

#include "core/async/task.h"
#include "core/state/provider.h"

#include <functional>
#include <memory>

namespace velmora {

// Renders one branch of a play frame by frame into a fresh encoder and returns the finished
// file in the export temporary folder. Immutable; UI thread.
class StrategyVideoExporter {
public:
    using EncoderFactory = std::function<std::unique_ptr<ShareVideoEncoder>()>;
    using FolderSource = std::function<QString()>;
    using Clock = std::function<int64_t()>; // ms since the epoch

    explicit StrategyVideoExporter(
        EncoderFactory encoders, FolderSource tempFolder = {}, Clock clock = {});

    static ExportPlan planFor(
        const ShareVideoEncoder& encoder, const std::vector<FrameData>& keyframes);
    // The plan the export of this branch will follow (a fresh encoder decides MP4 or GIF).
    ExportPlan plan(const Strategy& strategy, const QString& branchId) const;
    ExportSequence sequence(const Strategy& strategy, const QString& branchId) const;
    // The export's painter: the composed frame (else the play's own) with the stamp on top.
    // Throws StateError "Unknown activity: <id>".
    static std::shared_ptr<const ExportFramePainter> painter(const ExportVideoOptions& options,
        QSizeF size, const ExportStamp& stamp, const Strategy& strategy);
    // Temporary folder + "/export_" + file-safe id + "_" + ms + "." + extension.
    QString outputPathFor(const QString& strategyId, const QString& extension) const;

    // The whole render and encode, after any other encode of the process has ended; progress
    // is the fraction of frames added. A failure removes the partial file.
    Task<QString> exportVideo(QString branchId, std::function<void(double)> onProgress,
        ExportVideoOptions options, ExportStamp stamp, Strategy strategy) const;

private:
    Task<QString> render(QString branchId, std::function<void(double)> onProgress,
        ExportVideoOptions options, ExportStamp stamp, Strategy strategy) const;

    EncoderFactory m_encoders;
    FolderSource m_tempFolder;
    Clock m_clock;
};

// The exporter over the probed H.264 encoder (GIF while the probe runs or found none).
extern const state::Provider<std::shared_ptr<const StrategyVideoExporter>>
    strategyVideoExporterProvider;

} // namespace velmora
