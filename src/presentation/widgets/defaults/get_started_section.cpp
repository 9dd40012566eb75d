/*
 * Shows the built-in folders and a door to one sport's library under a collapsible header, as a
 * list or as a sideways strip. rebuild() reads the providers into m_folders, m_door and
 * m_collapsed, and rebuildBody() makes new widgets from them only when something differs. Opening
 * a folder in the list is local state in m_expanded and goes straight to rebuildBody(). Either way
 * changed() comes last, placing the children and telling the owner about the new height, which is
 * computed from the same state.
 */
#include "presentation/widgets/defaults/get_started_section.h"

#include "data/providers/content/default_content_providers.h"
#include "data/services/content/default_entry_text.h"
#include "presentation/helpers/default_content_labels.h"
#include "presentation/providers/library/library_providers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/edge_fade_scroll_hint.h"
#include "presentation/widgets/defaults/default_entry_row.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/tap_row.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace velmora {

namespace {

constexpr int stripGap = 12;

// The strip's sideways scrolling: the wheel's vertical turns move it too, and a press-drag
// with the mouse (or a finger, as the mouse Qt makes of it) pulls it along. A drag is no tap:
// the card under it never sees its release.
class StripArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    // Drags that start on the canvas or any of its cards.
    void pullWith(QWidget* canvas)
    {
        // Reaches the widgets that exist at this moment, nested ones included, so it has to be
        // called after the cards are on the canvas.
        canvas->installEventFilter(this);
        for (QWidget* part : canvas->findChildren<QWidget*>())
            part->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            // Global positions are used because the canvas moves under the pointer during a drag,
            // which would distort local ones.
            m_pressAt = mouse->globalPosition().x();
            m_pressValue = horizontalScrollBar()->value();
            m_pressed = true;
            m_dragging = false;
            // The gaps between the cards take the press too, so that the drag's moves come here.
            if (watched == widget()) {
                event->accept();
                return true;
            }
            // A press on a card goes on to the card, since it may still turn out to be a tap.
            break;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!m_pressed || !(mouse->buttons() & Qt::LeftButton))
                break;
            // Below the platform's drag distance the movement still counts as a tap. Once past it,
            // the strip follows the pointer even when it comes back close to the start.
            const double moved = mouse->globalPosition().x() - m_pressAt;
            if (!m_dragging && std::abs(moved) < QApplication::startDragDistance())
                break;
            m_dragging = true;
            // Always measured from the press, so rounding does not add up: a value of 100 at the
            // press and a pull of 40 to the left give 140.
            horizontalScrollBar()->setValue(m_pressValue - static_cast<int>(std::lround(moved)));
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                break;
            const bool dragged = m_dragging;
            // Both flags are cleared before the release is swallowed or passed on, so the next
            // press starts afresh.
            m_pressed = false;
            m_dragging = false;
            if (dragged)
                return true;
            break;
        }
        default:
            break;
        }
        // The base class filters its widget's events too, to keep the scroll bars in step with the
        // canvas size, so what is not consumed must reach it.
        return QScrollArea::eventFilter(watched, event);
    }

    void wheelEvent(QWheelEvent* event) override
    {
        const QPoint delta = event->angleDelta();
        // A sideways turn wins over a vertical one. A usual wheel notch of 120 moves the strip by
        // 60.
        const int steps = delta.x() != 0 ? delta.x() : delta.y();
        if (steps == 0) {
            event->ignore();
            return;
        }
        QScrollBar* bar = horizontalScrollBar();
        const int before = bar->value();
        bar->setValue(before - steps / 2);
        // At either end the bar does not move and the event stays unaccepted, so the page around
        // the strip can scroll instead.
        event->setAccepted(bar->value() != before);
    }

private:
    double m_pressAt = 0;
    int m_pressValue = 0;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace

GetStartedSection::GetStartedSection(
    state::ProviderContainer& container, Config config, QWidget* parent)
    : HolderWidget(container, parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("getStartedSection"));
    auto* header = new TapRow([this] { toggleCollapsed(); }, this);
    header->setObjectName(QStringLiteral("getStartedHeader"));
    header->setAccessibleName(browserText("defaults.getStarted"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(sideMargin, 0, sideMargin, 0);
    row->setSpacing(8);
    auto* icon = new IconLabel(ShellIcons::autoAwesome, 20, header);
    icon->setColor(browserAccentColor());
    row->addWidget(icon);
    auto* title = new QLabel(browserText("defaults.getStarted"), header);
    QFont font = currentTheme().texts.titleSmall.font();
    font.setBold(true);
    title->setFont(font);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title);
    row->addStretch(1);
    m_chevron = new IconLabel(BrowserIcons::expandMore, 24, header);
    m_chevron->setColor(browserMutedColor());
    row->addWidget(m_chevron);
    // Clicks on the icons fall through to the header, which handles the tap for its whole width.
    for (QWidget* child : { static_cast<QWidget*>(icon), static_cast<QWidget*>(m_chevron) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_header = header;
    // The header and the chevron must exist by now, as rebuildBody() uses both. m_notify is set
    // afterwards, so that the first build does not call the owner back while it is still
    // constructing the section.
    rebuildNow();
    m_notify = true;
}

std::vector<DefaultFolder> GetStartedSection::foldersFor(
    const std::vector<DefaultEntry>& all, const QStringList& activityIds)
{
    std::vector<DefaultFolder> out;
    for (DefaultFolder& folder : defaultFoldersFor(all, activityIds)) {
        if (folder.kind != DefaultEntryKind::rule)
            out.push_back(std::move(folder));
    }
    return out;
}

// Exactly one selected sport decides the door; with none or several the library's current sport
// does.
QString GetStartedSection::doorSport(const QStringList& activityIds, const QString& librarySport)
{
    return activityIds.size() == 1 ? activityIds.front() : librarySport;
}

void GetStartedSection::rebuild()
{
    const QString sport
        = doorSport(m_config.activityIds, container().read(libraryActivityProvider));
    if (!m_watching || sport != m_watchedSport) {
        // Watches change only with the door's sport: closing the only watch of a holder that is
        // disposed when unwatched would build it afresh on every rebuild.
        const auto keepSports
            = container().listen(librarySportsProvider, [](const auto&, const auto&) {});
        // keepSports still listens to the sports provider while the old watches are dropped and
        // lives until the end of this block, so the provider has a listener throughout the switch.
        clearWatches();
        watch(allDefaultStrategiesProvider);
        watch(libraryActivityProvider);
        watch(librarySportsProvider);
        watch(libraryCatalogueProvider(sport));
        watch(getStartedCollapsedProvider);
        m_watching = true;
        m_watchedSport = sport;
    }
    // Without a value, as while loading, the entries count as an empty list and the section has no
    // folders.
    const auto all = container().read(allDefaultStrategiesProvider);
    std::vector<DefaultFolder> folders
        = foldersFor(all.value().value_or(std::vector<DefaultEntry> {}), m_config.activityIds);

    std::optional<LibraryDoorInfo> door;
    const auto sports = container().read(librarySportsProvider);
    // The door exists only if the sport is in the library's list; an unknown sport, or a list not
    // yet loaded, leaves it empty.
    for (const SportSummary& summary : sports.value().value_or(std::vector<SportSummary> {})) {
        if (summary.first != sport)
            continue;
        const auto catalogue = container().read(libraryCatalogueProvider(sport));
        std::vector<DefaultEntry> preview
            = catalogue.value().value_or(std::vector<DefaultEntry> {});
        // A card shows four pictures at most, and a shorter list also keeps the comparison with
        // m_door below small.
        if (preview.size() > 4)
            preview.resize(4);
        door = LibraryDoorInfo { sport, summary.second, std::move(preview) };
        break;
    }
    const auto stored = container().read(getStartedCollapsedProvider);
    // Open only when a stored false is known. While the setting is loading or has failed the
    // section counts as collapsed, so it does not open and then snap shut.
    const bool collapsed = !(stored.hasValue() && !*stored.value());

    // An unchanged result keeps the existing widgets, and with them the strip's scroll position.
    // m_built lets the first run through even when everything equals the defaults.
    if (m_built && folders == m_folders && door == m_door && collapsed == m_collapsed)
        return;
    m_built = true;
    m_folders = std::move(folders);
    m_door = std::move(door);
    m_collapsed = collapsed;
    rebuildBody();
}

// m_collapsed is left alone here: the provider takes the change, and its watch brings the new
// value back through rebuild(). The outcome of the task is discarded.
void GetStartedSection::toggleCollapsed()
{
    container().notifier(getStartedCollapsedProvider)->toggle().then([](const Task<void>& done) {
        (void)done.error();
    });
}

void GetStartedSection::toggleFolder(DefaultEntryKind kind)
{
    const int key = static_cast<int>(kind);
    if (m_expanded.contains(key))
        m_expanded.remove(key);
    else
        m_expanded.insert(key);
    // Calls rebuildBody() directly because rebuild() does not compare m_expanded and would return
    // early.
    rebuildBody();
}

void GetStartedSection::rebuildBody()
{
    // The call can come from a tap inside the old body, so deleting it at once would destroy a
    // widget that is still handling its event. It is hidden now and deleted from the event loop.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    m_header->setVisible(!isAbsent());
    m_chevron->setCodePoint(m_collapsed ? BrowserIcons::expandMore : ShellIcons::expandLess);
    if (!isAbsent() && !m_collapsed) {
        m_body = m_config.viewMode == BrowserViewMode::list ? buildList() : buildStrip();
        // A child added to a parent that is already visible stays hidden until it is shown.
        m_body->show();
    }
    changed();
}

QWidget* GetStartedSection::buildList()
{
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("getStartedList"));
    // The callbacks capture this and may be called after the section is gone; m_alive ends with
    // the section, so an expired pointer tells them to do nothing.
    const std::weak_ptr<bool> alive = m_alive;
    int y = 0;
    const auto add = [&](QWidget* row, int indent, int height) {
        // The indent is stored on the row so that place() can work out the width again; the width
        // set here may predate the layout.
        row->setProperty("indent", indent);
        row->setGeometry(indent, y, std::max(0, width() - 2 * sideMargin - indent), height);
        y += height + 4;
    };
    for (const DefaultFolder& folder : m_folders) {
        // The kind is copied for the callback, since m_folders is replaced on a later rebuild.
        const DefaultEntryKind kind = folder.kind;
        BrowserCallbacks callbacks;
        callbacks.onToggleFolder = [this, alive, kind](const QString&) {
            if (!alive.expired())
                toggleFolder(kind);
        };
        callbacks.folderCountLabel
            = [](int count) -> std::optional<QString> { return defaultExampleCount(count); };
        const bool open = m_expanded.contains(static_cast<int>(kind));
        BrowserFolderView::State state { .folder
            = { .id = enumName(kind),
                .name = DefaultEntryKindLabels::folderName(kind),
                .color
                = static_cast<int64_t>(defaultFolderColor(kind, currentTheme().scheme).rgba()),
                .description = DefaultEntryKindLabels::folderDescription(kind) },
            .itemCount = static_cast<int>(folder.entries.size()),
            .callbacks = callbacks,
            .open = open };
        auto* tile = new BrowserFolderTile(std::move(state), body);
        tile->setObjectName(QStringLiteral("defaults:folder:") + enumName(kind));
        tile->setAccessibleName(DefaultEntryKindLabels::folderName(kind));
        add(tile, 0, BrowserFolderView::rowHeight);
        // A closed folder adds no entry rows. An open one adds 70 + 4 for each entry, so three
        // entries make the list 222 higher.
        if (!open)
            continue;
        for (const DefaultEntry& entry : folder.entries) {
            auto* row = new DefaultEntryRow(
                container(), entry,
                [this, alive](const DefaultEntry& opened) {
                    if (!alive.expired() && m_config.onOpenEntry)
                        m_config.onOpenEntry(opened);
                },
                body);
            add(row, listIndent, DefaultEntryRow::rowHeight);
        }
    }
    if (m_door) {
        const QString sport = m_door->activityId;
        auto* row = new LibraryDoorRow(
            *m_door,
            [this, alive, sport] {
                if (!alive.expired() && m_config.onOpenLibrary)
                    m_config.onOpenLibrary(sport);
            },
            body);
        add(row, 0, LibraryDoorRow::rowHeight);
    }
    // Takes off the gap after the last row and adds 8 at the bottom: two rows of 70 leave y at 148
    // and give 152. bodyHeight() returns this value, so it has to be set before changed() runs.
    m_listHeight = std::max(0, y - 4) + 8;
    return body;
}

QWidget* GetStartedSection::buildStrip()
{
    const std::weak_ptr<bool> alive = m_alive;
    auto* area = new StripArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    area->viewport()->setAutoFillBackground(false);
    auto* canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("getStartedStrip"));
    const double card = m_config.cardWidth;
    // The 8 taken off are the 4 above and below each card. At a card width of 160 the cards are
    // 181 high and the canvas 189, the same as bodyHeight() gives for the strip.
    const int cardHeight = static_cast<int>(std::round(card * 1.18)) - 8;
    int x = 0;
    const auto place = [&](QWidget* widget) {
        widget->setGeometry(x, 4, static_cast<int>(std::round(card)), cardHeight);
        x += static_cast<int>(std::round(card)) + stripGap;
    };
    for (const DefaultFolder& folder : m_folders) {
        const DefaultEntryKind kind = folder.kind;
        place(new DefaultFolderCard(
            container(), folder, card,
            [this, alive, kind] {
                if (!alive.expired() && m_config.onOpenFolder)
                    m_config.onOpenFolder(kind);
            },
            canvas));
    }
    if (m_door) {
        const QString sport = m_door->activityId;
        place(new LibraryDoorCard(
            container(), *m_door, card,
            [this, alive, sport] {
                if (!alive.expired() && m_config.onOpenLibrary)
                    m_config.onOpenLibrary(sport);
            },
            canvas));
    }
    // The last card's gap is dropped: three cards of 160 make 3 * 172 - 12 = 504. With no cards
    // the width stays at 0 instead of going negative.
    canvas->resize(std::max(0, x - stripGap), cardHeight + 8);
    area->setWidget(canvas);
    // Comes after setWidget(), because the event filter recognises presses in the gaps by
    // comparing with widget().
    area->pullWith(canvas);
    // The strip stands on the page's own ground.
    auto* hint = new EdgeFadeScrollHint(area,
        { .color = currentTheme().scaffoldBackground, .axis = Qt::Horizontal, .depth = 24 }, this);
    hint->setObjectName(QStringLiteral("getStartedStripHint"));
    return hint;
}

// Has to agree with the heights that buildList() and buildStrip() lay out, or the body would be
// cut off or leave a gap.
int GetStartedSection::bodyHeight() const
{
    if (isAbsent() || m_collapsed)
        return 0;
    if (m_config.viewMode == BrowserViewMode::list)
        return m_listHeight;
    return static_cast<int>(std::round(m_config.cardWidth * 1.18));
}

// The height does not depend on the width, as rows and cards have fixed heights. The extra 1 is
// room for the divider at the bottom.
int GetStartedSection::heightForWidth(int) const
{
    if (isAbsent())
        return 0;
    return headerHeight + bodyHeight() + 1;
}

QSize GetStartedSection::sizeHint() const
{
    return { 400, heightForWidth(400) };
}

void GetStartedSection::resizeEvent(QResizeEvent*)
{
    place();
}

void GetStartedSection::place()
{
    m_header->setGeometry(0, 0, width(), headerHeight);
    if (!m_body)
        return;
    m_body->setGeometry(
        sideMargin, headerHeight, std::max(0, width() - 2 * sideMargin), bodyHeight());
    if (m_config.viewMode != BrowserViewMode::list)
        return;
    // Only direct children are rows; going deeper would also stretch the widgets inside them.
    // Position and height stay as buildList() set them, and just the width follows the section.
    for (QWidget* row : m_body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int indent = row->property("indent").toInt();
        row->setGeometry(indent, row->y(), std::max(0, m_body->width() - indent), row->height());
    }
}

void GetStartedSection::changed()
{
    updateGeometry();
    // Placed here as well as in resizeEvent, because a new body can leave the section's size
    // unchanged and then no resize would follow.
    place();
    update();
    if (m_notify && m_config.onHeightChanged)
        m_config.onHeightChanged();
}

// The divider sits at the lower edge, inset like the body, and is drawn in the collapsed state
// too.
void GetStartedSection::paintEvent(QPaintEvent*)
{
    if (isAbsent())
        return;
    QPainter painter(this);
    QColor line = currentTheme().scheme.outlineVariant;
    const int thickness = dividerThickness();
    painter.fillRect(
        QRectF(sideMargin, height() - thickness, width() - 2 * sideMargin, thickness), line);
}

} // namespace velmora
