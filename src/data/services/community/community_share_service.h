#pragma once

#include "data/models/community/community_post_metadata.h"

#include "core/async/task.h"
#include "core/platform/system_share_sheet.h"
#include "core/state/provider.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class BackendClient;
class RemoteCommunityRepository;

// Shares a community post through the system share sheet.
class CommunitySharePort {
public:
    virtual ~CommunitySharePort() = default;
    // Completes when the sheet has closed; the post's share counter is raised afterwards.
    virtual Task<void> sharePost(CommunityPostMetadata post, std::optional<QString> animationPath,
        std::optional<QString> imagePath)
        = 0;
};

// The post's rendered animation when its file exists ("video/mp4" for a path ending in exactly
// "mp4", "image/gif" otherwise), else its image ("image/png"), else the text alone; then the
// backend's share counter, not waited for. UI thread.
class CommunityShareService final : public CommunitySharePort {
public:
    CommunityShareService(std::shared_ptr<RemoteCommunityRepository> repository,
        std::shared_ptr<SystemShareSheet> sheet);

    Task<void> sharePost(CommunityPostMetadata post, std::optional<QString> animationPath,
        std::optional<QString> imagePath) override;

    // The post's web address ("https://<domain>/c/<post id>").
    static QString postUrl(const QString& postId);
    // The translation of community.share.shareText with the title, author and address.
    static QString shareTextFromMetadata(const CommunityPostMetadata& post);
    // What sharePost hands the sheet for these paths.
    static std::optional<SharedFile> attachmentFor(
        const std::optional<QString>& animationPath, const std::optional<QString>& imagePath);

private:
    std::shared_ptr<RemoteCommunityRepository> m_repository;
    std::shared_ptr<SystemShareSheet> m_sheet;
};

// The post thumbnail a share attaches when no clip is at hand, fetched once per share.
namespace ShareThumbnail {
inline constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
// Whether `address` is an https or http address of the backend's public storage (same scheme,
// host and port as `backendBase`, path under its "/storage/v1/object/public/"), with no "."
// or ".." segment.
bool isPublicStorageAddress(const QUrl& backendBase, const QString& address);
// `folder` + "/share_thumb_" + the post id with every character outside A-Z, a-z, 0-9, "_" and
// "-" percent-encoded + ".png".
QString pathFor(const QString& folder, const QString& postId);
// One GET of `address` written to `pathFor(folder, postId)`; none for an address outside the
// backend's public storage, a status other than 200, a body over 5 MB or any failure. UI thread.
Task<std::optional<QString>> download(
    const BackendClient& client, QString address, QString postId, QString folder);
} // namespace ShareThumbnail

using CommunitySharePortFactory
    = std::function<std::shared_ptr<CommunitySharePort>(state::Ref& ref)>;
// The process-wide factory start-up sets before the container is made; an empty one clears it.
void setCommunitySharePortFactory(CommunitySharePortFactory factory);

// What the factory makes; a StateError while no factory is set. Kept.
extern const state::Provider<std::shared_ptr<CommunitySharePort>> communitySharePortProvider;

} // namespace velmora
