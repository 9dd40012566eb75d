/*
 * Puts a community post into the system share sheet, with a text, at most one attached file and a
 * share count raised afterwards. A local animation wins over an image. ShareThumbnail can fetch a
 * post's picture from the backend's public storage into a local file, whose path can then serve as
 * the image; its address check runs before any request is sent. The port itself comes from a
 * process-wide factory, which has to be set before the provider is read.
 */
#include "data/services/community/community_share_service.h"

#include "data/network/transport/resilient_http_client.h"
#include "data/repositories/community/remote_community_repository.h"
#include "data/services/backend/backend_client.h"

#include "core/links/app_link.h"
#include "core/links/app_link_urls.h"
#include "core/platform_errors.h"
#include "core/state/ref.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmora {

namespace {

CommunitySharePortFactory& portFactory()
{
    static CommunitySharePortFactory factory;
    return factory;
}

// None, an empty path, a missing file and a folder all count as no file, so attachmentFor can fall
// through to its next choice.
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
    // Empty when no web address can be made for the id; the share text is then built with an empty
    // address.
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
        // "/tmp/a.mp4" has its last dot at 6, so mid(7) gives "mp4"; a path without a dot gives an
        // empty extension and the GIF type.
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
    // An exception from the sheet leaves the method here, so the counter is raised only after the
    // sheet has completed normally.
    co_await shown;
    // Raised whether the user shared or dismissed the sheet.
    Task<void> counted = m_repository->incrementShares(post.id());
    // The sheet has already closed, so a counting error is read and dropped instead of reaching
    // the caller.
    counted.then([](const Task<void>& done) { (void)done.error(); });
}

namespace ShareThumbnail {

bool isPublicStorageAddress(const QUrl& backendBase, const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    // port(-1) gives -1 when the address names no port, so an explicit ":443" does not match a
    // base without one, although https uses 443 by default. User info is refused even when the
    // host matches.
    if (!url.isValid() || url.scheme() != backendBase.scheme()
        || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        || url.host().compare(backendBase.host(), Qt::CaseInsensitive) != 0
        || url.port(-1) != backendBase.port(-1) || !url.userInfo().isEmpty())
        return false;
    // Dropping the base's trailing slash keeps the prefix from starting with two: "/" becomes
    // empty and "/api/" becomes "/api".
    QString base = backendBase.path();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString prefix = base + QStringLiteral("/storage/v1/object/public/");
    // Decoding first lets the segment test below see "%2e%2e" as ".." and "%2F" as a separator.
    const QString path = url.path(QUrl::FullyDecoded);
    // A path equal to the prefix names no object and is refused too.
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return false;
    for (const QString& segment : path.mid(prefix.size()).split(QLatin1Char('/')))
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

QString pathFor(const QString& folder, const QString& postId)
{
    // Byte by byte over UTF-8: '.' and '~' too, which URL encoding would leave as they are.
    QString safe;
    // "a.b" becomes "a%2Eb", and "é", two UTF-8 bytes, becomes "%C3%A9". No slash survives, so the
    // id cannot add a folder level. "%" itself becomes "%25", which keeps an id containing "%2E"
    // apart from one containing a dot.
    for (const char byte : postId.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-')
            safe += QLatin1Char(char(c));
        else
            safe += QStringLiteral("%%1").arg(uint(c), 2, 16, QLatin1Char('0')).toUpper();
    }
    return QDir(folder).filePath(QStringLiteral("share_thumb_") + safe + QStringLiteral(".png"));
}

// The client is a reference and has to live until the task has completed; the other arguments are
// the coroutine's own copies.
Task<std::optional<QString>> download(
    const BackendClient& client, QString address, QString postId, QString folder)
{
    if (!isPublicStorageAddress(client.baseUrl(), address))
        co_return std::nullopt;
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl(address, QUrl::StrictMode);
    HttpResponse response;
    try {
        Task<HttpResponse> sent = client.http().send(std::move(request));
        response = co_await sent;
    } catch (...) {
        co_return std::nullopt;
    }
    // A body of exactly 5,242,880 bytes still passes; one byte more does not.
    if (response.statusCode != 200 || response.body.size() > kMaxBytes)
        co_return std::nullopt;
    const QString path = pathFor(folder, postId);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed write
    // leaves an earlier thumbnail of the same post as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(response.body) != response.body.size()
        || !file.commit())
        co_return std::nullopt;
    // The owner may read and write and everyone else may read, so a receiving app under another
    // account is not shut out by the file's mode.
    QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    co_return path;
}

} // namespace ShareThumbnail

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
        // The factory gets ref so that it can read other providers while making the port.
        return portFactory()(ref);
    }
};

} // namespace velmora
