/*
 * Shows the stored templates and their groups as one list, headed by the built-in starter
 * templates, and lets the user preview, use, select, move and delete them. Watched providers lead
 * to `refreshOnce`, which shows a ring, an error text or the list. List gestures come back through
 * `m_callbacks` as ids, are looked up in the current data and start coroutines through `run`.
 * Those coroutines take their entry by value, since a refresh can replace the listed data while
 * they wait, and look at a `StillShown` guard before they navigate or show anything.
 */
#include "presentation/screens/browser/template_gallery.h"

#include "domain/analytics/analytics_events.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include "core/analytics/analytics_service.h"
#include "core/async/unhandled_error.h"
#include "data/providers/content/default_content_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/content/default_entry_text.h"
#include "presentation/dialogs/strategy_name_dialog.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/screens/browser/library_storage.h"
#include "presentation/screens/browser/starter_templates_folder.h"
#include "presentation/screens/browser/strategy_browser_mapping.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_filter.h"
#include "presentation/widgets/browser/browser_list_view.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace velmora {

namespace {

// Escapes everything except letters, digits and "-._~", so a name such as "A & B" becomes
// "A%20%26%20B" and cannot end its query value early. The result is plain ASCII, with other
// characters written as UTF-8 escapes, so the Latin-1 conversion loses nothing.
QString uriComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A template's picture in a preview: 200 wide, 6 to 7, its corners rounded.
QWidget* previewPicture(QWidget* picture, QWidget* parent)
{
    auto* frame = new QWidget(parent);
    frame->setObjectName(QStringLiteral("previewPicture"));
    // Integer arithmetic from left to right gives 1400 / 6 = 233 for the height; grouping it as
    // 200 * (7 / 6) would give 200. The size has to be fixed before the mask below, which is cut
    // from `rect()`.
    frame->setFixedSize(200, 200 * 7 / 6);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the picture a child of the frame, so callers may create it without a
    // parent.
    layout->addWidget(picture);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(frame->rect()), 12, 12);
    // The mask is computed once and does not follow a resize, which is enough because the frame
    // has a fixed size.
    frame->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    return frame;
}

// Adds "Close" and "Use Template" to a preview and shows it: whether the user chose to use the
// template while the view was still there.
Task<bool> askToUseFromPreview(QWidget* view, BrowserDialogFrame* body)
{
    // Taken before the wait, so that it can tell afterwards whether the view went away while the
    // dialog was open.
    const StillShown shown(view);
    QObject::connect(body->addButton(browserText("general.close")), &QPushButton::clicked, body,
        [body] { body->finish(); });
    QObject::connect(body->addButton(browserText("templates.useTemplate"), true),
        &QPushButton::clicked, body, [body] { body->finish(QStringLiteral("use")); });
    std::any chosen;
    try {
        Task<std::any> showing = showBrowserDialog(view, body->objectName(), body);
        chosen = co_await showing;
    } catch (...) {
        // A dialog that ends with an exception counts as "not chosen"; the caller then simply
        // stops.
        co_return false;
    }
    // Only the presence of a value is tested, not its text: "Close" finishes without one and "Use
    // Template" with one. Another button that finishes with a value would therefore count as use
    // too.
    co_return shown&& chosen.has_value();
}

} // namespace

// Builds every widget once; later refreshes only change their visibility and content. The
// selection bar sits on top, and below it the message box, the ring and the list share the
// remaining place, with `refreshOnce` and `showMessage` deciding which of them is visible.
TemplateGalleryContent::TemplateGalleryContent(
    state::ProviderContainer& container, routing::AppRouter* router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("templateGallery"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    buildSelectionBar();
    column->addWidget(m_selectionBar);
    // A message centred in the gallery's place; a failure to read the templates sets a large
    // error icon above it.
    m_messageBox = new QWidget(this);
    auto* centred = new QVBoxLayout(m_messageBox);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    auto* errorIcon = new IconLabel(ShellIcons::error, 64, m_messageBox);
    errorIcon->setObjectName(QStringLiteral("galleryErrorIcon"));
    errorIcon->setColor(currentTheme().scheme.error);
    errorIcon->hide();
    m_errorIcon = errorIcon;
    centred->addWidget(m_errorIcon, 0, Qt::AlignHCenter);
    m_message = new QLabel(m_messageBox);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("galleryMessage"));
    centred->addWidget(m_message);
    centred->addStretch(1);
    column->addWidget(m_messageBox, 1);
    m_spinner = new BusyRing(36, 4, this);
    m_spinner->hide();
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    // Must come before the list is created, as the list receives these callbacks in its first
    // input.
    m_callbacks = makeCallbacks();
    m_list = new BrowserListView(
        { .items = {}, .folders = {}, .callbacks = m_callbacks, .selection = {}, .expanded = {} },
        this);
    column->addWidget(m_list, 1);

    // The list's head: the starter folder, then "No Templates Yet" for an empty library.
    m_header = new QWidget;
    // Both head widgets live in one container because the list takes a single header;
    // `refreshOnce` then updates them in place.
    auto* head = new QVBoxLayout(m_header);
    head->setContentsMargins(0, 0, 0, 0);
    head->setSpacing(0);
    const std::weak_ptr<bool> alive = m_alive;
    m_starter = new StarterTemplatesFolder(this->container(),
        { .onToggle =
                [this, alive] {
                    if (alive.expired())
                        return;
                    // The lambda captures nothing and takes the container as an argument: a
                    // coroutine keeps its parameters in its own frame, while captures would stay
                    // in the temporary lambda, which is gone once the coroutine first suspends.
                    run([](state::ProviderContainer* c) -> Task<void> {
                        co_await c->notifier(templatesFolderExpandedProvider)->toggle();
                    }(&this->container()));
                },
            .onOpen =
                [this, alive](const DefaultEntry& entry) {
                    if (!alive.expired())
                        run(previewStarterTemplate(entry));
                } },
        m_header);
    head->addWidget(m_starter);
    m_noTemplates = new QLabel(browserText("templates.noTemplatesYet"), m_header);
    m_noTemplates->setAlignment(Qt::AlignCenter);
    m_noTemplates->setContentsMargins(0, 24, 0, 24);
    m_noTemplates->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    head->addWidget(m_noTemplates);
    m_list->setHeader(m_header);
    // Has to be last: it leads to the first refresh, which touches the starter folder, the "no
    // templates" label and the list created above.
    rebuild();
}

TemplateGalleryContent::~TemplateGalleryContent()
{
    *m_alive = false;
}

// Creates the bar hidden; `refreshSelectionBar` shows it and sets its count. The buttons call the
// same public methods that other code can call, so both ways behave alike.
void TemplateGalleryContent::buildSelectionBar()
{
    m_selectionBar = new QWidget(this);
    m_selectionBar->setObjectName(QStringLiteral("templateSelectionBar"));
    m_selectionBar->setAttribute(Qt::WA_StyledBackground);
    const AppTheme& theme = currentTheme();
    // The rule is bound to the object name, so the background and rounded corners apply to the bar
    // alone and are not taken over by its buttons and label.
    m_selectionBar->setStyleSheet(QStringLiteral("#templateSelectionBar { background: %1; "
                                                 "border-radius: 12px; }")
                                      .arg(theme.scheme.surfaceContainerHigh.name()));
    auto* row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(4, 4, 4, 4);
    auto* close = browserIconButton(BrowserIcons::close, browserText("general.cancel"), nullptr);
    close->setObjectName(QStringLiteral("templateSelectionClose"));
    QObject::connect(close, &QToolButton::clicked, this, [this] { clearSelection(); });
    row->addWidget(close);
    m_selectionTitle = new QLabel(m_selectionBar);
    m_selectionTitle->setFont(theme.texts.titleMedium.font());
    row->addWidget(m_selectionTitle);
    row->addStretch(1);
    auto* move = browserIconButton(
        ShellIcons::driveFileMove, browserText("templates.moveToGroup"), nullptr);
    move->setObjectName(QStringLiteral("templateSelectionMove"));
    QObject::connect(move, &QToolButton::clicked, this, [this] { moveSelected(); });
    row->addWidget(move);
    auto* trash
        = browserIconButton(BrowserIcons::deleteOutline, browserText("general.delete"), nullptr);
    trash->setObjectName(QStringLiteral("templateSelectionDelete"));
    QObject::connect(trash, &QToolButton::clicked, this, [this] { deleteSelected(); });
    row->addWidget(trash);
    m_selectionBar->hide();
}

// Depends on both `m_selection` and `m_contentKind`, so it has to run after either changes. A
// selection made before a reload is kept while a message or the ring is shown; only its bar is
// hidden until the list returns.
void TemplateGalleryContent::refreshSelectionBar()
{
    m_selectionBar->setVisible(m_selection.isActive() && m_contentKind == QStringLiteral("list"));
    m_selectionTitle->setText(browserText(
        "strategies.selectedCount", { { QStringLiteral("n"), int64_t(m_selection.length()) } }));
}

QString TemplateGalleryContent::selectionTitle() const
{
    // `isHidden` reads the bar's own flag. `isVisible` would also be false while a parent is not
    // on screen, for example on a tab that is not current, and the title would then come out
    // empty.
    return m_selectionBar->isHidden() ? QString() : m_selectionTitle->text();
}

void TemplateGalleryContent::setFilter(BrowserIdSet activityFilter, QString query)
{
    // Setting the same filter again does nothing, so a caller can pass its current state freely
    // without rebuilding the list.
    if (activityFilter == m_activityFilter && query == m_query)
        return;
    m_activityFilter = std::move(activityFilter);
    m_query = std::move(query);
    refresh();
}

bool TemplateGalleryContent::showsNoTemplatesYet() const
{
    // The label may keep its own visible flag while the whole list is hidden behind an error,
    // hence the additional check of the content kind.
    return m_contentKind == QStringLiteral("list") && !m_noTemplates->isHidden();
}

// The ids are the link to `onItemAction` in `makeCallbacks`: "select" is handled there directly
// and the others are passed on to `handleTemplateAction`. An id changed here has to change there
// as well.
std::vector<ItemAction> TemplateGalleryContent::templateActions()
{
    return {
        { .id = QStringLiteral("select"),
            .icon = BrowserIcons::checklist,
            .label = browserText("general.select") },
        { .id = QStringLiteral("use"),
            .icon = BrowserIcons::addCircle,
            .label = browserText("templates.useTemplate") },
        { .id = QStringLiteral("edit"),
            .icon = BrowserIcons::edit,
            .label = browserText("templates.editTemplate") },
        { .id = QStringLiteral("rename"),
            .icon = BrowserIcons::editNote,
            .label = browserText("general.rename") },
        { .id = QStringLiteral("duplicate"),
            .icon = BrowserIcons::copy,
            .label = browserText("general.duplicate") },
        { .id = QStringLiteral("move"),
            .icon = ShellIcons::driveFileMove,
            .label = browserText("templates.moveToGroup") },
        { .id = QStringLiteral("delete"),
            .icon = BrowserIcons::deleteOutline,
            .label = browserText("general.delete"),
            .destructive = true },
    };
}

// The ids are passed unchanged to `handleGroupAction` by `onFolderAction`, so the two have to
// agree.
std::vector<ItemAction> TemplateGalleryContent::groupActions()
{
    return {
        { .id = QStringLiteral("addSubgroup"),
            .icon = BrowserIcons::createNewFolder,
            .label = browserText("templates.addSubgroup") },
        { .id = QStringLiteral("edit"),
            .icon = BrowserIcons::edit,
            .label = browserText("templates.editGroup") },
        { .id = QStringLiteral("delete"),
            .icon = BrowserIcons::deleteOutline,
            .label = browserText("templates.deleteGroup"),
            .destructive = true },
    };
}

// Only the name is escaped, being free text; the two ids are inserted as they are and must not
// contain characters with a meaning in a query, such as "&" or "#". The name "My Press" ends up as
// "&name=My%20Press".
QString TemplateGalleryContent::useTemplateLocation(
    const QString& templateId, const QString& name, const QString& activityId)
{
    return QStringLiteral("/strategy-editor?templateId=") + templateId + QStringLiteral("&name=")
        + uriComponent(name) + QStringLiteral("&activityId=") + activityId;
}

QString TemplateGalleryContent::editTemplateLocation(const QString& templateId)
{
    // The return location has a query of its own, so it is escaped as a whole into
    // "%2Fstrategy-browser%3Ftab%3Dtemplates" and stays a single value of the outer query.
    return QStringLiteral("/strategy-editor?id=") + templateId + QStringLiteral("&return=")
        + uriComponent(QStringLiteral("/strategy-browser?tab=templates"));
}

// Drops the old watches before setting them again, so that they do not pile up. The five providers
// are the ones `refreshOnce` reads; a source added there needs a watch here, or its changes will
// not reach the gallery.
void TemplateGalleryContent::rebuild()
{
    clearWatches();
    watch(templatesMetadataCacheProvider);
    watch(templateGroupsCacheProvider);
    watch(roleAwareStorageRepositoryProvider);
    watch(allDefaultTemplatesProvider);
    watch(templatesFolderExpandedProvider);
    refresh();
}

// The common way to redraw: `rebuild`, a new filter, a new selection and an opened or closed group
// all come through here instead of calling `refreshOnce` themselves.
void TemplateGalleryContent::refresh()
{
    m_refresh.run([this] { refreshOnce(); });
}

void TemplateGalleryContent::showMessage(const QString& kind, const QString& text, bool error)
{
    // Set first because `refreshSelectionBar`, called at the end, reads it to hide the bar.
    m_contentKind = kind;
    // While a source loads the ring stands alone, in place of any text.
    const bool loading = kind == QStringLiteral("loading");
    m_spinner->setVisible(loading);
    m_message->setText(text);
    m_message->setStyleSheet(
        QStringLiteral("color: %1")
            .arg((error ? currentTheme().scheme.error : browserMutedColor()).name()));
    m_message->setVisible(!loading);
    m_messageBox->setVisible(!loading);
    // The large icon belongs to a failure of the templates only; a failure of the groups or the
    // storage shows just its text in the error colour.
    m_errorIcon->setVisible(kind == QStringLiteral("templatesError"));
    m_list->hide();
    refreshSelectionBar();
}

// Checks templates, groups and repository in turn and leaves with a message at the first that is
// not ready, then filters the templates and hands the list a complete new input. A source that
// reloads while it still has a value is not "waiting", so the list stays on screen instead of
// giving way to the ring.
void TemplateGalleryContent::refreshOnce()
{
    const auto entries = container().read(templatesMetadataCacheProvider);
    const auto groups = container().read(templateGroupsCacheProvider);
    const auto repository = container().read(roleAwareStorageRepositoryProvider);
    // Resolved in this order: the first source still loading or failed speaks for all.
    const auto waiting
        = [](const auto& source) { return source.isLoading() && !source.hasValue(); };
    // An error counts only when no new load is running: a retry without an old value shows the
    // ring, not the earlier error.
    const auto failed = [](const auto& source) { return source.hasError() && !source.isLoading(); };
    if (waiting(entries)) {
        showMessage(QStringLiteral("loading"), browserText("general.loading"), false);
        return;
    }
    if (failed(entries)) {
        showMessage(QStringLiteral("templatesError"),
            browserText("templates.errorLoadingTemplates",
                { { QStringLiteral("error"), browserErrorText(entries.error()) } }),
            true);
        return;
    }
    if (waiting(groups)) {
        showMessage(QStringLiteral("loading"), browserText("general.loading"), false);
        return;
    }
    if (failed(groups)) {
        showMessage(QStringLiteral("groupsError"),
            browserText("templates.errorLoadingGroups",
                { { QStringLiteral("error"), browserErrorText(groups.error()) } }),
            true);
        return;
    }
    // The repository's value is not used for drawing. It is checked here so that the list and its
    // actions appear only once the storage has been opened.
    if (waiting(repository)) {
        showMessage(QStringLiteral("loading"), browserText("general.loading"), false);
        return;
    }
    if (failed(repository)) {
        showMessage(QStringLiteral("storageError"),
            browserText("general.error") + QStringLiteral(": ")
                + browserErrorText(repository.error()),
            true);
        return;
    }
    const MetadataList all = entries.value().value_or(MetadataList {});
    const std::vector<TemplateGroup> allGroups
        = groups.value().value_or(std::vector<TemplateGroup> {});

    // Filtered as typed: the gallery does not trim the query; groups are never filtered.
    const QString query = m_query.toLower();
    // `m_listed` is refilled with exactly the templates that pass the filters below; `listed`
    // searches it to turn the ids coming from the list back into entries.
    m_listed.clear();
    std::vector<BrowserItem> items;
    for (const StrategyMetadata& entry : all) {
        // The templates are recognised by their id prefix; an entry without it is neither listed
        // nor reachable through the callbacks.
        if (!entry.id().startsWith(QStringLiteral("template_")))
            continue;
        // An empty set of sports means no restriction, not "show nothing".
        if (!m_activityFilter.isEmpty() && !m_activityFilter.contains(entry.activityId()))
            continue;
        // Compares in lower case on both sides and matches anywhere in the name. The query "Press
        // " keeps its trailing space, so it finds "High Press Left" but not "High Press".
        if (!query.isEmpty() && !entry.name().toLower().contains(query))
            continue;
        m_listed.push_back(entry);
        QList<BrowserBadge> badges;
        if (isHalfFieldMode(entry))
            badges.append({ BrowserBadgeSlot::topRight, makeHalfFieldBadge });
        items.push_back(strategyBrowserItem(entry, std::move(badges),
            browserText("templates.objectsAndFrames",
                { { QStringLiteral("objects"),
                      browserText("strategies.objectsCount",
                          { { QStringLiteral("count"), entry.objectCount() } }) },
                    { QStringLiteral("frames"),
                        browserText("strategies.framesCount",
                            { { QStringLiteral("count"), entry.frameCount() } }) } })));
    }
    std::vector<BrowserFolder> folders;
    for (const TemplateGroup& group : allGroups)
        folders.push_back(browserFolderOf(group));
    // `folders` is still read here and is moved into the list's input only further down; the order
    // must stay this way.
    BrowserItemList shown = browserReconcileFolders(BrowserItemList(std::move(items)), folders);

    // The starter folder: the built-in templates of the filtered sports, none while they load.
    std::vector<DefaultEntry> starters;
    // `value_or` returns a vector of its own, which the loop keeps alive until it ends; the
    // temporaries earlier in the chain need not outlive the expression.
    for (const DefaultEntry& entry : container()
                                         .read(allDefaultTemplatesProvider)
                                         .value()
                                         .value_or(std::vector<DefaultEntry> {})) {
        // The starters follow the sport filter only; the search text does not narrow them.
        if (m_activityFilter.isEmpty() || m_activityFilter.contains(entry.activityId))
            starters.push_back(entry);
    }
    // Until the stored state of the folder is available it counts as closed.
    const auto expanded = container().read(templatesFolderExpandedProvider).value();
    m_starter->setState(std::move(starters), expanded.value_or(false));
    // Looks at the unfiltered data, so a search or sport filter that hides every template does not
    // claim that the library is empty. A single group is enough to keep the label away.
    m_noTemplates->setVisible(allGroups.empty() && all.empty());
    // The head was changed in place, and its height can differ with the starters and the label, so
    // the list is told.
    m_list->headerChanged();

    m_contentKind = QStringLiteral("list");
    m_messageBox->hide();
    m_spinner->hide();
    m_list->show();
    // Selection and expansion are passed along anew with each refresh; the gallery's members are
    // what counts, and changing them without a refresh would not reach the list.
    m_list->setInput({ .items = std::move(shown),
        .folders = std::move(folders),
        .callbacks = m_callbacks,
        .selection = m_selection,
        .expanded = m_expanded });
    refreshSelectionBar();
}

// Returns a copy, so an operation can keep its entry across waits while a refresh clears
// `m_listed`. A template that has been deleted or filtered out since the gesture gives none, and
// the callbacks then do nothing.
std::optional<StrategyMetadata> TemplateGalleryContent::listed(const QString& id) const
{
    for (const StrategyMetadata& entry : m_listed) {
        if (entry.id() == id)
            return entry;
    }
    return std::nullopt;
}

// Reads the provider at the time of the call and gives an empty list while no groups are loaded.
std::vector<TemplateGroup> TemplateGalleryContent::currentGroups() const
{
    return container()
        .read(templateGroupsCacheProvider)
        .value()
        .value_or(std::vector<TemplateGroup> {});
}

std::optional<TemplateGroup> TemplateGalleryContent::groupOf(const QString& id) const
{
    for (const TemplateGroup& group : currentGroups()) {
        if (group.id() == id)
            return group;
    }
    return std::nullopt;
}

// An unchanged selection ends here, which saves a refresh; every other change redraws the list and
// the selection bar together.
void TemplateGalleryContent::setSelection(BrowserSelection selection)
{
    if (selection == m_selection)
        return;
    m_selection = std::move(selection);
    refresh();
}

void TemplateGalleryContent::clearSelection()
{
    setSelection(BrowserSelection());
}

void TemplateGalleryContent::createNewGroup()
{
    run(createGroup(std::nullopt));
}

void TemplateGalleryContent::moveSelected()
{
    run(moveSelectedTemplates());
}

void TemplateGalleryContent::deleteSelected()
{
    run(deleteSelectedTemplates());
}

// The list holds copies of these callbacks, so each lambda that uses `this` first looks at a weak
// pointer to `m_alive`. It expires when the gallery's members are destroyed, and the callback then
// returns without touching the gallery.
BrowserCallbacks TemplateGalleryContent::makeCallbacks()
{
    const std::weak_ptr<bool> alive = m_alive;
    BrowserCallbacks callbacks;
    callbacks.onOpen = [this, alive](const QString& id) {
        if (alive.expired())
            return;
        if (const auto entry = listed(id))
            run(previewTemplate(*entry));
    };
    callbacks.onItemAction = [this, alive](const QString& action, const QString& id) {
        if (alive.expired())
            return;
        const auto entry = listed(id);
        if (!entry)
            return;
        // "select" only toggles the id in the selection and needs no coroutine; everything else
        // may wait for dialogs or storage and goes through `run`.
        if (action == QStringLiteral("select"))
            setSelection(m_selection.toggle(id));
        else
            run(handleTemplateAction(action, *entry));
    };
    callbacks.itemActions = [](const QString&) { return templateActions(); };
    callbacks.onToggleFolder = [this, alive](const QString& id) {
        if (alive.expired())
            return;
        // What the user toggled here wins over the group's own `isExpanded`, and a group known to
        // neither counts as open. A group with `isExpanded` true and no entry in `m_expanded` is
        // stored as false by the first click and as true by the second. The override lives in this
        // widget; the group itself is not written.
        bool open = true;
        if (const auto stored = m_expanded.constFind(id); stored != m_expanded.constEnd())
            open = *stored;
        else if (const auto group = groupOf(id))
            open = group->isExpanded();
        m_expanded.insert(id, !open);
        refresh();
    };
    callbacks.onFolderAction = [this, alive](const QString& action, const QString& id) {
        if (alive.expired())
            return;
        if (const auto group = groupOf(id))
            run(handleGroupAction(action, *group));
    };
    callbacks.folderActions = [](const QString&) { return groupActions(); };
    callbacks.onDropOnFolder = [this, alive](const BrowserIdSet& ids, const MoveTarget& group) {
        if (!alive.expired())
            run(moveTemplates(ids, group));
    };
    callbacks.onDropOnItem = [this, alive](const QString& target, const BrowserIdSet& ids) {
        if (alive.expired())
            return;
        // Only the target is looked up here; the dragged ids are passed on as they came.
        if (const auto entry = listed(target))
            run(handleTemplateDropOnTemplate(*entry, ids));
    };
    callbacks.onDragStarted = [this, alive](const QString&, QWidget* dragged) {
        if (!alive.expired())
            m_autoScroll.startDragAutoScroll(dragged);
    };
    callbacks.onDragEnded = [this, alive] {
        if (!alive.expired())
            m_autoScroll.stopDragAutoScroll();
    };
    callbacks.folderCountLabel = [](int count) -> std::optional<QString> {
        return browserText("templates.templatesCount", { { QStringLiteral("count"), count } });
    };
    return callbacks;
}

// Starts an operation from code that cannot wait for it, such as a button or a list callback.
void TemplateGalleryContent::run(Task<void> operation)
{
    // What an operation does not catch itself goes to the application's error handler.
    runToGlobalHandler(operation);
    // Moved only after the handler above has been attached, since `operation` is empty from here
    // on. Just the latest operation is kept; the next call replaces it.
    m_lastOperation = std::move(operation);
}

Task<TemplateGalleryContent::Storage> TemplateGalleryContent::storage()
{
    return openLibraryStorage(container());
}

// Both caches are dropped together because `refreshOnce` combines them into one list; renewing
// only one could pair new templates with old groups.
void TemplateGalleryContent::invalidateTemplates()
{
    container().invalidate(templatesMetadataCacheProvider);
    container().invalidate(templateGroupsCacheProvider);
}

// ---- previews and use

Task<void> TemplateGalleryContent::previewTemplate(StrategyMetadata entry)
{
    auto* body = new BrowserDialogFrame(entry.name(), 360);
    body->setObjectName(QStringLiteral("templatePreview"));
    auto* picture = new StrategyThumbnailWidget(container(),
        { .strategyId = entry.id(),
            .activityId = entry.activityId(),
            .modifiedAt = entry.modifiedAt() },
        nullptr);
    body->column()->addWidget(previewPicture(picture, body), 0, Qt::AlignHCenter);
    // The first part of each pair is a text key, the second its number, which gives one line per
    // count in the form "label: 12".
    for (const auto& [key, count] : { std::pair { "sharing.objects", entry.objectCount() },
             std::pair { "sharing.frames", entry.frameCount() } }) {
        auto* line
            = new QLabel(browserText(key) + QStringLiteral(": ") + QString::number(count), body);
        body->column()->addWidget(line);
    }
    // The answer is true only if the gallery is still shown, so going on with `this` after the
    // wait depends on it.
    Task<bool> use = askToUseFromPreview(this, body);
    if (!co_await use)
        co_return;
    Task<void> starting = useTemplate(std::move(entry));
    co_await starting;
}

// Creates no play itself: once a name is confirmed, the editor receives the template's id, the
// name and the sport through its location. A template called "High Press" passes "My High Press"
// to the name dialog.
Task<void> TemplateGalleryContent::useTemplate(StrategyMetadata entry)
{
    const StillShown shown = stillShown();
    const QString title = browserText("templates.useTemplate");
    const std::optional<QString> name = co_await StrategyNameDialog::show(
        this, title, browserText("general.create"), QStringLiteral("My ") + entry.name());
    // Cancelling and a gallery that went away during the dialog both end here, before any event is
    // tracked.
    if (!name || !shown)
        co_return;
    // The flag is false for the user's own templates and true for the starter templates in
    // `useStarterTemplate`.
    track(analytics::TemplateUsed(false));
    track(analytics::StrategyCreated(entry.activityId(), analytics::StrategySource::templateCopy));
    if (m_router)
        m_router->go(useTemplateLocation(entry.id(), *name, entry.activityId()));
}

void TemplateGalleryContent::editTemplate(const StrategyMetadata& entry)
{
    if (m_router)
        m_router->go(editTemplateLocation(entry.id()));
}

Task<void> TemplateGalleryContent::previewStarterTemplate(DefaultEntry entry)
{
    auto* body = new BrowserDialogFrame(DefaultEntryText::displayName(entry), 360);
    body->setObjectName(QStringLiteral("starterTemplatePreview"));
    auto* picture = new DefaultEntryThumbnail(container(), entry.id, entry.activityId, nullptr);
    body->column()->addWidget(previewPicture(picture, body), 0, Qt::AlignHCenter);
    // The description is optional; without one the preview shows the picture alone.
    if (const std::optional<QString> text = DefaultEntryText::description(entry)) {
        auto* description = new QLabel(*text, body);
        description->setWordWrap(true);
        body->column()->addWidget(description);
    }
    Task<bool> use = askToUseFromPreview(this, body);
    if (!co_await use)
        co_return;
    Task<void> starting = useStarterTemplate(std::move(entry));
    co_await starting;
}

// Unlike `useTemplate`, this stores a new play first and then opens the editor on its id, because
// a built-in template comes from the content service and not from the user's storage.
Task<void> TemplateGalleryContent::useStarterTemplate(DefaultEntry entry)
{
    const StillShown shown = stillShown();
    // The container and the snack bar are fetched before the first wait, while the gallery
    // certainly exists, so the steps after a wait need not ask the widget for them.
    state::ProviderContainer& c = container();
    AppSnack snack = AppSnack::of(this);
    // Outside the `try` on purpose of scope: a failure to open the storage is not shown as a snack
    // here but leaves the coroutine and reaches the handler attached by `run`.
    const Storage repository = co_await c.readFuture(roleAwareStorageRepositoryProvider);
    if (!shown)
        co_return;
    const std::optional<QString> name = co_await StrategyNameDialog::show(this,
        browserText("templates.useTemplate"), browserText("general.create"),
        QStringLiteral("My ") + DefaultEntryText::displayName(entry));
    if (!name || !shown)
        co_return;
    try {
        const auto service = c.read(defaultContentServiceProvider);
        const Strategy built = co_await service->loadAsStrategy(entry, std::nullopt);
        const Strategy play = built.copyWith({ .name = *name });
        // Thrown inside the `try`, so a missing or unopened storage is reported by the same snack
        // as a failed load or write.
        if (!repository || !repository->isInitialized())
            throw storageNotInitializedError();
        // Has to finish before the editor is opened below, which gets only the play's id. From the
        // confirmed name on, the play is stored even if the gallery is closed meanwhile; only the
        // navigation and the error message depend on `shown`.
        co_await repository->strategies().createStrategy(play);
        track(analytics::TemplateUsed(true));
        track(
            analytics::StrategyCreated(entry.activityId, analytics::StrategySource::templateCopy));
        // The copy is an ordinary play, so the cache of plays is renewed and the template caches
        // stay as they are.
        c.invalidate(strategiesMetadataCacheProvider);
        if (shown && m_router)
            m_router->push(QStringLiteral("/strategy-editor?id=") + play.id());
    } catch (...) {
        if (shown)
            snack.showSolid(AppSnackKind::error,
                browserText("general.error") + QStringLiteral(": ")
                    + browserErrorText(std::current_exception()));
    }
}

} // namespace velmora
