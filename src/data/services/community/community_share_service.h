#pragma once

#include "data/models/community/community_post_metadata.h"

#include "core/async/task.h"
#include "core/platform/system_share_sheet.h"
#include "core/state/provider.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace velmora {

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

using CommunitySharePortFactory
    = std::function<std::shared_ptr<CommunitySharePort>(state::Ref& ref)>;
// The process-wide factory start-up sets before the container is made; an empty one clears it.
void setCommunitySharePortFactory(CommunitySharePortFactory factory);

// What the factory makes; a StateError while no factory is set. Kept.
extern const state::Provider<std::shared_ptr<CommunitySharePort>> communitySharePortProvider;

} // namespace velmora
