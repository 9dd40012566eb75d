/*
 * Shows the user's shares with counts, filter tabs and cards, and runs the actions on them.
 * rebuild() watches the share list and the server clock's offset and replaces the whole body under
 * a lasting top bar; loadLocalData() fills m_lookups on the side and then rebuilds. Cards are
 * added while scrolling from the list kept by the last build. The card and details buttons start
 * detached coroutines that may outlive the screen, so these hold a weak pointer to m_alive and
 * check it after waiting, before they touch members again.
 */
#include "presentation/screens/sharing/share_management_screen.h"

#include "data/models/strategy_metadata.h"
#include "data/providers/locale_preference_provider.h"
#include "data/providers/sharing/share_provider.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/document_services.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/sharing/owned_share_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/sharing/share_cards.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/pull_refresh_area.h"
#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/frameless_scroll_area.h"
#include "presentation/widgets/sharing/live_link_dialog.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/analytics/analytics_service.h"
#include "core/async/scheduler.h"
#include "core/network/error_text.h"
#include "domain/analytics/analytics_events.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

// Drops the result of a closed route, so that the wait becomes a Task<void>. The task is taken by
// value and so lives in this coroutine's frame until the route closes.
Task<void> untilClosed(Task<std::any> shown)
{
    co_await shown;
}

// Has the upper stretch only: the caller adds its widgets and then a closing stretch, or the
// content sinks to the bottom. Callers cast the layout to QVBoxLayout, so its type must stay.
QWidget* centredBox(QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    return box;
}

QWidget* tintedCircle(char32_t icon, const QColor& color, QWidget* parent)
{
    auto* circle = new QWidget(parent);
    circle->setObjectName(QStringLiteral("circle"));
    QColor tint = color;
    tint.setAlphaF(0.12);
    circle->setFixedSize(88, 88);
    // The id selector keeps the background off the child widgets. The radius is half of the fixed
    // 88, which makes the square a circle.
    circle->setStyleSheet(QStringLiteral("QWidget#circle { background: %1; border-radius: 44px; }")
                              .arg(tint.name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(circle);
    row->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new IconLabel(icon, 40, circle);
    // The ink is chosen for the same 0.12 opacity the circle is filled with; change both together.
    glyph->setColor(currentTheme().readableInkOnTint(color, 0.12));
    row->addWidget(glyph, 0, Qt::AlignCenter);
    return circle;
}

// A tab of equal width: highlighted when selected, its count badge right of the label and
// only above 0. A tab that was selected before the change (or becomes it) moves between the two
// looks over 200 ms.
class FilterTab : public QPushButton {
public:
    // Tabs are made anew at each rebuild, so the earlier state has to be passed in for the move to
    // show. Going from All to Active, All starts at 1 and runs to 0, Active runs from 0 to 1, and
    // Inactive stays at 0.
    FilterTab(const QString& label, std::optional<int64_t> count, bool selected, bool wasSelected,
        QWidget* parent)
        : QPushButton(label, parent)
        , m_look(wasSelected ? 1.0 : 0.0, std::chrono::milliseconds(200))
    {
        const ColorScheme& scheme = currentTheme().scheme;
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The weight is set on the widget font as well, because paintEvent draws and resizeEvent
        // measures with font().
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        setFont(bold);
        // The look is painted here; the sheet only gives the tab its height.
        setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 9px 8px; "
                                     "font-weight: 600; background: transparent; }"));
        // The look as a property too, for those that read the tab from outside.
        setProperty("look", m_look.value());
        // Connected before animateTo starts, so no step of the move is missed by the property or
        // the repaint.
        m_look.onChanged([this] {
            setProperty("look", m_look.value());
            update();
        });
        m_look.animateTo(selected ? 1.0 : 0.0);
        // The All tab passes no count, and a count of 0 gets no badge, so m_badge can stay null
        // for the tab's whole life.
        if (count && *count > 0) {
            m_badge = new QLabel(QString::number(*count), this);
            m_badge->setObjectName(QStringLiteral("badge"));
            m_badge->setAlignment(Qt::AlignCenter);
            // The badge lies over the button; without this a click on the number would not reach
            // the tab.
            m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
            const QColor back = selected ? scheme.primary : scheme.surfaceContainerHighest;
            const QColor fore = selected ? scheme.onPrimary : scheme.onSurfaceVariant;
            m_badge->setStyleSheet(
                QStringLiteral("background: %1; color: %2; border-radius: 9px; padding: 0 6px; "
                               "font-size: 11px; font-weight: 700;")
                    .arg(back.name(), fore.name()));
            // The width follows the number's text; the height is then fixed at 18, twice the
            // corner radius, for round ends.
            m_badge->adjustSize();
            m_badge->setFixedHeight(18);
        }
    }
    QLabel* badge() const { return m_badge; }
    // 0 for the plain look, 1 for the selected one.
    double look() const { return m_look.value(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QColor highlight = scheme.primary;
        highlight.setAlphaF(0.14);
        // The same colour at zero opacity, so the blend changes only how strong the highlight is
        // and does not pass through another hue.
        QColor none = highlight;
        none.setAlphaF(0.0);
        const double t = m_look.value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tween::lerp(none, highlight, t));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // The selected ink is worked out for the 0.14 highlight behind it, so this value must
        // match the alpha set above.
        painter.setPen(tween::lerp(
            scheme.onSurfaceVariant, currentTheme().readableInkOnTint(scheme.primary, 0.14), t));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        if (!m_badge)
            return;
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // The centred label ends at (width + textWidth) / 2, and the badge sits 6 px after it
        // unless that would pass the right margin. With width 160 and badge 20, a text of 60 gives
        // 116, while a text of 120 gives 146 and is held at 134.
        const int x = std::min(width() - m_badge->width() - 6, (width() + textWidth) / 2 + 6);
        m_badge->move(x, (height() - m_badge->height()) / 2);
    }

private:
    QLabel* m_badge = nullptr;
    Tweened<double> m_look;
};

} // namespace

// Builds what lasts over all rebuilds: the background, the column and the top bar. The router is
// kept as a plain pointer and must outlive the screen.
ShareManagementScreen::ShareManagementScreen(
    state::ProviderContainer& container, routing::AppRouter& router, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
{
    setObjectName(QStringLiteral("ShareManagementScreen"));
    const AppTheme& theme = currentTheme();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, theme.scaffoldBackground);
    setPalette(palette);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    auto* back = new QToolButton(bar);
    back->setIcon(SharingParts::glyphIcon(Icons::back, theme.scheme.onSurface, 24));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    back->setToolTip(SharingParts::text("general.back"));
    back->setAccessibleName(SharingParts::text("general.back"));
    QObject::connect(back, &QToolButton::clicked, this, [this] { m_router->pop(); });
    routing::markBackControl(back);
    row->addWidget(back);
    row->addWidget(SharingParts::label(SharingParts::text("sharing.myShares"),
                       theme.scheme.onSurface, 20, 700, bar),
        1);
    auto* reload = new QToolButton(bar);
    reload->setIcon(SharingParts::glyphIcon(Icons::refresh, theme.scheme.onSurface, 24));
    reload->setIconSize(QSize(24, 24));
    reload->setAutoRaise(true);
    reload->setToolTip(SharingParts::text("sharing.refresh"));
    reload->setAccessibleName(SharingParts::text("sharing.refresh"));
    // The new list arrives through the watch in rebuild(), the lookups through loadLocalData's own
    // rebuild; the two do not wait for each other.
    QObject::connect(reload, &QToolButton::clicked, this, [this] {
        refresh();
        runDetached(loadLocalData());
    });
    row->addWidget(reload);
    m_column->addWidget(bar);
    m_barShadow = ScrolledBarShadow::attach(bar);
    runDetached(loadLocalData());
    // Must come after m_column and m_barShadow are set, since rebuild() uses both without a check.
    rebuildNow();
}

ShareManagementScreen::~ShareManagementScreen()
{
    *m_alive = false;
}

void ShareManagementScreen::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // A widget gets a show event each time it becomes visible again; the flag limits the reload to
    // the first one of this instance.
    if (m_refreshedOnShow)
        return;
    m_refreshedOnShow = true;
    // The list is loaded afresh each time the screen opens, once its first frame is up.
    const std::weak_ptr<bool> alive = m_alive;
    // The screen may be gone before the frame is done, so the callback looks at `alive` before it
    // uses `this`.
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (!alive.expired())
            refresh();
    });
}

// Does not touch the widgets itself: the notifier changes its state, and the watch on
// sharesProvider brings the outcome to rebuild().
void ShareManagementScreen::refresh()
{
    runDetached(container().notifier(sharesProvider)->refresh());
}

// Filters the list already loaded, without a request. The previous filter differs from the current
// one only during this one rebuild, which is what makes the two tabs move; rebuildNow() therefore
// has to finish before the fields are made equal again.
void ShareManagementScreen::setFilter(ShareFilter filter)
{
    if (m_filter == filter)
        return;
    m_previousFilter = m_filter;
    m_filter = filter;
    rebuildNow();
    // Later builds (a reload) show the tabs as they stand.
    m_previousFilter = m_filter;
}

// Reads the play names and the owned records from local storage, then rebuilds so that names and
// link buttons appear. It may end after the list has been shown; until then the names come from
// the fallbacks.
Task<void> ShareManagementScreen::loadLocalData()
{
    const std::weak_ptr<bool> alive = m_alive;
    state::ProviderContainer& from = container();
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = from.readFuture(roleAwareStorageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        // Without open storage the lookups stay as they are. Otherwise the shared pointer in this
        // coroutine keeps the repository alive over the waits that follow.
        if (!storage || !storage->isInitialized())
            co_return;
        Task<std::vector<StrategyMetadata>> listing
            = storage->strategies().getAllStrategiesMetadata();
        const std::vector<StrategyMetadata> plays = co_await listing;
        Task<std::vector<OwnedShare>> reading = storage->ownedShares().getAllOwnedShares();
        const std::vector<OwnedShare> owned = co_await reading;
        // Checked after the last wait and before the first use of a member. Everything above it
        // works on locals only.
        if (alive.expired())
            co_return;
        // Filled aside and moved in whole, so a failure in either read leaves the earlier lookups
        // untouched and no build sees half of them. With a repeated id, the later entry replaces
        // the earlier one.
        ShareLookups next;
        for (const StrategyMetadata& play : plays)
            next.playNames.insert(play.id(), play.name());
        for (const OwnedShare& record : owned)
            next.owned.insert(record.shareId(), record);
        m_lookups = std::move(next);
        rebuildNow();
    } catch (...) {
        // Names fall back and no link is offered again until a load succeeds.
    }
}

// Uses the offset of the last rebuild, so it is right only after rebuild() has stored it. An
// offset of 90 s is held as 90,000,000 and puts the result 90 s ahead of the device clock.
DateTime ShareManagementScreen::serverNow() const
{
    return DateTime::now().addMicroseconds(m_offsetUs);
}

// Reads the offset as it is at this moment without watching it, for use outside a build. As long
// as no offset is known, the device clock counts as right.
DateTime ShareManagementScreen::serverNowOnce() const
{
    const state::AsyncValue<int64_t> offset = container().read(serverTimeOffsetProvider);
    return DateTime::now().addMicroseconds(offset.value().value_or(0));
}

// Replaces everything below the bar. The watches are dropped and set again on each run, so the
// build depends on just what it read this time.
void ShareManagementScreen::rebuild()
{
    clearWatches();
    watch(localePreferenceProvider);
    const state::AsyncValue<int64_t> offset = watch(serverTimeOffsetProvider);
    // Stored before the content is built, because serverNow() below depends on it.
    m_offsetUs = offset.value().value_or(0);
    const state::AsyncValue<ShareState> shares = watch(sharesProvider);
    // The old scroll area lives on until the event loop deletes it and its scroll bar can still
    // signal; with no card column those signals build nothing.
    m_cardColumn = nullptr;
    m_unbuilt.clear();
    if (m_body) {
        m_column->removeWidget(m_body);
        m_body->hide();
        // Deleted later because a rebuild can start inside a click on a child of this body, such
        // as a filter tab, which must survive its own signal.
        m_body->deleteLater();
        m_body = nullptr;
    }
    // The value is asked for first, so a state that carries both a value and an error still shows
    // the list.
    if (shares.hasValue()) {
        m_body = buildContent(*shares.value(), serverNow());
    } else if (shares.hasError()) {
        m_body = buildErrorState(userErrorText(shares.error()));
    } else {
        m_body = centredBox(this);
        auto* spinner = new ProgressMark(32, m_body);
        spinner->setRunning(true);
        auto* column = static_cast<QVBoxLayout*>(m_body->layout());
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_column->addWidget(m_body, 1);
    m_barShadow->followIn(m_body);
}

// Picks between four bodies: the state's error, no shares at all, none under this filter, or the
// cards. The counts come from the whole list, so the numbers on the stat cards and tabs stay the
// same whichever filter is set.
QWidget* ShareManagementScreen::buildContent(const ShareState& state, const DateTime& now)
{
    if (state.error)
        return buildErrorState(*state.error);
    if (state.known.empty())
        return buildEmptyState();
    const ShareCounts counts = countShares(state.known, now);
    const std::vector<ShareInfo> shown = filterShares(state.known, m_filter, now);
    auto* scroll = new FramelessScrollArea(this);
    // A pull (or F5) reloads the list only; the refresh button also reloads the lookups.
    state::ProviderContainer* held = &container();
    // Holds the container instead of the screen, so the reload needs nothing from `this`.
    new PullRefreshWatch(*scroll, [held] { return held->notifier(sharesProvider)->refresh(); });
    scroll->setObjectName(QStringLiteral("shares_list"));
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 24);
    column->setSpacing(12);
    column->addWidget(buildStats(counts));
    column->addWidget(buildFilterTabs(counts));
    if (shown.empty()) {
        // The full list is not empty here, so the filter cannot be All, and two texts cover the
        // case.
        const bool active = m_filter == ShareFilter::active;
        QWidget* box = centredBox(content);
        auto* inner = static_cast<QVBoxLayout*>(box->layout());
        auto* glyph = new IconLabel(active ? Icons::link : Icons::linkOff, 48, box);
        glyph->setColor(currentTheme().scheme.onSurfaceVariant);
        inner->addWidget(glyph, 0, Qt::AlignHCenter);
        QLabel* label = SharingParts::label(
            SharingParts::text(active ? "sharing.noActiveShares" : "sharing.noInactiveShares"),
            currentTheme().scheme.onSurfaceVariant, 14, 500, box);
        label->setAlignment(Qt::AlignCenter);
        inner->addWidget(label);
        inner->addStretch(1);
        column->addWidget(box, 1);
    } else {
        // This stretch stays the last item: it takes up spare height, and buildCardsInView inserts
        // the cards in front of it.
        column->addStretch(1);
        // Cards are made as they come into view: a long list costs what a screenful does.
        m_unbuilt = shown;
        m_nextCard = 0;
        m_cardColumn = column;
        // Cards made later by scrolling are judged at this same moment, so they agree with the
        // counts and the filter of this build.
        m_cardsAt = now;
        const QPointer<QScrollArea> area(scroll);
        const auto more = [this, area] {
            if (area && m_cardColumn)
                buildCardsInView(area);
        };
        // valueChanged covers scrolling. rangeChanged covers a new window size and the growth from
        // added cards, so the building goes on by itself until enough height is filled.
        QObject::connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, scroll, more);
        QObject::connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, scroll, more);
        // The area has not been laid out yet and its viewport height says little, so a minimum
        // number of cards is asked for.
        buildCardsInView(scroll, kFirstCards);
    }
    scroll->setWidget(content);
    return scroll;
}

// Adds the next cards from m_unbuilt until the content reaches far enough or the list ends;
// `atLeast` cards are made whatever the height. m_nextCard carries the position from call to call,
// so no share gets two cards within one build.
void ShareManagementScreen::buildCardsInView(QScrollArea* scroll, int atLeast)
{
    if (!m_cardColumn || m_nextCard >= m_unbuilt.size())
        return;
    QWidget* content = m_cardColumn->parentWidget();
    QScrollBar* bar = scroll->verticalScrollBar();
    // Enough below the visible part that a scroll step never reaches an unbuilt card.
    const int reach = bar->value() + scroll->viewport()->height() * 2;
    int made = 0;
    while (
        m_nextCard < m_unbuilt.size() && (made < atLeast || content->sizeHint().height() < reach)) {
        QWidget* card
            = makeShareCard(cardInputs(m_unbuilt[m_nextCard], m_cardsAt, nullptr), content);
        // count() - 1 is the index of the closing stretch, so cards keep list order and stay above
        // it.
        m_cardColumn->insertWidget(m_cardColumn->count() - 1, card);
        ++m_nextCard;
        ++made;
        // Past the minimum, the layout is brought up to date at every fourth card and not after
        // each one.
        if (made >= atLeast && made % 4 == 0)
            content->layout()->activate();
    }
}

// Serves both a card, with null `details`, and the details, which pass their route so that a
// successful action can close it. The actions hold a copy of the share, so they do not depend on
// m_unbuilt, which a rebuild clears. onClose is left for the caller to set.
ShareCardInputs ShareManagementScreen::cardInputs(
    const ShareInfo& share, const DateTime& now, QWidget* details)
{
    ShareCardInputs in;
    in.share = share;
    in.playName = managedStrategyName(share, m_lookups);
    in.shareName = managedShareName(share, m_lookups);
    in.now = now;
    const QPointer<QWidget> detailsShown(details);
    in.onTap = [this, share] { showDetails(share); };
    if (offersShowLink(share, m_lookups, serverNowOnce()))
        in.onShowLink = [this, share] { runDetached(showLink(share)); };
    // Goes by the share's own flag and not by its lifecycle at `now`, so the passing of time alone
    // does not take the button away.
    if (share.isActive)
        in.onRevoke
            = [this, share, detailsShown] { runDetached(revokeShare(share, detailsShown)); };
    in.onDelete = [this, share, detailsShown] { runDetached(deleteShare(share, detailsShown)); };
    return in;
}

QWidget* ShareManagementScreen::buildStats(const ShareCounts& counts)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(makeStatCard(Icons::link, scheme.onSurface, QString::number(counts.active),
                          SharingParts::text("sharing.statusActive"), row),
        1);
    layout->addWidget(
        makeStatCard(Icons::linkOff, scheme.onSurfaceVariant, QString::number(counts.inactive),
            SharingParts::text("sharing.inactive"), row),
        1);
    layout->addWidget(
        makeStatCard(Icons::visibility, scheme.tertiary, QString::number(counts.totalViews),
            SharingParts::text("sharing.totalViews"), row),
        1);
    return row;
}

QWidget* ShareManagementScreen::buildFilterTabs(const ShareCounts& counts)
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("filter_tabs"));
    bar->setStyleSheet(QStringLiteral("QFrame#filter_tabs { background: %1; border-radius: 12px; }")
                           .arg(currentTheme().scheme.surfaceContainer.name()));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    const struct {
        ShareFilter filter;
        const char* key;
        const char* name;
        std::optional<int64_t> count;
    } tabs[] = { { ShareFilter::all, "sharing.all", "filter_all", std::nullopt },
        { ShareFilter::active, "sharing.statusActive", "filter_active", counts.active },
        { ShareFilter::inactive, "sharing.inactive", "filter_inactive", counts.inactive } };
    for (const auto& tab : tabs) {
        // m_previousFilter equals m_filter except within setFilter(), so a rebuild for another
        // reason shows the tabs without movement.
        auto* button = new FilterTab(SharingParts::text(tab.key), tab.count, m_filter == tab.filter,
            m_previousFilter == tab.filter, bar);
        button->setObjectName(QString::fromLatin1(tab.name));
        // Copied out of the loop because the click comes long after the local array is gone.
        const ShareFilter picked = tab.filter;
        QObject::connect(
            button, &QPushButton::clicked, this, [this, picked] { setFilter(picked); });
        row->addWidget(button, 1);
    }
    return bar;
}

// For an account without any share. A filter that merely matches nothing keeps the stats and tabs
// and gets its own box in buildContent().
QWidget* ShareManagementScreen::buildEmptyState()
{
    const ColorScheme& scheme = currentTheme().scheme;
    QWidget* box = centredBox(this);
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    column->addWidget(tintedCircle(Icons::share, scheme.primary, box), 0, Qt::AlignHCenter);
    QLabel* title = SharingParts::label(
        SharingParts::text("sharing.noSharesYet"), scheme.onSurface, 20, 700, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* body = SharingParts::label(
        SharingParts::text("sharing.noSharesDescription"), scheme.onSurfaceVariant, 14, 400, box);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    QPushButton* back
        = SharingParts::filledButton(SharingParts::text("sharing.goBack"), Icons::back, box);
    QObject::connect(back, &QPushButton::clicked, this, [this] { m_router->pop(); });
    column->addWidget(back, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

// Shows `error` as it is, so callers pass text meant for the user. Retry reloads the list only and
// leaves the lookups alone.
QWidget* ShareManagementScreen::buildErrorState(const QString& error)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QWidget* box = centredBox(this);
    auto* column = static_cast<QVBoxLayout*>(box->layout());
    column->addWidget(tintedCircle(ShellIcons::error, scheme.error, box), 0, Qt::AlignHCenter);
    QLabel* title = SharingParts::label(
        SharingParts::text("sharing.failedToLoadShares"), scheme.onSurface, 20, 700, box);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* body = SharingParts::label(error, scheme.onSurfaceVariant, 14, 400, box);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    QPushButton* retry
        = SharingParts::filledButton(SharingParts::text("sharing.retry"), Icons::refresh, box);
    QObject::connect(retry, &QPushButton::clicked, this, [this] { refresh(); });
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

namespace {

// The details' route: its content is made again whenever the server clock's offset changes, so
// that the state and the times it shows follow the server's time while it is open.
class ShareDetailsRoute final : public HolderWidget {
public:
    using Build = std::function<QWidget*(const DateTime& now, QWidget* route)>;
    ShareDetailsRoute(state::ProviderContainer& container, Build build)
        : HolderWidget(container)
        , m_build(std::move(build))
        , m_layout(new QVBoxLayout(this))
    {
        setObjectName(QStringLiteral("share_details_route"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        // Makes the first content at once, so the route has its size before it is shown. The build
        // function thus runs inside the constructor and gets a route that no navigator holds yet.
        rebuildNow();
    }

protected:
    void rebuild() override
    {
        clearWatches();
        const state::AsyncValue<int64_t> offset = watch(serverTimeOffsetProvider);
        const int64_t offsetUs = offset.value().value_or(0);
        // A rebuild with the same offset keeps the content, and with it the scroll position. The
        // check on m_content lets the first run through, since an offset of 0 equals the field's
        // initial value.
        if (m_content && offsetUs == m_offsetUs)
            return;
        if (m_content) {
            m_layout->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_offsetUs = offsetUs;
        m_content = m_build(DateTime::now().addMicroseconds(offsetUs), this);
        m_layout->addWidget(m_content);
        // The new content may need another size than the one it replaces.
        adjustSize();
    }

private:
    Build m_build;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    int64_t m_offsetUs = 0;
};

} // namespace

void ShareManagementScreen::showDetails(const ShareInfo& share)
{
    // Opens the details as a dialog. The share is copied at this point: a change of the clock
    // offset renews the times and lookups in the details, but the share's own numbers stay as they
    // were at the tap.
    routing::Navigator* navigator = navigatorOf(this);
    if (!navigator)
        return;
    // The details' own actions close them after success: they need the route's pointer.
    const QPointer<ShareManagementScreen> self(this);
    // Leaves 24 px on each side: a window of 1000 x 800 gives 952 x 752. Measured once, so later
    // builds of the open dialog keep this limit.
    const QSize room = window()->size() - QSize(48, 48);
    auto* holder = new ShareDetailsRoute(
        container(), [self, share, room](const DateTime& now, QWidget* route) -> QWidget* {
            // The build function can run again after the screen is gone; the route then gets an
            // empty widget, since it adds whatever is returned to its layout.
            if (!self)
                return new QWidget(route);
            ShareCardInputs in = self->cardInputs(share, now, route);
            // Looks for the navigator at the time of the click, because the route is not in one
            // yet while this runs for the first time.
            in.onClose = [route] {
                if (routing::Navigator* shown = navigatorOf(route))
                    shown->popRoute(route);
            };
            return makeShareDetails(self->container(), in, room, route);
        });
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("share-details"), holder, true);
    runDetached(untilClosed(std::move(shown)));
}

// The texts of one destructive action on a share.
struct ShareManagementScreen::EndingTexts {
    // These are translation keys, turned into text only when shown. `description` is filled with
    // strategyName and `failed` with error.
    const char* title;
    const char* description;
    const char* confirm;
    const char* done;
    const char* failed;
};

Task<void> ShareManagementScreen::revokeShare(ShareInfo share, QWidget* details)
{
    return endShare(std::move(share), details, true);
}

Task<void> ShareManagementScreen::deleteShare(ShareInfo share, QWidget* details)
{
    return endShare(std::move(share), details, false);
}

// Asks, runs the request and reports, for both revoke and delete. The share is taken by value
// because a rebuild can destroy the card, and the action that started this, while the coroutine
// waits.
Task<void> ShareManagementScreen::endShare(ShareInfo share, QWidget* details, bool revoke)
{
    const EndingTexts texts = revoke
        ? EndingTexts { "sharing.revokeShareQuestion", "sharing.revokeShareDescription",
              "sharing.revoke", "sharing.shareRevokedSuccessfully", "sharing.failedToRevoke" }
        : EndingTexts { "sharing.deleteShareQuestion", "sharing.deleteShareDescription",
              "general.delete", "sharing.shareDeletedSuccessfully", "sharing.failedToDelete" };
    const std::weak_ptr<bool> alive = m_alive;
    const QPointer<QWidget> detailsShown(details);
    // The snack bar handle and the container are fetched before the first wait, so that the later
    // steps need not go through `this` for them.
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& from = container();
    ConfirmRequest request;
    request.title = SharingParts::text(texts.title);
    request.message = SharingParts::text(texts.description,
        { { QStringLiteral("strategyName"),
            i18n::TextArg(managedStrategyName(share, m_lookups)) } });
    request.confirmLabel = SharingParts::text(texts.confirm);
    request.isDestructive = true;
    // Asked over the details if they are open, else over the screen.
    Task<bool> asking = showConfirm(detailsShown ? detailsShown.data() : this, request);
    const bool confirmed = co_await asking;
    if (!confirmed || alive.expired())
        co_return;
    QString failure;
    bool failed = false;
    try {
        // The shared pointer keeps the notifier alive until the request has ended.
        const std::shared_ptr<Shares> shares = from.notifier(sharesProvider);
        // The requests take share.id, whereas the local lookups are keyed by share.shareId; the
        // two must not be swapped.
        Task<void> ending = revoke ? shares->revokeShare(share.id) : shares->deleteShare(share.id);
        co_await ending;
    } catch (...) {
        // Only noted here, so that success and failure pass the same check on the screen's life
        // before anything is shown.
        failed = true;
        failure = userErrorText(std::current_exception());
    }
    if (alive.expired())
        co_return;
    if (failed) {
        // The details, if open, stay so the user can try again.
        snack.show(AppSnackKind::error,
            SharingParts::text(
                texts.failed, { { QStringLiteral("error"), i18n::TextArg(failure) } }),
            {}, Scheduler::Milliseconds(3000));
        co_return;
    }
    // Null if the action came from a card, or if the user closed the details during the request;
    // then there is nothing to close.
    if (detailsShown)
        if (routing::Navigator* navigator = navigatorOf(detailsShown))
            navigator->popRoute(detailsShown);
    snack.showSolid(AppSnackKind::success, SharingParts::text(texts.done), 0, {},
        Scheduler::Milliseconds(2000));
}

// Rebuilds the link from the record on this device and shows it again. No record, no service, an
// empty result and an exception all leave `url` empty and end in the same message.
Task<void> ShareManagementScreen::showLink(ShareInfo share)
{
    const std::weak_ptr<bool> alive = m_alive;
    AppSnack snack = AppSnack::of(this);
    std::optional<QString> url;
    const auto record = m_lookups.owned.constFind(share.shareId);
    const std::shared_ptr<OwnedShareService> owned = container().read(ownedShareServiceProvider);
    if (record != m_lookups.owned.constEnd() && owned) {
        try {
            Task<std::optional<QString>> building = owned->shareUrlOf(*record);
            url = co_await building;
        } catch (...) {
            url.reset();
        }
    }
    if (alive.expired())
        co_return;
    if (!url) {
        snack.show(AppSnackKind::error, SharingParts::text("sharing.linkUnavailable"));
        co_return;
    }
    // Counted only once there is a link to show, so failed tries are not tracked.
    track(analytics::ShareLinkAction(analytics::ShareLinkAct::showAgain));
    const QString playName = managedStrategyName(share, m_lookups);
    const std::optional<QString> shareName = managedShareName(share, m_lookups);
    // The share's own name heads the dialog, or the play's name if it has none; the play's name is
    // passed along separately in both cases.
    Task<void> showing = showLiveLinkDialog(this, ShareResult::ofExisting(share, *url),
        shareName.value_or(playName), serverNowOnce(), playName);
    co_await showing;
}

// Has to run before the router is asked for "share-management". Each opening makes a new screen,
// hence a fresh load and the filter at its initial value; the route's arguments are not used.
void ShareManagementScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("share-management"),
        [](const routing::ScreenArguments&, routing::AppRouter& router, QWidget* parent)
            -> QWidget* { return new ShareManagementScreen(router.container(), router, parent); });
}

} // namespace velmora
