#include "presentation/widgets/browser/parts/browser_thumbnails.h"

#include "core/async/scheduler.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace velmora {

namespace {

// Room for the pictures of a few hundred cards.
constexpr int keptKiB = 64 * 1024;
constexpr int keptHeight
    = BrowserThumbnails::keptWidth * ThumbnailService::height / ThumbnailService::width;

QString keyOf(const StoredThumbnail& source)
{
    return source.strategyId + u'\n' + QString::number(BrowserThumbnails::versionOf(source));
}

std::optional<QImage> decode(const QString& path)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > BrowserThumbnails::keptWidth)
        reader.setScaledSize(size.scaled(
            BrowserThumbnails::keptWidth, BrowserThumbnails::keptWidth, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QImage render(const Strategy& strategy)
{
    QImage image(BrowserThumbnails::keptWidth, keptHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(browserThumbnailBackground());
    QPainter painter(&image);
    ThumbnailService::renderStrategyToCanvas(
        painter, QSizeF(BrowserThumbnails::keptWidth, keptHeight), strategy);
    return image;
}

class FileThumbnailService final : public StrategyThumbnailService {
public:
    explicit FileThumbnailService(QString folder)
        : m_service(std::move(folder))
    {
    }
    std::optional<QString> generateStrategyThumbnail(
        int64_t stamp, const Strategy& strategy) override
    {
        return m_service.generateStrategyThumbnail(stamp, strategy);
    }
    std::optional<QString> getStrategyThumbnailPath(const QString& strategyId) const override
    {
        return m_service.getStrategyThumbnailPath(strategyId);
    }
    std::optional<QString> thumbnailPathOf(const QString& strategyId, int64_t stamp) const override
    {
        return m_service.thumbnailPathOf(strategyId, stamp);
    }

private:
    ThumbnailService m_service;
};

Task<std::optional<Strategy>> loadFromLibrary(state::ProviderContainer* container, QString id)
{
    const std::shared_ptr<StorageRepository> repository
        = co_await container->readFuture(roleAwareStorageRepositoryProvider);
    if (!repository || !repository->isInitialized())
        throw storageNotInitializedError();
    co_return co_await repository->strategies().getStrategy(id);
}

std::unique_ptr<BrowserThumbnails>& installed()
{
    static std::unique_ptr<BrowserThumbnails> thumbnails;
    return thumbnails;
}

} // namespace

BrowserThumbnails::BrowserThumbnails(
    std::shared_ptr<StrategyThumbnailService> service, LoadStrategy load)
    : m_service(std::move(service))
    , m_load(std::move(load))
    , m_images(keptKiB)
{
}

BrowserThumbnails::~BrowserThumbnails()
{
    *m_alive = false;
}

int64_t BrowserThumbnails::versionOf(const StoredThumbnail& source)
{
    return std::max<int64_t>(0, source.modifiedAt.millisecondsSinceEpoch());
}

std::optional<QImage> BrowserThumbnails::image(const StoredThumbnail& source, QWidget* requester)
{
    const QString key = keyOf(source);
    if (const QImage* kept = m_images.object(key))
        return *kept;
    if (m_missing.contains(key))
        return std::nullopt;
    auto found = m_waiting.find(key);
    if (found == m_waiting.end()) {
        found = m_waiting.insert(key, Waiting { source, {} });
        m_queue.push_back(key);
        scheduleStep();
    }
    if (requester) {
        auto& requesters = found->requesters;
        if (std::find(requesters.begin(), requesters.end(), requester) == requesters.end())
            requesters.emplace_back(requester);
    }
    return std::nullopt;
}

void BrowserThumbnails::scheduleStep()
{
    if (m_stepScheduled || m_preparing || m_queue.empty())
        return;
    m_stepScheduled = true;
    Scheduler::current().singleShot(Scheduler::Milliseconds(0), [this, alive = m_alive] {
        if (!*alive)
            return;
        m_stepScheduled = false;
        step();
    });
}

void BrowserThumbnails::step()
{
    while (!m_queue.empty()) {
        const QString key = m_queue.front();
        m_queue.pop_front();
        const auto found = m_waiting.constFind(key);
        if (found == m_waiting.constEnd())
            continue;
        // Nobody shows it any more: it is prepared when a card asks again.
        bool wanted = false;
        for (const QPointer<QWidget>& requester : found->requesters)
            wanted = wanted || requester;
        if (!wanted && !found->requesters.empty()) {
            m_waiting.erase(found);
            continue;
        }
        m_preparing = true;
        prepare(key, found->source).then([this, alive = m_alive](const Task<void>& done) {
            (void)done.error();
            if (!*alive)
                return;
            m_preparing = false;
            scheduleStep();
        });
        return;
    }
}

std::optional<QImage> BrowserThumbnails::cachedFile(const StoredThumbnail& source) const
{
    const int64_t version = versionOf(source);
    if (version < 1 || !m_service)
        return std::nullopt;
    const std::optional<QString> path = m_service->getStrategyThumbnailPath(source.strategyId);
    if (!path)
        return std::nullopt;
    const auto parsed = ThumbnailService::parseFileName(QFileInfo(*path).fileName());
    if (!parsed || parsed->second != version)
        return std::nullopt;
    std::optional<QImage> image = decode(*path);
    // An unreadable picture is drawn again from the play.
    if (!image)
        QFile::remove(*path);
    return image;
}

Task<void> BrowserThumbnails::prepare(QString key, StoredThumbnail source)
{
    const std::shared_ptr<bool> alive = m_alive;
    if (std::optional<QImage> image = cachedFile(source)) {
        finish(key, std::move(image), false);
        co_return;
    }
    std::optional<Strategy> strategy;
    bool failed = false;
    try {
        strategy = co_await m_load(source.strategyId);
    } catch (...) {
        failed = true;
    }
    if (!*alive)
        co_return;
    if (failed) {
        m_waiting.remove(key);
        co_return;
    }
    if (!strategy) {
        finish(key, std::nullopt, true);
        co_return;
    }
    std::optional<QImage> image;
    const int64_t version = versionOf(source);
    if (version >= 1 && m_service) {
        if (const std::optional<QString> path
            = m_service->generateStrategyThumbnail(version, *strategy))
            image = decode(*path);
    }
    if (!image)
        image = render(*strategy);
    finish(key, std::move(image), false);
}

void BrowserThumbnails::finish(const QString& key, std::optional<QImage> image, bool missing)
{
    const Waiting waiting = m_waiting.take(key);
    if (missing)
        m_missing.insert(key);
    if (image) {
        const qsizetype cost = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
        m_images.insert(key, new QImage(std::move(*image)), cost);
    }
    if (!m_images.contains(key) && !missing)
        return;
    for (const QPointer<QWidget>& requester : waiting.requesters) {
        if (requester)
            requester->update();
    }
}

std::shared_ptr<StrategyThumbnailService> makeStrategyThumbnailService(QString folder)
{
    return std::make_shared<FileThumbnailService>(std::move(folder));
}

void installBrowserThumbnails(state::ProviderContainer& container)
{
    installed() = std::make_unique<BrowserThumbnails>(container.read(thumbnailServiceProvider),
        [container = &container](QString id) { return loadFromLibrary(container, std::move(id)); });
    setBrowserThumbnailLookup([](const StoredThumbnail& source, QWidget* requester) {
        return installed() ? installed()->image(source, requester) : std::nullopt;
    });
}

void uninstallBrowserThumbnails()
{
    setBrowserThumbnailLookup({});
    installed().reset();
}

BrowserThumbnails* installedBrowserThumbnails()
{
    return installed().get();
}

} // namespace velmora
