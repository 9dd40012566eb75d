#include "data/services/community/community_share_service.h"

#include "data/repositories/community/remote_community_repository.h"

#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QFileInfo>

namespace velmora {

namespace {

CommunitySharePortFactory& portFactory()
{
    static CommunitySharePortFactory factory;
    return factory;
}

bool fileExists(const std::optional<QString>& path)
{
    return path && !path->isEmpty() && QFileInfo(*path).isFile();
}

} // namespace

CommunityShareService::CommunityShareService(
    std::shared_ptr<RemoteCommunityRepository> repository, std::shared_ptr<SystemShareSheet> sheet)
    : m_repository(std::move(repository))
    , m_sheet(std::move(sheet))
{
}

QString CommunityShareService::postUrl(const QString& postId)
{
    return AppLinkUrls::httpsUrl(AppLink::communityPost(postId)).value_or(QString());
}

QString CommunityShareService::shareTextFromMetadata(const CommunityPostMetadata& post)
{
    return i18n::t()[u"community.share.shareText"]({ { QStringLiteral("title"), post.title() },
        { QStringLiteral("author"), post.authorDisplayName() },
        { QStringLiteral("url"), postUrl(post.id()) } });
}

std::optional<SharedFile> CommunityShareService::attachmentFor(
    const std::optional<QString>& animationPath, const std::optional<QString>& imagePath)
{
    if (fileExists(animationPath)) {
        const qsizetype dot = animationPath->lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : animationPath->mid(dot + 1);
        return SharedFile { *animationPath,
            extension == QLatin1String("mp4") ? QStringLiteral("video/mp4")
                                              : QStringLiteral("image/gif") };
    }
    if (fileExists(imagePath))
        return SharedFile { *imagePath, QStringLiteral("image/png") };
    return std::nullopt;
}

Task<void> CommunityShareService::sharePost(CommunityPostMetadata post,
    std::optional<QString> animationPath, std::optional<QString> imagePath)
{
    const QString text = shareTextFromMetadata(post);
    Task<void> shown = m_sheet->share(text, text, attachmentFor(animationPath, imagePath));
    co_await shown;
    // Raised whether the user shared or dismissed the sheet.
    Task<void> counted = m_repository->incrementShares(post.id());
    counted.then([](const Task<void>& done) { (void)done.error(); });
}

void setCommunitySharePortFactory(CommunitySharePortFactory factory)
{
    portFactory() = std::move(factory);
}

const state::Provider<std::shared_ptr<CommunitySharePort>> communitySharePortProvider {
    state::Lifetime::kept,
    [](state::Ref& ref) -> std::shared_ptr<CommunitySharePort> {
        if (!portFactory())
            throw StateError(QStringLiteral(
                "communitySharePortFactory has not been registered. Call "
                "registerCommunityServiceFactories() from presentation before reading this "
                "provider."));
        return portFactory()(ref);
    }
};

} // namespace velmora
