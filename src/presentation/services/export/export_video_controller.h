#pragma once

#include "presentation/services/export/export_video_options.h"

#include "data/models/sharing/share_models.h"
#include "data/models/strategy.h"
#include "data/services/export/share_video_encoder.h"

#include "core/async/task.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// Why a finished video carries no link.
enum class ExportLinkFallback { declined, guest, failed };

// Where an export stands: idle, creating the link, rendering (fraction of frames added),
// encoding, done (path, fallback) or failed (message).
struct ExportVideoProgress {
    enum class Kind { idle, creatingLink, rendering, encoding, done, failed };
    Kind kind = Kind::idle;
    double progress = 0.0;
    QString path;
    std::optional<ExportLinkFallback> linkFallback;
    QString message;

    static ExportVideoProgress idle() { return {}; }
    static ExportVideoProgress creatingLink() { return of(Kind::creatingLink); }
    static ExportVideoProgress rendering(double fraction)
    {
        ExportVideoProgress p = of(Kind::rendering);
        p.progress = fraction;
        return p;
    }
    static ExportVideoProgress encoding() { return of(Kind::encoding); }
    static ExportVideoProgress done(QString path, std::optional<ExportLinkFallback> fallback)
    {
        ExportVideoProgress p = of(Kind::done);
        p.progress = 1.0;
        p.path = std::move(path);
        p.linkFallback = fallback;
        return p;
    }
    static ExportVideoProgress failed(QString message)
    {
        ExportVideoProgress p = of(Kind::failed);
        p.message = std::move(message);
        return p;
    }
    static ExportVideoProgress of(Kind kind)
    {
        ExportVideoProgress p;
        p.kind = kind;
        return p;
    }
    bool isBusy() const
    {
        return kind == Kind::creatingLink || kind == Kind::rendering || kind == Kind::encoding;
    }
    friend bool operator==(const ExportVideoProgress&, const ExportVideoProgress&) = default;
};

// Makes the permanent link of a play for the stamp; raises on failure.
using ExportShareCreator = std::function<Task<ShareResult>(Strategy, ShareOptions)>;
using SharedExportShareCreator = std::shared_ptr<const ExportShareCreator>;
// The link maker: the sharing service's CreateShare; none where it is not installed (a
// signed-in export then ends with the fallback `failed`).
extern const state::Provider<SharedExportShareCreator> exportShareCreatorProvider;

// The export dialog's state holder: optionally creates the share link, then runs the exporter
// and reports each step. Disposed, with its state, when nothing watches it.
class ExportVideoController : public state::Notifier<ExportVideoProgress> {
public:
    ExportVideoProgress build() override { return ExportVideoProgress::idle(); }
    // Does nothing unless idle, done or failed.
    Task<void> run(
        QString branchId, QString linkName, ExportVideoOptions options, Strategy strategy);
    void reset() { setState(ExportVideoProgress::idle()); }
};

extern const state::NotifierProvider<ExportVideoController> exportVideoControllerProvider;

} // namespace velmora
