#include "presentation/screens/browser/template_gallery.h"

#include "core/analytics/analytics_service.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/browser/strategy_browser_mapping.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_filter.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

QString uriComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The template's picture in the preview: 200 wide, 6 to 7.
class PreviewPicture : public QWidget {
public:
    PreviewPicture(StoredThumbnail source, QWidget* parent)
        : QWidget(parent)
        , m_source(std::move(source))
    {
        setFixedSize(200, 200 * 7 / 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBrowserThumbnail(painter, QRectF(rect()), 12, m_source);
    }

private:
    StoredThumbnail m_source;
};

} // namespace

TemplateGalleryContent::TemplateGalleryContent(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("templateGallery"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(this);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("galleryMessage"));
    column->addWidget(m_message, 1);
    m_callbacks = makeCallbacks();
    m_list = new BrowserListView(
        { .items = {}, .folders = {}, .callbacks = m_callbacks, .selection = {}, .expanded = {} },
        this);
    column->addWidget(m_list, 1);
    m_noTemplates = new QLabel(browserText("templates.noTemplatesYet"));
    m_noTemplates->setAlignment(Qt::AlignCenter);
    m_noTemplates->setContentsMargins(0, 24, 0, 24);
    m_noTemplates->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    m_list->setHeader(m_noTemplates);
    rebuild();
}

TemplateGalleryContent::~TemplateGalleryContent()
{
    *m_alive = false;
}

void TemplateGalleryContent::setFilter(BrowserIdSet activityFilter, QString query)
{
    if (activityFilter == m_activityFilter && query == m_query)
        return;
    m_activityFilter = std::move(activityFilter);
    m_query = std::move(query);
    refresh();
}

bool TemplateGalleryContent::showsNoTemplatesYet() const
{
    return m_contentKind == QStringLiteral("list") && !m_noTemplates->isHidden();
}

std::vector<ItemAction> TemplateGalleryContent::templateActions()
{
    return { { .id = QStringLiteral("use"),
                 .icon = BrowserIcons::addCircle,
                 .label = browserText("templates.useTemplate") },
        { .id = QStringLiteral("edit"),
            .icon = BrowserIcons::edit,
            .label = browserText("templates.editTemplate") } };
}

QString TemplateGalleryContent::useTemplateLocation(
    const QString& templateId, const QString& name, const QString& activityId)
{
    return QStringLiteral("/strategy-editor?templateId=") + templateId + QStringLiteral("&name=")
        + uriComponent(name) + QStringLiteral("&activityId=") + activityId;
}

QString TemplateGalleryContent::editTemplateLocation(const QString& templateId)
{
    return QStringLiteral("/strategy-editor?id=") + templateId + QStringLiteral("&return=")
        + uriComponent(QStringLiteral("/strategy-browser?tab=templates"));
}

void TemplateGalleryContent::rebuild()
{
    clearWatches();
    watch(templatesMetadataCacheProvider);
    watch(templateGroupsCacheProvider);
    refresh();
}

void TemplateGalleryContent::refresh()
{
    m_refresh.run([this] { refreshOnce(); });
}

void TemplateGalleryContent::showMessage(const QString& kind, const QString& text, bool error)
{
    m_contentKind = kind;
    m_message->setText(text);
    m_message->setStyleSheet(
        QStringLiteral("color: %1")
            .arg((error ? currentTheme().scheme.error : browserMutedColor()).name()));
    m_message->show();
    m_list->hide();
}

void TemplateGalleryContent::refreshOnce()
{
    const auto entries = container().read(templatesMetadataCacheProvider);
    const auto groups = container().read(templateGroupsCacheProvider);
    if ((entries.isLoading() && !entries.hasValue())
        || (groups.isLoading() && !groups.hasValue())) {
        showMessage(QStringLiteral("loading"), browserText("general.loading"), false);
        return;
    }
    if (entries.hasError() && !entries.isLoading()) {
        showMessage(QStringLiteral("templatesError"),
            browserText("templates.errorLoadingTemplates",
                { { QStringLiteral("error"), browserErrorText(entries.error()) } }),
            true);
        return;
    }
    if (groups.hasError() && !groups.isLoading()) {
        showMessage(QStringLiteral("groupsError"),
            browserText("templates.errorLoadingGroups",
                { { QStringLiteral("error"), browserErrorText(groups.error()) } }),
            true);
        return;
    }
    const MetadataList all = entries.value().value_or(MetadataList {});
    const std::vector<TemplateGroup> allGroups
        = groups.value().value_or(std::vector<TemplateGroup> {});

    // Filtered as typed: the gallery does not trim the query; groups are never filtered.
    const QString query = m_query.toLower();
    m_listed.clear();
    std::vector<BrowserItem> items;
    for (const StrategyMetadata& entry : all) {
        if (!entry.id().startsWith(QStringLiteral("template_")))
            continue;
        if (!m_activityFilter.isEmpty() && !m_activityFilter.contains(entry.activityId()))
            continue;
        if (!query.isEmpty() && !entry.name().toLower().contains(query))
            continue;
        m_listed.push_back(entry);
        QList<BrowserBadge> badges;
        if (isHalfFieldMode(entry))
            badges.append({ BrowserBadgeSlot::topRight, makeHalfFieldBadge });
        items.push_back(strategyBrowserItem(entry, std::move(badges),
            browserText("templates.objectsAndFrames",
                { { QStringLiteral("objects"), entry.objectCount() },
                    { QStringLiteral("frames"), entry.frameCount() } })));
    }
    std::vector<BrowserFolder> folders;
    for (const TemplateGroup& group : allGroups)
        folders.push_back(browserFolderOf(group));
    BrowserItemList shown = browserReconcileFolders(BrowserItemList(std::move(items)), folders);

    m_noTemplates->setVisible(allGroups.empty() && all.empty());
    m_contentKind = QStringLiteral("list");
    m_message->hide();
    m_list->show();
    m_list->setInput({ .items = std::move(shown),
        .folders = std::move(folders),
        .callbacks = m_callbacks,
        .selection = {},
        .expanded = m_expanded });
}

std::optional<StrategyMetadata> TemplateGalleryContent::listed(const QString& id) const
{
    for (const StrategyMetadata& entry : m_listed) {
        if (entry.id() == id)
            return entry;
    }
    return std::nullopt;
}

BrowserCallbacks TemplateGalleryContent::makeCallbacks()
{
    BrowserCallbacks callbacks;
    callbacks.onOpen = [this](const QString& id) {
        if (const auto entry = listed(id))
            run(previewTemplate(*entry));
    };
    callbacks.onItemAction = [this](const QString& action, const QString& id) {
        const auto entry = listed(id);
        if (!entry)
            return;
        if (action == QStringLiteral("use"))
            run(useTemplate(*entry));
        else if (action == QStringLiteral("edit"))
            editTemplate(*entry);
    };
    callbacks.itemActions = [](const QString&) { return templateActions(); };
    callbacks.onToggleFolder = [this](const QString& id) {
        const auto stored = m_expanded.constFind(id);
        bool open = true;
        if (stored != m_expanded.constEnd()) {
            open = *stored;
        } else {
            const auto groups = container().read(templateGroupsCacheProvider).value();
            for (const TemplateGroup& group : groups.value_or(std::vector<TemplateGroup> {})) {
                if (group.id() == id)
                    open = group.isExpanded();
            }
        }
        m_expanded.insert(id, !open);
        refresh();
    };
    callbacks.folderCountLabel = [](int count) -> std::optional<QString> {
        return browserText("templates.templatesCount", { { QStringLiteral("count"), count } });
    };
    return callbacks;
}

void TemplateGalleryContent::run(Task<void> operation)
{
    m_lastOperation = std::move(operation);
}

Task<void> TemplateGalleryContent::previewTemplate(StrategyMetadata entry)
{
    const StillShown shown = stillShown();
    auto* body = new BrowserDialogFrame(entry.name(), 360);
    body->setObjectName(QStringLiteral("templatePreview"));
    body->column()->addWidget(new PreviewPicture(StoredThumbnail { entry.id(), entry.activityId(),
                                                     entry.modifiedAt().value_or(DateTime {}) },
                                  body),
        0, Qt::AlignHCenter);
    for (const auto& [key, count] : { std::pair { "sharing.objects", entry.objectCount() },
             std::pair { "sharing.frames", entry.frameCount() } }) {
        auto* line
            = new QLabel(browserText(key) + QStringLiteral(": ") + QString::number(count), body);
        body->column()->addWidget(line);
    }
    QObject::connect(body->addButton(browserText("general.close")), &QPushButton::clicked, body,
        [body] { body->finish(); });
    QObject::connect(body->addButton(browserText("templates.useTemplate"), true),
        &QPushButton::clicked, body, [body] { body->finish(QStringLiteral("use")); });
    std::any chosen;
    try {
        chosen = co_await showBrowserDialog(this, QStringLiteral("templatePreview"), body);
    } catch (...) {
        co_return;
    }
    if (!shown || !chosen.has_value())
        co_return;
    co_await useTemplate(std::move(entry));
}

Task<void> TemplateGalleryContent::useTemplate(StrategyMetadata entry)
{
    const StillShown shown = stillShown();
    const QString title = browserText("templates.useTemplate");
    const std::optional<QString> name = co_await StrategyNameDialog::show(
        this, title, browserText("general.create"), QStringLiteral("My ") + entry.name());
    if (!name || !shown)
        co_return;
    track(QStringLiteral("template_used"), nlohmann::ordered_json { { "starter", false } });
    track(QStringLiteral("strategy_created"),
        nlohmann::ordered_json {
            { "activity", entry.activityId().toStdString() }, { "source", "template" } });
    if (m_router)
        m_router->go(useTemplateLocation(entry.id(), *name, entry.activityId()));
}

void TemplateGalleryContent::editTemplate(const StrategyMetadata& entry)
{
    if (m_router)
        m_router->go(editTemplateLocation(entry.id()));
}

} // namespace velmora
