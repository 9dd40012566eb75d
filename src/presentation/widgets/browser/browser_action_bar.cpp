/*
 * Builds the browser's action bar, the banner for an open folder, and the panel that lays a sheet
 * over a dimmed background. The widgets hold their settings in a config and report clicks, taps
 * and drops through its optional callbacks; they do not change the browser's data themselves. In
 * the bar, a change of the search slot's height leads to a layout request, which in turn sends the
 * bar's own height after it. The banner sends navigation and drops for a crumb's folder, with an
 * empty target for the root. The panel stacks backdrop, cover and sheet, and a tap or drop outside
 * the sheet goes to the backdrop's callbacks.
 */
#include "presentation/widgets/browser/browser_action_bar.h"

#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_drag.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_search_field.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/sized_controls.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// `fromUcs4` is told the length because a lone code point has no terminator; one above 16 bits
// becomes a surrogate pair.
void setGlyph(QToolButton* button, char32_t icon)
{
    button->setText(QString::fromUcs4(&icon, 1));
}

struct SortChoice {
    BrowserSortOption option;
    const char* key;
};
// The order here is the order of the menu's entries.
constexpr SortChoice sortChoices[] = {
    { BrowserSortOption::name, "strategies.sortByName" },
    { BrowserSortOption::dateModified, "strategies.sortByDateModified" },
    { BrowserSortOption::dateCreated, "strategies.sortByDateCreated" },
};

} // namespace

// Sets up the rows first, then connects the two animated heights, and only then applies the
// initial state through the same setters used later. The setters touch the toggle, the field, the
// slot and the progress strip, so all of these have to exist by then.
BrowserActionBar::BrowserActionBar(Config config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    column->addLayout(row);

    m_searchToggle = browserIconButton(BrowserIcons::search, m_config.searchHint, this);
    // The click only reports. The slot opens or closes when `setSearchOpen` is called, so the
    // glyph and the field follow the owner's state.
    QObject::connect(m_searchToggle, &QToolButton::clicked, this, [this] {
        if (m_config.onToggleSearch)
            m_config.onToggleSearch();
    });
    row->addWidget(m_searchToggle);
    for (QWidget* chip : m_config.chips) {
        // The chips and actions become children of the bar and are destroyed with it. Chips share
        // the free width equally, while actions keep their own.
        chip->setParent(this);
        row->addWidget(chip, 1);
    }
    // Without chips, the stretch takes the free width and keeps the actions at the far end.
    if (m_config.chips.empty())
        row->addStretch(1);
    for (QWidget* action : m_config.actions) {
        action->setParent(this);
        row->addWidget(action);
    }
    // The button needs both a current option and a callback at construction; `setSortOption` does
    // not add it later.
    if (m_config.sortOption && m_config.onSortChanged) {
        m_sort = browserIconButton(BrowserIcons::sort, browserText("strategies.sortBy"), this);
        QObject::connect(m_sort, &QToolButton::clicked, this, [this] { openSortMenu(); });
        row->addWidget(m_sort);
    }
    if (m_config.viewMode && m_config.onViewModeChanged) {
        m_viewMode = browserIconButton(BrowserIcons::viewList, QString(), this);
        m_viewMode->setObjectName(QStringLiteral("viewModeToggle"));
        QObject::connect(m_viewMode, &QToolButton::clicked, this, [this] {
            if (!m_config.viewMode || !m_config.onViewModeChanged)
                return;
            m_config.onViewModeChanged(*m_config.viewMode == BrowserViewMode::grid
                    ? BrowserViewMode::list
                    : BrowserViewMode::grid);
        });
        QWidget* shown = m_viewMode;
        // A wrapper that returns null leaves the bare button in the row.
        if (m_config.viewModeButtonWrapper) {
            if (QWidget* wrapped = m_config.viewModeButtonWrapper(m_viewMode))
                shown = wrapped;
        }
        row->addWidget(shown);
    }

    // The field stands at its own height in a slot that opens and closes around it.
    m_searchSlot = new QWidget(this);
    m_searchSlot->setObjectName(QStringLiteral("searchSlot"));
    m_searchSlot->setFixedHeight(0);
    m_search = new AppSearchField({ .hint = m_config.searchHint,
                                      .onChanged =
                                          [this](const QString& text) {
                                              if (m_config.onSearchChanged)
                                                  m_config.onSearchChanged(text);
                                          },
                                      .debounce = m_config.searchDebounce,
                                      .onDismiss =
                                          [this] {
                                              if (m_config.onToggleSearch)
                                                  m_config.onToggleSearch();
                                          } },
        m_searchSlot);
    m_field = m_search->field();
    // The slot has no layout, so the field is placed by hand whenever the slot is resized.
    m_searchSlot->installEventFilter(this);
    column->addWidget(m_searchSlot);
    // Drives the slot's height frame by frame. It is hidden only at height 0 and while the search
    // is meant to be closed, so a reopening that starts from 0 does not hide it again.
    m_searchShown.onChanged([this] {
        m_searchSlot->setFixedHeight(m_searchShown.value());
        if (m_searchShown.value() == 0 && !m_config.searchOpen)
            m_searchSlot->hide();
    });

    m_progressBar = new QWidget(this);
    m_progressBar->setFixedHeight(2);
    // Its room stays while hidden: a bar that came and went would move the views below it,
    // and every card with them.
    QSizePolicy keepRoom = m_progressBar->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_progressBar->setSizePolicy(keepRoom);
    column->addWidget(m_progressBar);

    m_height.onChanged([this] { setFixedHeight(m_height.value()); });
    // A bar built open stands open from its first frame.
    if (m_config.searchOpen)
        m_searchShown.jumpTo(m_search->sizeHint().height());
    else
        m_searchSlot->hide();
    // Also sets the glyph and, for a bar built open, the focus. The height is already at its
    // target then, so nothing is left to slide.
    setSearchOpen(m_config.searchOpen);
    setProgress(m_config.progress);
    refreshToggles();
}

BrowserActionBar::~BrowserActionBar() = default;

void BrowserActionBar::clearSearchText()
{
    m_search->setTextQuietly(QString());
}

void BrowserActionBar::setSearchTextQuietly(const QString& text)
{
    m_search->setTextQuietly(text);
}

// Opening shows the slot before its height starts to grow. Closing leaves it visible while it
// shrinks; the height listener hides it on reaching 0. Calling this does not run `onToggleSearch`,
// so the owner can call it from that callback without a loop.
void BrowserActionBar::setSearchOpen(bool open)
{
    m_config.searchOpen = open;
    setGlyph(m_searchToggle, open ? BrowserIcons::searchOff : BrowserIcons::search);
    if (open) {
        m_searchSlot->show();
        m_searchShown.animateTo(m_search->sizeHint().height());
        m_field->setFocus();
    } else {
        m_searchShown.animateTo(0);
    }
}

void BrowserActionBar::placeSearch()
{
    // The height is the field's own and not the slot's, so a half-open slot cuts the field off
    // instead of squeezing it.
    m_search->setGeometry(0, 0, m_searchSlot->width(), m_search->sizeHint().height());
}

// The panel moves to the height its rows ask for; the first one it takes at once.
void BrowserActionBar::followNaturalHeight()
{
    if (!layout())
        return;
    // The layout's hint comes from the rows and not from the bar's present height, so the heights
    // set during the animation do not shift their own target.
    const int natural = layout()->sizeHint().height();
    if (!m_heightPlaced) {
        m_heightPlaced = true;
        m_height.jumpTo(natural);
        setFixedHeight(natural);
        return;
    }
    m_height.animateTo(natural);
}

// A layout request arrives when a row's size needs change, such as at each step of the search
// slot; polish comes before the first show. Both still go on to the base class.
bool BrowserActionBar::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish)
        followNaturalHeight();
    return QWidget::event(event);
}

bool BrowserActionBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_searchSlot && event->type() == QEvent::Resize)
        placeSearch();
    return QWidget::eventFilter(watched, event);
}

void BrowserActionBar::setViewMode(BrowserViewMode mode)
{
    m_config.viewMode = mode;
    refreshToggles();
}

void BrowserActionBar::setSortOption(BrowserSortOption option)
{
    m_config.sortOption = option;
    refreshToggles();
}

// An empty value hides the strip, and 0 shows it without a fill. The strip paints nothing itself:
// the bar draws the fill in its own `paintEvent`, so a new value needs `update` even when the
// visibility stays the same.
void BrowserActionBar::setProgress(std::optional<double> progress)
{
    m_config.progress = progress;
    m_progressBar->setVisible(progress.has_value());
    update();
}

void BrowserActionBar::refreshToggles()
{
    if (m_viewMode && m_config.viewMode) {
        // Glyph and tooltip name the mode a click leads to, not the present one: in grid mode the
        // button shows the list glyph.
        const bool grid = *m_config.viewMode == BrowserViewMode::grid;
        setGlyph(m_viewMode, grid ? BrowserIcons::viewList : BrowserIcons::gridView);
        m_viewMode->setToolTip(
            browserText(grid ? "strategies.switchToList" : "strategies.switchToGrid"));
    }
}

QMenu* BrowserActionBar::sortMenu() const
{
    return m_sortMenu;
}

// Builds a new menu at each opening, so the check mark reflects the option held at that moment.
// Only one menu is kept open, and it deletes itself on closing.
void BrowserActionBar::openSortMenu()
{
    if (!m_config.sortOption || !m_config.onSortChanged)
        return;
    if (m_sortMenu)
        m_sortMenu->close();
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    useSizedMenuEntries(menu);
    m_sortMenu = menu;
    // A closed menu is destroyed later, perhaps when its successor is already stored. Comparing
    // the pointers keeps the old menu from clearing the new one.
    QObject::connect(menu, &QObject::destroyed, this, [this, menu] {
        if (m_sortMenu == menu)
            m_sortMenu = nullptr;
    });
    QAction* current = nullptr;
    for (const SortChoice& choice : sortChoices) {
        QAction* action = menu->addAction(browserText(choice.key));
        action->setCheckable(true);
        action->setChecked(choice.option == *m_config.sortOption);
        // The enum value travels with the action as an int and is cast back when the entry is
        // triggered. Picking the checked entry reports too.
        action->setData(static_cast<int>(choice.option));
        if (action->isChecked())
            current = action;
    }
    QObject::connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (m_config.onSortChanged)
            m_config.onSortChanged(static_cast<BrowserSortOption>(action->data().toInt()));
    });
    menu->setActiveAction(current);
    // The menu opens with the current entry at the button's lower left corner. If no entry
    // matches, `current` is null and the menu's top goes there.
    menu->popup(m_sort->mapToGlobal(QPoint(0, m_sort->height())), current);
}

void BrowserActionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const AppTheme& theme = currentTheme();
    paintBrowserPanel(
        painter, QRectF(rect()).adjusted(2, 1, -2, -3), 12, theme.scheme.surfaceContainer, 2);
    // The fill covers the clamped share of the strip: at 200 wide, 0.25 fills 50 and 1.4 fills all
    // 200.
    if (m_config.progress && m_progressBar->isVisible()) {
        const QRect bar = m_progressBar->geometry();
        painter.fillRect(QRectF(bar.left(), bar.top(),
                             bar.width() * std::clamp(*m_config.progress, 0.0, 1.0), bar.height()),
            browserAccentColor());
    }
}

// ---- scope banner

namespace {

// A crumb of the banner: its label, a tap area and, when drops are taken, a drop target.
class Crumb : public QWidget {
public:
    // An empty `onDrop` makes a crumb that can only be tapped. Otherwise any dragged id is
    // accepted, and deciding what the drop means is left to the callback.
    Crumb(QString label, std::function<void()> onTap,
        std::function<void(const QString& draggedId)> onDrop, QWidget* parent)
        : QWidget(parent)
        , m_label(std::move(label))
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("browserCrumb"));
        if (onDrop) {
            // The drop area's callbacks can run when the crumb is already gone, so they reach it
            // through a guarded pointer.
            const QPointer<Crumb> self(this);
            new BrowserDropArea(this,
                { .accepts = [](const QString&) { return true; },
                    .onHover =
                        [self](bool on) {
                            if (!self)
                                return;
                            self->m_hovered = on;
                            self->update();
                        },
                    .onDrop =
                        [self, onDrop](const QString& id) {
                            // The hover mark is cleared before the callback, which may rebuild the
                            // banner and destroy this crumb; the crumb is not touched afterwards.
                            if (self)
                                self->m_hovered = false;
                            onDrop(id);
                        } });
        }
    }
    QString label() const { return m_label; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(currentTheme().texts.labelSmall.font());
        // Leaves 6 on the left and right of the text and 3 above and below it.
        return { static_cast<int>(metrics.horizontalAdvance(m_label)) + 12,
            static_cast<int>(metrics.height()) + 6 };
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release counts only inside the crumb, so sliding off before letting go cancels the
        // tap. The callback comes last, as it may remove the crumb.
        if (rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_hovered) {
            painter.setPen(QPen(browserAccentColor(), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        painter.setFont(currentTheme().texts.labelSmall.font());
        painter.setPen(browserMutedColor());
        painter.drawText(rect(), Qt::AlignCenter, m_label);
    }

private:
    QString m_label;
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

} // namespace

// Lays out the up button, the folder icon, and a column of crumbs, title and details. Texts and
// colours are taken from the config here, once; the panel's `setBanner` exists to swap in a banner
// for another folder.
BrowserScopeBanner::BrowserScopeBanner(Config config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setFixedHeight(84);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 16, 10);
    row->setSpacing(8);
    m_up = browserIconButton(BrowserIcons::arrowUpward, browserText("general.back"), this);
    QObject::connect(m_up, &QToolButton::clicked, this, [this] { goUp(); });
    row->addWidget(m_up);
    auto* icon = new IconLabel(BrowserIcons::folderOpen, 32, this);
    icon->setColor(tint());
    row->addWidget(icon);

    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* crumbs = new QScrollArea(this);
    crumbs->setFrameShape(QFrame::NoFrame);
    crumbs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    crumbs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    crumbs->setWidgetResizable(true);
    crumbs->viewport()->setAutoFillBackground(false);
    crumbs->setStyleSheet(QStringLiteral("background: transparent"));
    auto* crumbRow = new QWidget;
    auto* crumbLayout = new QHBoxLayout(crumbRow);
    crumbLayout->setContentsMargins(0, 0, 0, 0);
    crumbLayout->setSpacing(2);
    // Returns an empty function when the banner takes no drops, which tells `Crumb` to make no
    // drop area. Otherwise the drop passes on the selection's batch for the dragged id, together
    // with the crumb's folder.
    const auto dropFor
        = [this](std::optional<QString> target) -> std::function<void(const QString&)> {
        if (!m_config.onDrop)
            return {};
        return [this, target](const QString& draggedId) {
            m_config.onDrop(m_config.selection.batchFor(draggedId), target);
        };
    };
    // The helper itself runs only in this constructor and may capture by reference. The callbacks
    // it makes live on with the crumb, so they hold `target` by value.
    const auto addCrumb = [&](const QString& label, std::optional<QString> target) {
        auto* crumb = new Crumb(
            label,
            [this, target] {
                if (m_config.onNavigate)
                    m_config.onNavigate(target);
            },
            dropFor(target), crumbRow);
        crumbLayout->addWidget(crumb);
        m_crumbs.push_back(crumb);
    };
    addCrumb(m_config.rootLabel, std::nullopt);
    // The last folder gets no crumb, as the title shows it: a path A, B, C gives root, A, B with C
    // below. Writing `i + 1 < size()` also keeps an empty path right, where `size() - 1` would
    // wrap around.
    for (std::size_t i = 0; i + 1 < m_config.path.size(); ++i) {
        auto* separator = new IconLabel(BrowserIcons::chevronRight, 14, crumbRow);
        separator->setColor(browserMutedColor());
        crumbLayout->addWidget(separator);
        addCrumb(m_config.path[i].name, m_config.path[i].id);
    }
    crumbLayout->addStretch(1);
    crumbs->setWidget(crumbRow);
    // Taken after the last crumb is added, so the hint covers the finished row.
    crumbs->setFixedHeight(crumbRow->sizeHint().height());
    // Scrolled to its end once laid out, so that the innermost crumbs stay visible.
    crumbs->horizontalScrollBar()->setValue(crumbs->horizontalScrollBar()->maximum());
    QScrollBar* along = crumbs->horizontalScrollBar();
    // The range is known only after layout, so the value set above is not enough. Each later
    // change of range, such as from a resize, moves the row to its end again.
    QObject::connect(along, &QScrollBar::rangeChanged, along,
        [along](int, int maximum) { along->setValue(maximum); });
    column->addWidget(crumbs);

    // The folder's name and its details, each on one line cut with an ellipsis.
    auto* title = new OneLineLabel(this->title(), this);
    title->setObjectName(QStringLiteral("scopeTitle"));
    title->setFont(currentTheme().texts.titleLarge.font());
    column->addWidget(title);
    auto* details = new OneLineLabel(this->details(), this);
    details->setObjectName(QStringLiteral("scopeDetails"));
    details->setFont(currentTheme().texts.bodySmall.font());
    details->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    column->addWidget(details);
    row->addLayout(column, 1);
    // The sheet's rounded top cuts the banner's ground.
    RoundedClip::apply(this, 18, std::nullopt, RoundedClip::Corners::top);
}

QString BrowserScopeBanner::title() const
{
    return m_config.path.empty() ? QString() : m_config.path.back().name;
}

// Joins the folder's description, flattened to one line, with the count. The description
// "Breakouts" and the count label "3 items" give "Breakouts · 3 items". A missing or blank
// description leaves the count alone.
QString BrowserScopeBanner::details() const
{
    QString count;
    if (m_config.countLabel) {
        if (auto label = m_config.countLabel(m_config.count))
            count = *label;
    }
    // The standard label steps in when there is no `countLabel` or it gives no value.
    if (count.isNull())
        count = browserFolderCountLabel(m_config.count);
    if (!m_config.path.empty() && m_config.path.back().description) {
        const QString description = browserOneLine(*m_config.path.back().description);
        if (!description.isEmpty())
            return description + QStringLiteral(" · ") + count;
    }
    return count;
}

// The folder's colour is read with its alpha. At the root, or for a folder without a colour, the
// accent is used.
QColor BrowserScopeBanner::tint() const
{
    if (!m_config.path.empty() && m_config.path.back().color)
        return QColor::fromRgba(static_cast<QRgb>(*m_config.path.back().color));
    return browserAccentColor();
}

// From A, B, C this goes to B. From a single folder, or an empty path, it goes to the root, which
// is the empty target.
void BrowserScopeBanner::goUp()
{
    if (!m_config.onNavigate)
        return;
    if (m_config.path.size() >= 2)
        m_config.onNavigate(m_config.path[m_config.path.size() - 2].id);
    else
        m_config.onNavigate(std::nullopt);
}

void BrowserScopeBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor surface = currentTheme().scheme.surface;
    const QColor colour = tint();
    // The tone is applied twice, the second time over the result of the first, for a stronger
    // tint. The ground stops 2 above the bottom to leave room for the half-transparent line.
    painter.fillRect(
        rect().adjusted(0, 0, 0, -2), Tones::container(colour, Tones::container(colour, surface)));
    QColor line = colour;
    line.setAlphaF(0.5);
    painter.fillRect(QRect(0, height() - 2, width(), 2), line);
}

// ---- scope panel

class BrowserScopePanel::Backdrop : public QWidget {
public:
    // Puts the background, when there is one, below a cover that takes the mouse in its place.
    // Drops are taken on the whole backdrop, and only when the panel has a callback for them.
    Backdrop(BrowserScopePanel* panel, QWidget* background)
        : QWidget(panel)
        , m_panel(panel)
        , m_background(background)
    {
        if (m_background) {
            m_background->setParent(this);
            // Seen, never touched.
            m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Mouse transparency alone would leave the keyboard, so the background is disabled as
            // well.
            m_background->setEnabled(false);
            m_background->show();
        }
        m_cover = new Cover(this);
        if (m_panel->m_config.onBackdropDrop) {
            const QPointer<Backdrop> self(this);
            new BrowserDropArea(this,
                { .accepts = [](const QString&) { return true; },
                    .onHover =
                        [self](bool on) {
                            if (!self)
                                return;
                            self->m_hovered = on;
                            self->m_cover->update();
                        },
                    .onDrop =
                        [self](const QString& id) {
                            if (!self)
                                return;
                            self->m_hovered = false;
                            // The callback may tear down the panel, and the stored function with
                            // it. Calling a local copy keeps the function alive until it returns.
                            const auto drop = self->m_panel->m_config.onBackdropDrop;
                            drop(id);
                        } });
        }
    }
    bool hovered() const { return m_hovered; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_background)
            m_background->setGeometry(rect());
        m_cover->setGeometry(rect());
        // Keeps the cover above the background, or the dimming and the closing tap would be lost.
        m_cover->raise();
    }

private:
    class Cover : public QWidget {
    public:
        explicit Cover(Backdrop* owner)
            : QWidget(owner)
            , m_owner(owner)
        {
        }

    protected:
        // Accepting the press keeps it from travelling on to the parents.
        void mousePressEvent(QMouseEvent* event) override { event->accept(); }
        void mouseReleaseEvent(QMouseEvent* event) override
        {
            // Only a release inside the cover closes the panel. Nothing follows the callback,
            // since it may destroy the panel and this cover.
            if (rect().contains(event->position().toPoint()) && m_owner->m_panel->m_config.onClose)
                m_owner->m_panel->m_config.onClose();
        }
        void paintEvent(QPaintEvent*) override
        {
            QPainter painter(this);
            QColor cover = currentTheme().scheme.surface;
            // While a drag hovers, the cover thins so that the background shows more clearly as
            // the target.
            cover.setAlphaF(m_owner->m_hovered ? 0.25 : 0.55);
            painter.fillRect(rect(), cover);
            if (m_owner->m_hovered) {
                painter.setPen(QPen(browserAccentColor(), 3));
                // Half the pen's width of 3, so the whole frame stays inside the cover.
                painter.drawRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
            }
        }

    private:
        Backdrop* m_owner;
    };

    BrowserScopePanel* m_panel;
    QWidget* m_background;
    Cover* m_cover;
    bool m_hovered = false;
};

namespace {

class Sheet : public QWidget {
public:
    Sheet(QColor tint, QWidget* parent)
        : QWidget(parent)
        , m_tint(tint)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintBrowserPanel(painter, QRectF(rect()).adjusted(2, 0, -2, -4), 20,
            Tones::container(m_tint, currentTheme().scheme.surface), 12);
    }

private:
    QColor m_tint;
};

} // namespace

// The backdrop reads the panel's config in its constructor, so the config has to be in place
// first. The sheet is created after the backdrop and therefore lies above it. Banner and content
// are optional; both are moved into the sheet, where the content takes the height left over.
BrowserScopePanel::BrowserScopePanel(Config config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    m_backdrop = new Backdrop(this, m_config.background);
    m_sheet = new Sheet(m_config.tint, this);
    auto* column = new QVBoxLayout(m_sheet);
    column->setContentsMargins(4, 2, 4, 8);
    column->setSpacing(0);
    if (m_config.banner) {
        m_config.banner->setParent(m_sheet);
        column->addWidget(m_config.banner);
    }
    if (m_config.content) {
        m_config.content->setParent(m_sheet);
        column->addWidget(m_config.content, 1);
    }
}

// Replaces the banner and deletes the old one at once, so pointers to it or its crumbs end here.
// `banner` must not be the one already in place; null just removes it.
void BrowserScopePanel::setBanner(BrowserScopeBanner* banner)
{
    auto* column = static_cast<QVBoxLayout*>(m_sheet->layout());
    if (m_config.banner) {
        column->removeWidget(m_config.banner);
        delete m_config.banner;
    }
    m_config.banner = banner;
    if (banner) {
        banner->setParent(m_sheet);
        // Index 0 keeps the banner above the content, which is already in the column.
        column->insertWidget(0, banner);
        // Changing a widget's parent hides it, so it has to be shown again.
        banner->show();
    }
}

QWidget* BrowserScopePanel::backdrop() const
{
    return m_backdrop;
}

bool BrowserScopePanel::isBackdropHovered() const
{
    return m_backdrop->hovered();
}

// Centres the sheet with at least 24 on either side, 8 above and 24 below. A panel of 400 by 600
// gives x 24, y 8, width 352 and height 568, unless `maxSheetWidth` is smaller. In a panel too
// small for the margins the size stops at 0 instead of going negative.
QRect BrowserScopePanel::sheetRect() const
{
    const int available = std::max(0, width() - 48);
    const int w = std::min(available, maxSheetWidth);
    return { (width() - w) / 2, 8, w, std::max(0, height() - 8 - 24) };
}

// The panel has no layout of its own, so both layers are placed here. The backdrop fills
// everything, also behind the sheet, and the sheet is raised to stay on top.
void BrowserScopePanel::resizeEvent(QResizeEvent*)
{
    m_backdrop->setGeometry(rect());
    m_sheet->setGeometry(sheetRect());
    m_sheet->raise();
}

} // namespace velmora
