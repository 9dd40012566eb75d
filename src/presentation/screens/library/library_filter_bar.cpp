/*
 * Draws the library's filter controls from the shared holders and writes the user's choices back
 * to them. A pick in the sport picker, kind pill or facet row goes to a notifier; the controls
 * change when `refresh` or `setActivity` runs `rebuild`, which reads the holders again. The sport
 * picker and the facet row each keep a key of what they last drew and stay untouched while it is
 * equal. The search text takes its own path: typing goes to the query holder, and `followQuery`
 * brings changes made elsewhere back into the field.
 */
#include "presentation/screens/library/library_filter_bar.h"

#include "core/text.h"
#include "data/services/content/default_entry_text.h"
#include "presentation/providers/library/library_providers.h"
#include "presentation/screens/library/sheet_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/browser_action_bar.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/common/filter_pill/activity_dropdown.h"
#include "presentation/widgets/common/filter_pill/filter_pill.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

constexpr char32_t apps = 0xE5C3;
// A chip is 32 high and the row has margins of 4 above and below: 4 + 32 + 4 = 40. Change these
// together, or chips get clipped.
constexpr int facetRowHeight = 40;

// Deletion is deferred because a rebuild can be set off from a child's own signal, and deleting
// the sender at once would crash. Hiding comes first, so the old child is not seen beside its
// replacement until the event loop deletes it.
void clearChildren(QWidget* host)
{
    for (QWidget* child : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

QPushButton* chipButton(const QString& label, bool selected, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* chip = new QPushButton(label, parent);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFixedHeight(32);
    // The tint carries its opacity in the alpha channel, hence the HexArgb name below; the default
    // name of a QColor drops alpha and would give a solid fill.
    QColor tint = browserAccentColor();
    tint.setAlphaF(0.18);
    chip->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px;"
                                       " padding: 0 12px; color: %2; background: transparent; }"
                                       " QPushButton:checked { background: %3; border-color: %4; }")
                            .arg(theme.scheme.outlineVariant.name(), theme.scheme.onSurface.name(),
                                tint.name(QColor::HexArgb), browserAccentColor().name()));
    // A selected chip shows its check mark.
    if (selected) {
        chip->setIcon(iconOfGlyph(BrowserIcons::check, browserAccentColor(), 18));
        chip->setIconSize(QSize(18, 18));
    }
    return chip;
}

} // namespace

LibraryFilterBar::LibraryFilterBar(
    state::ProviderContainer& container, QString activity, QWidget* parent)
    : HolderWidget(container, parent)
    , m_activity(std::move(activity))
{
    setObjectName(QStringLiteral("libraryFilterBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The two hosts stay in the action bar for good, while the picker and the pill inside them are
    // replaced. This lets a rebuild swap a control without touching the action bar.
    m_sportHost = new QWidget;
    new QHBoxLayout(m_sportHost);
    m_sportHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_kindHost = new QWidget;
    new QHBoxLayout(m_kindHost);
    m_kindHost->layout()->setContentsMargins(0, 0, 0, 0);
    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("situationCount"));
    m_count->setContentsMargins(0, 0, 12, 0);
    m_count->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    // Callbacks hold a weak pointer to `m_alive`, which dies with this object's members. One that
    // runs later finds it expired and does not touch `this`.
    const std::weak_ptr<bool> alive = m_alive;
    BrowserActionBar::Config config { .searchHint = browserText("library.ui.searchHint"),
        .searchOpen = false,
        .onToggleSearch =
            [this, alive] {
                if (!alive.expired())
                    toggleSearch();
            },
        .onSearchChanged =
            [this, alive](const QString& text) {
                if (!alive.expired())
                    this->container().notifier(libraryQueryProvider)->setSearch(text);
            },
        .chips = { m_sportHost, m_kindHost },
        .actions = { m_count },
        .searchDebounce = Scheduler::Milliseconds { 250 } };
    m_bar = new BrowserActionBar(std::move(config), this);
    column->addWidget(m_bar);

    m_facetArea = new QScrollArea;
    m_facetArea->setFrameShape(QFrame::NoFrame);
    m_facetArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_facetArea->setWidgetResizable(true);
    m_facetArea->viewport()->setAutoFillBackground(false);
    m_facetRow = new QWidget;
    m_facetRow->setObjectName(QStringLiteral("facetRow"));
    auto* row = new QHBoxLayout(m_facetRow);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(8);
    m_facetArea->setWidget(m_facetRow);
    auto* fade = new EdgeFadeScrollHint(m_facetArea,
        { .color = currentTheme().scheme.surface, .axis = Qt::Horizontal, .depth = 24 }, this);
    fade->setFixedHeight(facetRowHeight);
    fade->setObjectName(QStringLiteral("facetRowHint"));
    column->addWidget(fade);

    // The first call may have no previous filter; an empty one stands in, so a search already set
    // counts as a change.
    listen(libraryQueryProvider,
        [this, alive](const std::optional<LibraryFilter>& previous, const LibraryFilter& next) {
            if (!alive.expired())
                followQuery(previous.value_or(LibraryFilter {}), next);
        });
    // Must come last: `rebuild` writes into the hosts, the count label and the facet row made
    // above.
    rebuildNow();
}

void LibraryFilterBar::setActivity(const QString& activity)
{
    if (activity == m_activity)
        return;
    m_activity = activity;
    // The keys built later hold at least one element, so an empty key never matches and both the
    // picker and the facet row are drawn anew for the new sport.
    m_sportKey.clear();
    m_facetKey.clear();
    m_shownKind.reset();
    rebuildNow();
}

void LibraryFilterBar::refresh()
{
    rebuildNow();
}

void LibraryFilterBar::rebuild()
{
    const LibraryFilter filter = container().read(libraryQueryProvider);
    const auto sports = container().read(librarySportsProvider);
    const auto entries = container().read(libraryEntriesProvider(m_activity));
    // Until the sports have loaded the list is empty: the total is then 0 and the picker offers
    // just the current sport.
    const std::vector<SportSummary> summaries
        = sports.value().value_or(std::vector<SportSummary> {});
    rebuildSportPicker(summaries);
    rebuildKindPill(filter);
    rebuildFacets(filter);

    int64_t total = 0;
    for (const SportSummary& summary : summaries) {
        if (summary.first == m_activity)
            total = summary.second;
    }
    // With 80 situations in the sport and 12 matching, a set filter passes 12 and 80 to the label.
    // An empty filter, or entries without a value yet, passes 80 alone, so no false "0 of 80"
    // appears during loading.
    if (filter.isEmpty() || !entries.hasValue())
        m_count->setText(SheetLabels::situationCount(total));
    else
        m_count->setText(
            SheetLabels::situationCountOf(static_cast<int64_t>(entries.value()->size()), total));
}

void LibraryFilterBar::rebuildSportPicker(const std::vector<std::pair<QString, int>>& sports)
{
    std::vector<QString> ids;
    // For the sport "a" and the list a with 80, b with 95, the key is "a", "a:80", "b:95". A new
    // selection, a changed count or another order thus each replace the picker.
    QStringList key { m_activity };
    for (const auto& [id, count] : sports) {
        ids.push_back(id);
        key.append(id + u':' + QString::number(count));
    }
    if (ids.empty())
        ids.push_back(m_activity);
    if (key == m_sportKey && m_sportPicker)
        return;
    m_sportKey = key;
    clearChildren(m_sportHost);
    const std::weak_ptr<bool> alive = m_alive;
    // The count lookup captures a copy of `sports`, since the reference points to a local of
    // `rebuild` that is gone when the picker calls back later.
    m_sportPicker = new ActivitySingleSelectDropdown(
        m_activity, ids,
        [this, alive](const QString& picked) {
            if (!alive.expired())
                pickSport(picked);
        },
        [sports](const QString& id) -> std::optional<QString> {
            for (const auto& [sport, count] : sports) {
                if (sport == id)
                    return QString::number(count);
            }
            return std::nullopt;
        },
        m_sportHost);
    m_sportHost->layout()->addWidget(m_sportPicker);
}

void LibraryFilterBar::rebuildKindPill(const LibraryFilter& filter)
{
    const auto catalogue = container().read(libraryCatalogueProvider(m_activity));
    const std::vector<DefaultEntry> entries
        = catalogue.value().value_or(std::vector<DefaultEntry> {});
    // No kind means every entry counts. With 5 plays, 3 drills and 2 rules the counts become "10",
    // "5", "3", "2".
    const auto countOf = [&](std::optional<DefaultEntryKind> kind) {
        return QString::number(std::count_if(entries.begin(), entries.end(),
            [&](const DefaultEntry& entry) { return !kind || entry.kind == *kind; }));
    };
    QStringList counts { countOf(std::nullopt), countOf(DefaultEntryKind::play),
        countOf(DefaultEntryKind::drill), countOf(DefaultEntryKind::rule) };
    if (m_kindPill && counts == m_kindCounts && m_shownKind == filter.kind())
        return;
    m_kindCounts = counts;
    m_shownKind = filter.kind();
    std::vector<FilterChoice<DefaultEntryKind>> choices;
    choices.push_back(
        { std::nullopt, browserText("library.ui.allKinds"), glyphFilterIcon(apps), counts[0] });
    // The order must match `counts`, whose first place is the total: index 1, the drill, takes
    // `counts[2]`.
    const std::pair<DefaultEntryKind, char32_t> kinds[]
        = { { DefaultEntryKind::play, ShellIcons::playCircle },
              { DefaultEntryKind::drill, ShellIcons::fitnessCenter },
              { DefaultEntryKind::rule, ShellIcons::gavel } };
    for (int i = 0; i < 3; ++i) {
        choices.push_back({ kinds[i].first, DefaultEntryKindLabels::folderName(kinds[i].first),
            glyphFilterIcon(kinds[i].second), counts[i + 1] });
    }
    // A pick in the old pill can lead here while its callback is still running, so it is hidden
    // now and deleted later.
    if (m_kindPill) {
        m_kindPill->hide();
        m_kindPill->deleteLater();
    }
    const std::weak_ptr<bool> alive = m_alive;
    m_kindPill = new FilterPill<DefaultEntryKind>(
        std::move(choices), filter.kind(),
        [this, alive](const std::optional<DefaultEntryKind>& kind) {
            if (!alive.expired())
                container().notifier(libraryQueryProvider)->setKind(kind);
        },
        filter.kind().has_value(), m_kindHost);
    m_kindPill->setObjectName(QStringLiteral("kindPill"));
    m_kindHost->layout()->addWidget(m_kindPill);
}

void LibraryFilterBar::rebuildFacets(const LibraryFilter& filter)
{
    const auto offered = container().read(libraryFacetsProvider(m_activity));
    // Selected tags lead, then the offered ones not yet listed: selected b with offered a, b, c
    // gives b, a, c. A selected tag that is no longer offered keeps its chip, so it can still be
    // switched off.
    QStringList chips = filter.facets();
    for (const QString& tag : offered.value().value_or(QStringList {})) {
        if (!chips.contains(tag))
            chips.append(tag);
    }
    QStringList key = chips;
    // The chips alone do not tell which are selected. With a and b offered, deselecting a leaves
    // the chips a, b as they were, but this first element goes from "a" to empty and forces the
    // redraw.
    key.prepend(filter.facets().join(u','));
    if (key == m_facetKey)
        return;
    m_facetKey = key;
    auto* row = static_cast<QHBoxLayout*>(m_facetRow->layout());
    // A taken item belongs to the caller and must be deleted here; that does not delete its
    // widget, which is handled apart. The trailing stretch has no widget.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // With no chips the key still has one element, unlike the initial empty key, so the first run
    // gets this far and hides the row.
    m_facetArea->parentWidget()->setVisible(!chips.isEmpty());
    const std::weak_ptr<bool> alive = m_alive;
    if (!filter.facets().isEmpty()) {
        auto* clear = chipButton(browserText("library.ui.clearTags"), false, m_facetRow);
        // This chip is an action, not a state; left checkable, a click would mark it as selected.
        clear->setCheckable(false);
        clear->setObjectName(QStringLiteral("clearTags"));
        clear->setIcon(iconOfGlyph(BrowserIcons::close, currentTheme().scheme.onSurface, 18));
        clear->setIconSize(QSize(18, 18));
        QObject::connect(clear, &QPushButton::clicked, this, [this, alive] {
            if (!alive.expired())
                container().notifier(libraryQueryProvider)->clearFacets();
        });
        row->addWidget(clear);
    }
    for (const QString& tag : chips) {
        auto* chip
            = chipButton(SheetLabels::facetLabel(tag), filter.facets().contains(tag), m_facetRow);
        chip->setProperty("tag", tag);
        // Qt flips the chip's checked state before `clicked` arrives. The filter remains the
        // authority: the next redraw sets the check, its icon and the chip's place from it.
        QObject::connect(chip, &QPushButton::clicked, this, [this, alive, tag] {
            if (!alive.expired())
                container().notifier(libraryQueryProvider)->toggleFacet(tag);
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
}

void LibraryFilterBar::followQuery(const LibraryFilter& previous, const LibraryFilter& next)
{
    if (previous.search() == next.search())
        return;
    QLineEdit* field = m_bar->searchField();
    // Trimmed texts are compared so that the user's own typing is not overwritten: "corner " in
    // the field stays when the holder has "corner".
    if (trimText(next.search()) == trimText(field->text()))
        return;
    m_bar->setSearchTextQuietly(next.search());
    // Reached when the search was cleared from elsewhere. A user who empties the field has already
    // matched the holder above, so the field stays open for more typing.
    if (trimText(next.search()).isEmpty() && m_searchOpen) {
        m_searchOpen = false;
        m_bar->setSearchOpen(false);
    }
}

void LibraryFilterBar::toggleSearch()
{
    m_searchOpen = !m_searchOpen;
    m_bar->setSearchOpen(m_searchOpen);
    // The flag and the field are reset before the holder, so `followQuery` finds nothing left to
    // do. Setting the holder directly avoids waiting for the 250 ms debounce.
    if (!m_searchOpen) {
        m_bar->clearSearchText();
        container().notifier(libraryQueryProvider)->setSearch(QString());
    }
}

// Leaves `m_activity` alone; the owner passes the new sport back through `setActivity`. Tags are
// dropped because they are offered per sport, while kind and search text carry over.
void LibraryFilterBar::pickSport(const QString& activityId)
{
    container().notifier(libraryActivityProvider)->set(activityId);
    container().notifier(libraryQueryProvider)->clearFacets();
}

QString LibraryFilterBar::countText() const
{
    return m_count->text();
}

QStringList LibraryFilterBar::facetChipLabels() const
{
    QStringList out;
    for (QPushButton* chip : m_facetRow->findChildren<QPushButton*>()) {
        // Replaced chips remain children of the row until the event loop deletes them; the hidden
        // test keeps them out of the result.
        if (!chip->isHidden())
            out.append(chip->text());
    }
    return out;
}

// Matches the displayed label, not the raw tag, and gives null when no current chip has it.
QPushButton* LibraryFilterBar::facetChip(const QString& label) const
{
    for (QPushButton* chip : m_facetRow->findChildren<QPushButton*>()) {
        if (chip->text() == label && !chip->isHidden())
            return chip;
    }
    return nullptr;
}

} // namespace velmora
