#pragma once

#include "data/models/community/community_post_metadata.h"
#include "data/models/strategy.h"
#include "data/services/export/share_video_encoder.h"

#include "core/async/task.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

// A short clip of a community post's play for sharing: its main line sped up to fit the
// encoder's longest clip, framed for the community, with the author's title pill; kept in the
// export temporary folder, where a later share of the post finds it. Immutable; UI thread.
class SharePreviewGenerator {
public:
    using EncoderFactory = std::function<std::unique_ptr<ShareVideoEncoder>()>;
    using FolderSource = std::function<QString()>;

    explicit SharePreviewGenerator(EncoderFactory encoders, FolderSource tempFolder = {});

    // Folder + "/share_preview_" + the file-safe post id + "." + extension.
    static QString clipPathFor(
        const QString& folder, const QString& postId, const QString& extension);

    // The clip's path: the kept clip when there is one, else a new one, encoded after every other
    // encode of the process has ended, under a temporary name until it is finished. Fails when
    // rendering or encoding fails (nothing is left under the clip's name).
    Task<QString> generate(CommunityPostMetadata metadata, QString postId, Strategy play) const;

    // Removes the files of the export's temporary folder: clips, the video export's leftovers
    // and the copies exports and backups were delivered from (not its folders). Never fails.
    static Task<void> deleteAllPreviews(FolderSource tempFolder = {});

private:
    Task<QString> render(CommunityPostMetadata metadata, QString postId, Strategy play) const;
    QString folder() const;

    EncoderFactory m_encoders;
    FolderSource m_tempFolder;
};

enum class SharePreviewStatus { notStarted, generating, ready, failed };

struct SharePreviewState {
    SharePreviewStatus status = SharePreviewStatus::notStarted;
    std::optional<QString> path {}; // with `ready` only

    friend bool operator==(const SharePreviewState&, const SharePreviewState&) = default;
};

// Per community post, whether its clip is being made, is ready (with its path) or failed; empty
// at start and kept for the life of the process. UI thread.
class SharePreviewCache : public state::Notifier<QHash<QString, SharePreviewState>> {
public:
    QHash<QString, SharePreviewState> build() override { return {}; }

    // Makes the post's clip unless it is being made or ready; the state then holds the outcome.
    // Never fails.
    Task<void> generateIfNeeded(CommunityPostMetadata metadata, QString postId, Strategy play);

private:
    void set(const QString& postId, SharePreviewState state);
};

extern const state::NotifierProvider<SharePreviewCache> sharePreviewCacheProvider;

// The generator the cache uses; none (the default): one over the probed H.264 encoder, else GIF.
extern const state::Provider<std::shared_ptr<const SharePreviewGenerator>>
    sharePreviewGeneratorProvider;

} // namespace velmora
