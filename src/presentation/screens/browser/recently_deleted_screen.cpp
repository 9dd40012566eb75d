/*
 * Shows the trash in two tabs, plays and templates, and deletes items for good. The lists
 * m_strategies and m_templates hold what loadTrashedItems last read, and refresh rebuilds the
 * widgets from them, so changes go to the storage first and reach the rows by a reload. A row
 * knows only its item's id and calls back into the screen, which finds the item, asks for
 * confirmation where needed and runs a coroutine. Since the screen can close during any wait, each
 * flow takes a still-shown check at its start and tests it before using the screen again.
 */
#include "presentation/screens/browser/recently_deleted_screen.h"
#include "presentation/routing/leave_keys.h"

#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/providers/sync/library_sync.h"
#include "data/repositories/box/box_sharing_repositories.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/box/box_template_repository.h"
#include "data/repositories/storage/storage_errors.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/painting/thumbnail_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/scrolled_bar_shadow.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_elided_label.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/sport_icon.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/widget_lookup.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmora {

namespace {

// The trash's notices stand on the theme's raised surface: white text on a dark theme, the
// normal text colour on a light one, 16 from the window's edges.
SnackLook raisedNoticeLook(const AppTheme& theme)
{
    SnackLook look;
    look.background = theme.scheme.surfaceContainerHighest;
    look.foreground = theme.isDark() ? QColor(Qt::white) : theme.scheme.onSurface;
    look.actionColor = theme.accentText();
    return look.at(16, 16);
}

using DeletedStorage = std::shared_ptr<StorageRepository>;

// One folder setting for the whole process, returned by reference so that setThumbnailFolder can
// assign to it.
QString& thumbnailFolder()
{
    static QString folder;
    return folder;
}

// An invalid colour, which callers pass as {}, leaves the button's own style alone.
QToolButton* deletedIconButton(char32_t icon, const QString& tooltip, QColor color, QWidget* parent)
{
    QToolButton* button = browserIconButton(icon, tooltip, parent);
    if (color.isValid())
        button->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    return button;
}

// Paints the icon font's glyph into a transparent 18 by 18 pixmap for use as a menu icon. The
// painter is ended before the pixmap is copied into the icon, since a pixmap should not be shared
// while it is being painted on.
QIcon menuGlyph(char32_t icon, const QColor& color)
{
    QPixmap glyph(18, 18);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    paintIcon(painter, QRectF(0, 0, 18, 18), icon, color, 18);
    painter.end();
    return QIcon(glyph);
}

// A menu entry whose icon and text are in the error colour; a click triggers its action and
// closes the menu.
class DestructiveMenuEntry : public QWidget {
public:
    DestructiveMenuEntry(QWidgetAction* action, char32_t icon, const QString& text)
        : m_action(action)
    {
        setObjectName(QStringLiteral("destructiveEntry"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 16, 6);
        row->setSpacing(12);
        auto* glyph = new IconLabel(icon, 18, this);
        glyph->setColor(currentTheme().scheme.error);
        row->addWidget(glyph);
        m_text = new QLabel(text, this);
        m_text->setStyleSheet(QStringLiteral("color: %1").arg(currentTheme().scheme.error.name()));
        row->addWidget(m_text, 1);
    }
    QString text() const { return m_text->text(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go outside the entry cancels the click.
        if (!rect().contains(event->position().toPoint()))
            return;
        // The menu owns the action and is deleted on closing, so the action is held by a guarded
        // pointer and triggered only if it still exists.
        QPointer<QWidgetAction> action(m_action);
        if (auto* menu = qobject_cast<QMenu*>(parentWidget()))
            menu->close();
        if (action)
            action->trigger();
    }

private:
    QWidgetAction* m_action;
    QLabel* m_text = nullptr;
};

} // namespace

// Opens the current role's storage, or throws if it is missing or not initialised. It stands
// outside the unnamed namespace because the restore methods in another source file use it too.
Task<DeletedStorage> trashStorageOf(state::ProviderContainer& container)
{
    DeletedStorage repository = co_await container.readFuture(roleAwareStorageRepositoryProvider);
    if (!repository || !repository->isInitialized())
        throw storageNotInitializedError();
    co_return repository;
}

// One row of the trash: the sport badge, the name, the countdown line and the two buttons; a
// horizontal swipe restores (towards the end) or deletes for good (towards the start).
class RecentlyDeletedScreen::Row : public QWidget {
public:
    // The shortest drag in pixels that counts as a swipe: 79 does nothing, 80 acts.
    static constexpr int swipeDistance = 80;

    // The row copies the id and texts it needs, because the screen's lists can be replaced while
    // the row is still alive.
    Row(RecentlyDeletedScreen* screen, QString id, QString name, QString activityId,
        QString subtitle, bool warning, QWidget* parent)
        : QWidget(parent)
        , m_screen(screen)
        , m_id(std::move(id))
        , m_subtitle(std::move(subtitle))
        , m_warning(warning)
    {
        setFixedHeight(72);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 8, 8);
        row->setSpacing(12);
        auto* badge = new SportIcon(activityId, browserMutedColor(), 20, this);
        badge->setGround(currentTheme().scheme.surfaceContainerHighest);
        badge->setFixedSize(40, 40);
        row->addWidget(badge);
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        // A long name is cut with "…" so the buttons keep their place.
        auto* title = new BrowserElidedLabel(name, this);
        title->setObjectName(QStringLiteral("trashTitle"));
        title->setFont(currentTheme().texts.titleMedium.font());
        column->addWidget(title);
        m_subtitleLabel = new QLabel(m_subtitle, this);
        QFont small = m_subtitleLabel->font();
        small.setPixelSize(12);
        m_subtitleLabel->setFont(small);
        m_subtitleLabel->setObjectName(QStringLiteral("trashSubtitle"));
        m_subtitleLabel->setStyleSheet(QStringLiteral("color: %1").arg(subtitleColor().name()));
        column->addWidget(m_subtitleLabel);
        row->addLayout(column, 1);
        auto* restore
            = deletedIconButton(BrowserIcons::restore, browserText("strategies.restore"), {}, this);
        restore->setObjectName(QStringLiteral("restore"));
        // Passes the id rather than the item, so the screen looks up the current entry at the
        // moment of the click.
        QObject::connect(
            restore, &QToolButton::clicked, this, [this] { m_screen->restoreItem(m_id); });
        row->addWidget(restore);
        auto* erase = deletedIconButton(BrowserIcons::deleteForever,
            browserText("strategies.deleteForever"), currentTheme().scheme.error, this);
        erase->setObjectName(QStringLiteral("deleteForever"));
        QObject::connect(
            erase, &QToolButton::clicked, this, [this] { m_screen->deleteItemForever(m_id); });
        row->addWidget(erase);
    }
    QString subtitle() const { return m_subtitle; }
    QColor subtitleColor() const
    {
        return m_warning ? currentTheme().scheme.error : browserMutedColor();
    }
    int offset() const { return m_offset; }

protected:
    // The base class is not called, since its handler would ignore the event. Accepting the press
    // is what makes the following moves and the release arrive at this row.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressX = event->position().x();
        m_offset = 0;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressX)
            return;
        m_offset = static_cast<int>(event->position().x() - *m_pressX);
        update();
    }
    // Decides the swipe on release. Pressed at 200 and released at 290 the offset is 90, which
    // restores in a left-to-right layout; released at 130 it is -70, too short to act.
    void mouseReleaseEvent(QMouseEvent*) override
    {
        const int offset = m_offset;
        // The drag state is cleared before the action, so the tint disappears even if the user
        // then declines the deletion.
        m_pressX.reset();
        m_offset = 0;
        update();
        // Right-to-left layouts mirror the gesture: there a drag to the left runs from start to
        // end and restores.
        const bool startToEnd = layoutDirection() == Qt::LeftToRight ? offset > 0 : offset < 0;
        if (std::abs(offset) < swipeDistance)
            return;
        if (startToEnd)
            m_screen->restoreItem(m_id);
        else
            m_screen->swipeDelete(m_id);
    }
    // The row itself does not move during a drag. A light tint and an icon behind its contents
    // show which action the release would take.
    void paintEvent(QPaintEvent*) override
    {
        if (m_offset == 0)
            return;
        QPainter painter(this);
        const bool restoring = m_offset > 0;
        QColor back = restoring ? QColor(0x43, 0xA0, 0x47) : currentTheme().scheme.error;
        back.setAlphaF(0.18);
        painter.fillRect(rect(), back);
        // Each icon box is 40 wide and 16 from its edge: in a row 360 wide the right one runs from
        // 304 to 344.
        const QRectF icon
            = restoring ? QRectF(16, 0, 40, height()) : QRectF(width() - 56, 0, 40, height());
        paintIcon(painter, icon, restoring ? BrowserIcons::restore : BrowserIcons::deleteForever,
            restoring ? QColor(0x43, 0xA0, 0x47) : currentTheme().scheme.error, 24);
    }

private:
    RecentlyDeletedScreen* m_screen;
    QString m_id;
    QString m_subtitle;
    bool m_warning;
    QLabel* m_subtitleLabel = nullptr;
    // Has a value only between press and release.
    std::optional<double> m_pressX;
    // Signed distance from the press in pixels, positive to the right; 0 means no drag and nothing
    // to paint.
    int m_offset = 0;
};

// Clamps the tab to 0 or 1, so an argument of 5 opens the templates. This has to happen before
// buildFrame, because m_tab is used as an index into the tab buttons and lists.
RecentlyDeletedScreen::RecentlyDeletedScreen(state::ProviderContainer& container,
    routing::AppRouter* router, int initialTab, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_tab(std::clamp(initialTab, 0, 1))
{
    setObjectName(QStringLiteral("recentlyDeletedScreen"));
    buildFrame();
    // After the first frame: the load checks that the screen is shown, which it is not yet.
    m_loading = true;
    refresh();
    const std::weak_ptr<bool> alive = m_alive;
    Scheduler::current().addPostFrameCallback([this, alive] {
        if (!alive.expired())
            run(loadTrashedItems());
    });
}

RecentlyDeletedScreen::~RecentlyDeletedScreen()
{
    *m_alive = false;
}

// Registers the factory with the router and must run before the route is first opened. The tab
// comes from the route's arguments, and the constructor brings it into range.
void RecentlyDeletedScreen::registerRoute()
{
    routing::AppRouter::setScreenFactory(QStringLiteral("recently-deleted"),
        [](const routing::ScreenArguments& arguments, routing::AppRouter& router, QWidget* parent) {
            return new RecentlyDeletedScreen(router.container(), &router,
                arguments.value(QStringLiteral("initialTab")).toInt(), parent);
        });
}

// Applies to later cleanups of every screen, as the folder is shared.
void RecentlyDeletedScreen::setThumbnailFolder(const QString& folder)
{
    thumbnailFolder() = folder;
}

// Uses the folder set through setThumbnailFolder, or the thumbnail service's default one if none
// was set.
void RecentlyDeletedScreen::cleanupStrategyThumbnails(const QString& strategyId)
{
    const QString folder
        = thumbnailFolder().isEmpty() ? ThumbnailService::defaultFolder() : thumbnailFolder();
    ThumbnailService(folder).cleanupStrategyThumbnails(strategyId);
}

// Counts full periods of 24 hours, not calendar days, by dividing microseconds by the
// 86,400,000,000 in a day. The fraction is dropped, so 47 hours give 1. A deletion time in the
// future gives 0 or a negative number.
int RecentlyDeletedScreen::daysSinceDeletion(const DateTime& deletedAt, const DateTime& now)
{
    return static_cast<int>(
        (now.microsecondsSinceEpoch - deletedAt.microsecondsSinceEpoch) / 86'400'000'000);
}

// An item deleted 3 days ago has purgeDays - 3 left. The clamp keeps overdue items at 0 and stops
// a deletion time in the future from giving more than purgeDays.
int RecentlyDeletedScreen::daysUntilPurge(const DateTime& deletedAt, const DateTime& now)
{
    return std::clamp(purgeDays - daysSinceDeletion(deletedAt, now), 0, purgeDays);
}

// Joins the age, the countdown and the counts with a dot. The branch count appears only when it is
// given and above zero; templates pass none.
QString RecentlyDeletedScreen::subtitleFor(const DateTime& deletedAt, int frames, int objects,
    std::optional<int> branches, const DateTime& now)
{
    const int since = daysSinceDeletion(deletedAt, now);
    QStringList parts;
    // Zero or less reads as today, which also covers a clock that has been set back since the
    // deletion.
    parts.append(since <= 0 ? browserText("strategies.deletedToday")
                            : browserText("strategies.deletedDaysAgo",
                                { { QStringLiteral("days"), int64_t(since) } }));
    parts.append(browserText("strategies.autoDeletesIn",
        { { QStringLiteral("days"), int64_t(daysUntilPurge(deletedAt, now)) } }));
    const auto counted = [](const char* key, int count) {
        return browserText(key, { { QStringLiteral("count"), int64_t(count) } });
    };
    parts.append(counted("strategies.framesCount", frames));
    parts.append(counted("strategies.objectsCount", objects));
    if (branches && *branches > 0)
        parts.append(counted("strategies.branchesCount", *branches));
    return parts.join(QStringLiteral(" · "));
}

// Creates the title bar, the tabs and the page stack once, from the constructor. It ends with
// refresh, so each widget that refresh touches, including the bar's shadow, has to be created
// before that call.
void RecentlyDeletedScreen::buildFrame()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleBar = new QWidget(this);
    titleBar->setFixedHeight(56);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(8, 0, 8, 0);
    auto* back = deletedIconButton(0xE5C4, browserText("general.back"), {}, titleBar);
    QObject::connect(back, &QToolButton::clicked, this, [this] {
        if (m_router)
            m_router->pop();
    });
    routing::markBackControl(back);
    titleRow->addWidget(back);
    m_title = new QLabel(browserText("strategies.recentlyDeleted"), titleBar);
    m_title->setFont(currentTheme().texts.titleLarge.font());
    titleRow->addWidget(m_title, 1);
    m_bulk = deletedIconButton(BrowserIcons::moreVert, QString(), {}, titleBar);
    m_bulk->setObjectName(QStringLiteral("bulkMenu"));
    QObject::connect(m_bulk, &QToolButton::clicked, this, [this] {
        // The menu is built anew for each click, so it takes the theme's current colours, and it
        // deletes itself on closing.
        auto* menu = new QMenu(window());
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* restoreAll
            = menu->addAction(menuGlyph(BrowserIcons::restore, currentTheme().scheme.onSurface),
                browserText("strategies.restoreAll"));
        restoreAll->setData(QStringLiteral("restoreAll"));
        // The destructive entry is drawn in the error colour, its text too.
        auto* empty = new QWidgetAction(menu);
        empty->setDefaultWidget(new DestructiveMenuEntry(
            empty, BrowserIcons::deleteForever, browserText("strategies.emptyTrash")));
        empty->setData(QStringLiteral("emptyTrash"));
        menu->addAction(empty);
        // The entry's own signal: a widget entry reaches the menu's only from the keyboard.
        QObject::connect(empty, &QAction::triggered, this,
            [this] { handleBulkAction(QStringLiteral("emptyTrash")); });
        QObject::connect(menu, &QMenu::triggered, this, [this, empty](QAction* action) {
            // The destructive entry has its own connection above. Without this test a keyboard
            // choice would handle it twice.
            if (action != empty)
                handleBulkAction(action->data().toString());
        });
        // Opens below the button's left corner and returns at once; the choice arrives through the
        // signals.
        menu->popup(m_bulk->mapToGlobal(QPoint(0, m_bulk->height())));
    });
    titleRow->addWidget(m_bulk);
    column->addWidget(titleBar);

    m_tabBar = new QWidget(this);
    auto* tabs = new QHBoxLayout(m_tabBar);
    tabs->setContentsMargins(8, 0, 8, 0);
    // The index captured here is the tab number: 0 for plays, 1 for templates. m_tabButtons and
    // m_lists are filled in the same order.
    for (int i = 0; i < 2; ++i) {
        auto* button = new QToolButton(m_tabBar);
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(18, 18));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(44);
        button->setAutoRaise(true);
        QObject::connect(button, &QToolButton::clicked, this, [this, i] { selectTab(i); });
        tabs->addWidget(button);
        m_tabButtons.push_back(button);
    }
    column->addWidget(m_tabBar);

    m_pages = new QStackedWidget(this);
    m_spinner = new QWidget;
    auto* spinnerBox = new QVBoxLayout(m_spinner);
    spinnerBox->addWidget(new BusyRing(36, 4, m_spinner), 0, Qt::AlignCenter);
    for (int i = 0; i < 2; ++i) {
        auto* page = new QScrollArea;
        page->setWidgetResizable(true);
        page->setFrameShape(QFrame::NoFrame);
        m_pages->addWidget(page);
        m_lists.push_back(page);
    }
    // Added after the two lists, so that page indexes 0 and 1 stay equal to the tab numbers that
    // refresh passes to setCurrentIndex.
    m_pages->addWidget(m_spinner);
    column->addWidget(m_pages, 1);
    m_barShadow = ScrolledBarShadow::attach(m_tabBar);
    refresh();
}

// The numbers come from the loaded lists, so a restore or deletion changes them only after the
// next reload.
QStringList RecentlyDeletedScreen::tabLabels() const
{
    return { browserText("strategies.strategiesTab") + QStringLiteral(" (")
            + QString::number(m_strategies.size()) + QStringLiteral(")"),
        browserText("strategies.templates") + QStringLiteral(" (")
            + QString::number(m_templates.size()) + QStringLiteral(")") };
}

// The menu acts on the shown tab alone, so the other tab's items do not make it appear.
bool RecentlyDeletedScreen::hasBulkMenu() const
{
    return m_tab == 0 ? !m_strategies.empty() : !m_templates.empty();
}

// Only redraws; both lists were read together, so changing tabs needs no new load.
void RecentlyDeletedScreen::selectTab(int tab)
{
    m_tab = std::clamp(tab, 0, 1);
    refresh();
}

// Brings the whole screen in line with m_tab, m_loading and the two lists. While loading it
// updates the tabs and shows the spinner but leaves the old rows in place; otherwise it rebuilds
// both pages.
void RecentlyDeletedScreen::refresh()
{
    const QStringList labels = tabLabels();
    // In tab order, like the labels.
    const char32_t icons[] = { BrowserIcons::sports, BrowserIcons::dashboard };
    const QColor chosen = currentTheme().accentText();
    for (int i = 0; i < 2; ++i) {
        // The glyph is drawn apart: the icon font would turn the label's letters into icons.
        QPixmap glyph(18, 18);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        paintIcon(painter, QRectF(0, 0, 18, 18), icons[i],
            i == m_tab ? chosen : currentTheme().scheme.onSurfaceVariant, 18);
        painter.end();
        m_tabButtons[i]->setIcon(QIcon(glyph));
        m_tabButtons[i]->setText(labels[i]);
        m_tabButtons[i]->setChecked(i == m_tab);
        m_tabButtons[i]->setFont(currentTheme().texts.labelLarge.font());
        // A checked tool button draws a sunken panel of its own: only the underline marks the tab.
        m_tabButtons[i]->setStyleSheet(
            QStringLiteral("QToolButton { background: transparent; border: none; "
                           "border-bottom: 2px solid %1; color: %2; }")
                .arg(i == m_tab ? currentTheme().scheme.primary.name()
                                : QStringLiteral("transparent"),
                    (i == m_tab ? chosen : currentTheme().scheme.onSurfaceVariant).name()));
    }
    // Hidden during a load too, so no bulk action starts from lists that are about to be replaced.
    m_bulk->setVisible(hasBulkMenu() && !m_loading);
    if (m_loading) {
        m_pages->setCurrentWidget(m_spinner);
        return;
    }
    refreshPage(0);
    refreshPage(1);
    m_pages->setCurrentIndex(m_tab);
    // The bar casts its shadow once the shown list scrolls under it.
    m_barShadow->follow(static_cast<QScrollArea*>(m_lists[m_tab]));
}

// Builds a completely new body for one tab from its list, either the empty message or one row per
// item, and then swaps it in. Pointers to earlier rows are invalid afterwards; use rowOf to find
// the current one.
void RecentlyDeletedScreen::refreshPage(int tab)
{
    auto* page = static_cast<QScrollArea*>(m_lists[tab]);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    // Read once, so all rows of the page count their days from the same moment.
    const DateTime now = DateTime::now();
    const bool empty = tab == 0 ? m_strategies.empty() : m_templates.empty();
    if (empty) {
        column->addStretch(1);
        auto* icon = new IconLabel(BrowserIcons::deleteOutline, 80, body);
        icon->setColor(browserMutedColor());
        column->addWidget(icon, 0, Qt::AlignHCenter);
        auto* text = new QLabel(browserText(tab == 0 ? "strategies.noDeletedStrategies"
                                                     : "strategies.noDeletedTemplates"),
            body);
        text->setObjectName(QStringLiteral("trashEmpty"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
        column->addWidget(text);
        column->addStretch(1);
    } else if (tab == 0) {
        for (const Strategy& play : m_strategies) {
            // An item without a deletion time is treated as deleted just now, which gives it the
            // full countdown.
            const DateTime deleted = play.deletedAt().value_or(now);
            auto* row = new Row(this, play.id(), play.name(), play.activityId(),
                subtitleFor(deleted, static_cast<int>(play.frames().size()),
                    static_cast<int>(play.objects().size()),
                    static_cast<int>(play.branches().size()), now),
                daysUntilPurge(deleted, now) <= warningDays, body);
            // rowOf finds the row by this name.
            row->setObjectName(play.id());
            column->addWidget(row);
        }
        column->addStretch(1);
    } else {
        for (const Template& item : m_templates) {
            const DateTime deleted = item.deletedAt().value_or(now);
            auto* row = new Row(this, item.id(), item.name(), item.activityId(),
                subtitleFor(deleted, static_cast<int>(item.frames().size()),
                    static_cast<int>(item.objects().size()), std::nullopt, now),
                daysUntilPurge(deleted, now) <= warningDays, body);
            row->setObjectName(item.id());
            column->addWidget(row);
        }
        column->addStretch(1);
    }
    // takeWidget gives ownership back to the caller, so the old body must be deleted here. On the
    // first build there is none, and deleting null does nothing.
    delete page->takeWidget();
    page->setWidget(body);
}

// Looks through the rows of both tabs, not only the shown one, and returns null if no row carries
// the id.
QWidget* RecentlyDeletedScreen::rowOf(const QString& id) const
{
    for (QWidget* list : m_lists) {
        for (Row* row : findWidgets<Row>(list)) {
            if (row->objectName() == id)
                return row;
        }
    }
    return nullptr;
}

// An id without a row gives an empty string.
QString RecentlyDeletedScreen::rowSubtitle(const QString& id) const
{
    auto* row = dynamic_cast<Row*>(rowOf(id));
    return row ? row->subtitle() : QString();
}

// An id without a row gives an invalid colour.
QColor RecentlyDeletedScreen::rowSubtitleColor(const QString& id) const
{
    auto* row = dynamic_cast<Row*>(rowOf(id));
    return row ? row->subtitleColor() : QColor();
}

// Reads both trash lists and redraws. The results wait in local variables until both reads have
// succeeded, so the two lists change together and a failure leaves the previous ones on display.
// Calling it is also how the other flows bring back a row or drop one.
Task<void> RecentlyDeletedScreen::loadTrashedItems()
{
    const StillShown shown = stillShown();
    state::ProviderContainer& c = container();
    m_loading = true;
    refresh();
    try {
        const DeletedStorage repository = co_await trashStorageOf(c);
        std::vector<Strategy> plays = co_await repository->strategies().getTrashedStrategies();
        std::vector<Template> templates = co_await repository->templates().getTrashedTemplates();
        // The screen may have been destroyed during the reads, so its members must not be touched
        // before this check.
        if (!shown)
            co_return;
        m_strategies = std::move(plays);
        m_templates = std::move(templates);
        m_loading = false;
        refresh();
    } catch (...) {
        if (!shown)
            co_return;
        // Ends the spinner after a failure as well; the earlier rows come back without a message.
        m_loading = false;
        refresh();
    }
}

// Errors use the theme's error colours. Other notices use the raised look and stay for 4000
// milliseconds.
void RecentlyDeletedScreen::showNotice(const QString& text, bool error)
{
    AppSnack snack = AppSnack::of(this);
    if (error)
        snack.show(AppSnackKind::error, SnackLook::errorColour(currentTheme()), text);
    else
        snack.show(AppSnackKind::info, raisedNoticeLook(currentTheme()), text, std::nullopt,
            Scheduler::Milliseconds(4000));
}

// Only asks; the caller deletes. The dialog runs on this screen, so callers must check that it is
// still shown before acting on the answer.
Task<bool> RecentlyDeletedScreen::confirmPermanentDelete(QString name)
{
    ConfirmRequest request;
    request.title = browserText("strategies.deleteForever");
    request.message
        = browserText("strategies.deleteForeverConfirm", { { QStringLiteral("name"), name } });
    request.confirmLabel = browserText("general.delete");
    request.icon = BrowserIcons::deleteForever;
    request.isDestructive = true;
    co_return co_await showConfirm(this, request);
}

// Handles the delete button: finds the item, asks, then deletes it. An unknown id does nothing.
void RecentlyDeletedScreen::deleteItemForever(const QString& id)
{
    // The screen and the id are passed as parameters, not captured. The lambda object is gone once
    // this statement ends, while the coroutine's parameters live in its own frame.
    run([](RecentlyDeletedScreen* self, QString id) -> Task<void> {
        const StillShown shown = self->stillShown();
        for (const Strategy& play : self->m_strategies) {
            if (play.id() == id) {
                // Copied before the dialog, because a reload during the wait would leave a
                // reference into the list dangling.
                const Strategy copy = play;
                const bool confirmed = co_await self->confirmPermanentDelete(copy.name());
                if (confirmed && shown)
                    co_await self->permanentDeleteStrategy(copy, false);
                // Must end the coroutine here: after the wait the loop's iterators may no longer
                // be valid.
                co_return;
            }
        }
        for (const Template& item : self->m_templates) {
            if (item.id() == id) {
                const Template copy = item;
                const bool confirmed = co_await self->confirmPermanentDelete(copy.name());
                if (confirmed && shown)
                    co_await self->permanentDeleteTemplate(copy, false);
                co_return;
            }
        }
    }(this, id));
}

// Like deleteItemForever, but the confirmed row is hidden before the deletion has finished. That
// is why it asks for a reload after a failure.
void RecentlyDeletedScreen::swipeDelete(const QString& id)
{
    run([](RecentlyDeletedScreen* self, QString id) -> Task<void> {
        const StillShown shown = self->stillShown();
        // The item is copied out of its list before the dialog, and an id found in neither list
        // ends the flow without a question.
        std::optional<Strategy> play;
        std::optional<Template> item;
        for (const Strategy& p : self->m_strategies)
            if (p.id() == id)
                play = p;
        for (const Template& t : self->m_templates)
            if (t.id() == id)
                item = t;
        if (!play && !item)
            co_return;
        const bool confirmed
            = co_await self->confirmPermanentDelete(play ? play->name() : item->name());
        if (!confirmed || !shown)
            co_return; // the row springs back
        // Looked up only now, since the rows may have been rebuilt while the dialog was open.
        if (QWidget* row = self->rowOf(id))
            row->hide();
        // The row is gone from view: a failure reads the trash again so that it comes back.
        if (play)
            co_await self->permanentDeleteStrategy(*play, true);
        else
            co_await self->permanentDeleteTemplate(*item, true);
    }(this, id));
}

// Erases one play and what belongs to it, with no message or reload, so that a single deletion and
// emptying the trash can share it. Only a failure of the first step reaches the caller.
Task<void> RecentlyDeletedScreen::eraseStrategy(DeletedStorage repository, Strategy play)
{
    state::ProviderContainer& c = container();
    const QString id = play.id();
    // The play goes first: its share records and pictures are worth nothing without it, and a
    // play left without them is still whole.
    co_await repository->strategies().permanentDeleteStrategy(id);
    // Each cleanup has its own try block, so that one failing does not keep the next from running
    // or make the finished deletion look failed.
    try {
        co_await repository->receivedShares().deleteByStrategyId(id);
    } catch (...) {
    }
    try {
        co_await repository->ownedShares().deleteByStrategyId(id);
    } catch (...) {
    }
    try {
        cleanupStrategyThumbnails(id);
    } catch (...) {
    }
    // Queued only after the local deletion has succeeded, and not awaited. Its error is read and
    // dropped.
    if (const auto coordinator = c.read(syncCoordinatorProvider)) {
        coordinator->queuePermanentDelete(id).then(
            [](const Task<void>& done) { (void)done.error(); });
    }
}

// Erases a play, then refreshes the cache and the list. A failure shows no message; with
// reloadAfterFailure the trash is read again, which swipeDelete needs to bring its hidden row
// back.
Task<void> RecentlyDeletedScreen::permanentDeleteStrategy(Strategy play, bool reloadAfterFailure)
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    // Kept as a flag because the reload has to be awaited, which C++ does not allow inside a catch
    // block.
    bool failed = false;
    try {
        const DeletedStorage repository = co_await trashStorageOf(c);
        co_await eraseStrategy(repository, play);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        if (reloadAfterFailure && shown)
            co_await loadTrashedItems();
        co_return;
    }
    // Runs even if the screen has closed, since the cached list is used beyond it.
    c.invalidate(strategiesMetadataCacheProvider);
    if (shown)
        co_await loadTrashedItems();
}

// The template's form of eraseStrategy: it deletes locally, then queues the cloud deletion without
// waiting. A failed local deletion throws before anything is queued.
Task<void> RecentlyDeletedScreen::eraseTemplate(DeletedStorage repository, Template item)
{
    state::ProviderContainer& c = container();
    co_await repository->templates().permanentDeleteTemplate(item.id());
    if (const auto coordinator = c.read(syncCoordinatorProvider)) {
        coordinator->queueTemplatePermanentDelete(item.id()).then(
            [](const Task<void>& done) { (void)done.error(); });
    }
}

// Follows permanentDeleteStrategy step by step, but makes two caches stale, the templates and
// their groups.
Task<void> RecentlyDeletedScreen::permanentDeleteTemplate(Template item, bool reloadAfterFailure)
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    bool failed = false;
    try {
        const DeletedStorage repository = co_await trashStorageOf(c);
        co_await eraseTemplate(repository, item);
    } catch (...) {
        failed = true;
    }
    if (failed) {
        if (reloadAfterFailure && shown)
            co_await loadTrashedItems();
        co_return;
    }
    c.invalidate(templatesMetadataCacheProvider);
    c.invalidate(templateGroupsCacheProvider);
    if (shown)
        co_await loadTrashedItems();
}

// Receives the string stored as data on the chosen menu entry; any other string is ignored.
// Restoring starts at once, while emptying asks first because it cannot be undone.
void RecentlyDeletedScreen::handleBulkAction(const QString& action)
{
    if (action == QStringLiteral("restoreAll")) {
        run(restoreAll());
    } else if (action == QStringLiteral("emptyTrash")) {
        run([](RecentlyDeletedScreen* self) -> Task<void> {
            const StillShown shown = self->stillShown();
            // Counted before the question, for its text only. emptyTrash takes its own copy of the
            // list after the answer.
            const int count = static_cast<int>(
                self->m_tab == 0 ? self->m_strategies.size() : self->m_templates.size());
            ConfirmRequest request;
            request.title = browserText("strategies.emptyTrash");
            request.message = browserText(
                "strategies.emptyTrashConfirm", { { QStringLiteral("count"), int64_t(count) } });
            request.confirmLabel = browserText("strategies.emptyTrash");
            request.icon = BrowserIcons::deleteForever;
            request.isDestructive = true;
            const bool confirmed = co_await showConfirm(self, request);
            if (confirmed && shown)
                co_await self->emptyTrash();
        }(this));
    }
}

// Erases the items of the shown tab one by one. The first failure ends the loop, and what was
// erased before it stays erased.
Task<void> RecentlyDeletedScreen::emptyTrash()
{
    state::ProviderContainer& c = container();
    const StillShown shown = stillShown();
    // Copied because tab switches and reloads can happen during the waits; the run keeps to the
    // tab and items it started with.
    const int tab = m_tab;
    const std::vector<Strategy> plays = m_strategies;
    const std::vector<Template> templates = m_templates;
    bool failed = false;
    try {
        const DeletedStorage repository = co_await trashStorageOf(c);
        if (tab == 0) {
            for (const Strategy& play : plays)
                co_await eraseStrategy(repository, play);
        } else {
            for (const Template& item : templates)
                co_await eraseTemplate(repository, item);
        }
    } catch (...) {
        failed = true;
    }
    // Needed after a failure too, as part of the items may already be gone.
    if (tab == 0) {
        c.invalidate(strategiesMetadataCacheProvider);
    } else {
        c.invalidate(templatesMetadataCacheProvider);
        c.invalidate(templateGroupsCacheProvider);
    }
    if (!shown)
        co_return;
    // Also after a failure part-way: the items erased before it must leave the list.
    co_await loadTrashedItems();
    // The notice speaks of the whole tab, so it is left out when the loop stopped early.
    if (!failed && shown)
        showNotice(browserText(
            tab == 0 ? "strategies.strategiesTrashEmptied" : "strategies.templatesTrashEmptied"));
}

} // namespace velmora
