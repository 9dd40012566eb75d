/*
 * Shows the entries of one sport under a filter bar and swaps the area below between a grid, a
 * loading ring, a retry button and two empty states. rebuild() reads the providers, picks the
 * state and hands a new widget to showContent(), which replaces the old one or discards the new
 * one when the state is the same. The filters and the sport live in providers, so the bar, the tab
 * and a link change them there and the watches bring the change back to rebuild(). Callbacks that
 * can run late test m_alive or stillShown() before they touch the tab.
 */
#include "presentation/screens/library/library_tab.h"

#include "core/async/scheduler.h"
#include "data/providers/content/default_content_providers.h"
#include "presentation/providers/library/library_providers.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/screens/library/library_entry_sheet.h"
#include "presentation/screens/library/library_filter_bar.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/defaults/default_entry_grid.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/async_value_view.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

LibraryTab::LibraryTab(state::ProviderContainer& container, routing::AppRouter* router,
    std::optional<QString> activity, std::optional<QString> entry, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_activity(std::move(activity))
    , m_entry(std::move(entry))
{
    setObjectName(QStringLiteral("libraryTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new LibraryFilterBar(container, container.read(libraryActivityProvider), this);
    column->addWidget(m_bar);
    m_host = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(m_host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_host, 1);

    // The callback can run after the tab is gone, so it holds a weak pointer and stops when that
    // has expired. The activity is set before the entry is opened, because openFromLink() compares
    // the entry's sport with the one then current and may change it again.
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (alive.expired())
            return;
        if (m_activity)
            this->container().notifier(libraryActivityProvider)->set(*m_activity);
        if (m_entry)
            m_intake = openFromLink(*m_entry);
    });
    // Runs last because rebuild() uses m_bar and m_host, which must exist by then.
    rebuildNow();
}

void LibraryTab::rebuild()
{
    const QString sport = container().read(libraryActivityProvider);
    if (!m_watching || sport != m_watchedSport) {
        // Watches change only with the sport: closing the only watch of a holder that is
        // disposed when unwatched would build it afresh on every rebuild.
        const auto keep = container().listen(libraryQueryProvider, [](const auto&, const auto&) {});
        // The listener in keep stays open until the end of this block, when the new watch on the
        // query is already in place, so the query has a listener throughout the swap.
        clearWatches();
        watch(libraryActivityProvider);
        watch(libraryQueryProvider);
        watch(libraryEntriesProvider(sport));
        // What the filter bar shows.
        watch(librarySportsProvider);
        watch(libraryCatalogueProvider(sport));
        watch(libraryFacetsProvider(sport));
        m_watching = true;
        m_watchedSport = sport;
    }
    m_bar->setActivity(sport);
    m_bar->refresh();
    const LibraryFilter filter = container().read(libraryQueryProvider);
    const auto entries = container().read(libraryEntriesProvider(sport));
    const std::weak_ptr<bool> alive = m_alive;
    // A value wins over loading and error: a reload that still carries its earlier entries leaves
    // them on screen.
    if (!entries.hasValue()) {
        // An error counts once no load is running, so pressing retry can bring back the ring while
        // the new read is under way.
        if (entries.hasError() && !entries.isLoading()) {
            auto* retry = new QPushButton(browserText("library.ui.retry"));
            retry->setObjectName(QStringLiteral("retry"));
            retry->setProperty("buttonKind", QStringLiteral("text"));
            retry->setIcon(glyphIcon(ShellIcons::refresh, currentTheme().accentText(), 18));
            QObject::connect(retry, &QPushButton::clicked, this, [this, alive, sport] {
                if (alive.expired())
                    return;
                // From the reads that failed: the catalogue and the sport counts keep the
                // failure of the entries they wait on until those are read again.
                container().invalidate(defaultStrategiesProvider(sport));
                container().invalidate(allDefaultStrategiesProvider);
                container().invalidate(libraryCatalogueProvider(sport));
            });
            auto* box = new QWidget;
            auto* layout = new QVBoxLayout(box);
            layout->addWidget(retry, 0, Qt::AlignCenter);
            showContent(QStringLiteral("retry"), sport, box);
            return;
        }
        auto* loading = new QWidget;
        auto* centre = new QVBoxLayout(loading);
        centre->addWidget(new BusyRing(36, 4, loading), 0, Qt::AlignCenter);
        showContent(QStringLiteral("loading"), sport, loading);
        return;
    }
    const std::vector<DefaultEntry>& shown = *entries.value();
    if (!shown.empty()) {
        // The key joins the sport and the ids in display order: sport "s" with entries "a" and "b"
        // gives "s|a|b". An equal key returns early and keeps the grid as it stands; another
        // order, a missing entry or another sport builds a new one.
        QString key = sport;
        for (const DefaultEntry& entry : shown)
            key += u'|' + entry.id;
        if (m_contentKind == QStringLiteral("grid") && m_contentKey == key)
            return;
        auto* grid
            = new DefaultEntryGrid(container(), shown, [this, alive](const DefaultEntry& entry) {
                  if (!alive.expired())
                      openEntry(entry);
              });
        showContent(QStringLiteral("grid"), key, grid);
        // Set after showContent(), which resets m_grid to null for whatever it puts up.
        m_grid = grid;
        return;
    }
    if (!filter.isEmpty()) {
        auto* clear = new QPushButton(browserText("library.ui.clearFilters"));
        clear->setObjectName(QStringLiteral("clearFilters"));
        QObject::connect(clear, &QPushButton::clicked, this, [this, alive] {
            if (!alive.expired())
                container().notifier(libraryQueryProvider)->clear();
        });
        showContent(QStringLiteral("noMatch"), sport,
            new EmptyState({ .icon = BrowserIcons::searchOff,
                .title = browserText("library.ui.noMatch"),
                .message = browserText("library.ui.noMatchHint"),
                .action = clear }));
        return;
    }
    showContent(QStringLiteral("noContent"), sport,
        new EmptyState(
            { .icon = ShellIcons::menuBook, .title = browserText("library.ui.noContent") }));
}

void LibraryTab::showContent(const QString& kind, const QString& key, QWidget* content)
{
    // Takes ownership of content in both outcomes: it is deleted here or becomes a child of
    // m_host. The grid is exempt because rebuild() stores its pointer right after this call, and a
    // deleted grid would leave that pointer dangling.
    if (m_content && kind == m_contentKind && key == m_contentKey
        && kind != QStringLiteral("grid")) {
        delete content;
        return;
    }
    if (m_content) {
        // The change may come from a click on a button inside the old content, so that widget is
        // hidden at once and destroyed later from the event loop, not while its signal is still
        // being delivered.
        m_content->hide();
        m_content->deleteLater();
    }
    m_grid = nullptr;
    m_contentKind = kind;
    m_contentKey = key;
    m_content = content;
    content->setParent(m_host);
    m_host->layout()->addWidget(content);
    content->show();
}

void LibraryTab::openEntry(const DefaultEntry& entry)
{
    LibraryEntrySheet::show(this, container(), m_router, entry).then([](const Task<void>& done) {
        (void)done.error();
    });
}

Task<void> LibraryTab::openFromLink(QString entryId)
{
    // Taken before the first suspension and tested after it, since the tab may have gone away
    // while the entries were loading.
    const StillShown shown = stillShown();
    std::vector<DefaultEntry> all;
    try {
        all = co_await readSettled(container(), allDefaultStrategiesProvider);
    } catch (...) {
        co_return;
    }
    if (!shown)
        co_return;
    std::optional<DefaultEntry> found;
    for (const DefaultEntry& entry : all) {
        // The loop runs to the end, so with duplicate ids the last entry is taken. An id that is
        // not in the list ends the intake with no sheet.
        if (entry.id == entryId)
            found = entry;
    }
    if (!found)
        co_return;
    // The sport is switched first so that the tab behind the sheet shows the entry's own sport; an
    // equal sport is left alone.
    if (found->activityId != container().read(libraryActivityProvider))
        container().notifier(libraryActivityProvider)->set(found->activityId);
    co_await LibraryEntrySheet::show(this, container(), m_router, *found);
}

} // namespace velmora
