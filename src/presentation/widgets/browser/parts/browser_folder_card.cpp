/*
 * Shows a browser folder as a grid card or a list row from one State, and supplies the painting
 * helpers for a card's preview and footer. New state enters through setState(), which rebuilds the
 * child widgets only when something visible changed; the rebuild ends by placing them through
 * resizeEvent(). paintEvent() then draws the panel, icons and text beneath those children.
 * Geometry comes from previewArea(), previewCount() and browserFolderPreviewCells() for both
 * placing and painting, so thumbnail widgets and painted frames line up.
 */
#include "presentation/widgets/browser/parts/browser_folder_card.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/item_actions_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace velmora {

// Falls back in two cases: the owner set no folderCountLabel, or its callback returned nothing for
// this count.
QString browserCountLabel(const BrowserCallbacks& callbacks, int count)
{
    if (callbacks.folderCountLabel) {
        if (auto label = callbacks.folderCountLabel(count))
            return *label;
    }
    return browserFolderCountLabel(count);
}

BrowserFolderView::BrowserFolderView(Form form, State state, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_state(std::move(state))
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::PointingHandCursor);
    // The widget is 72 high but paints its face only rowHeight (64) high from the top, so the last
    // 8 are the gap to the next row.
    if (m_form == Form::row)
        setFixedHeight(rowHeight + 8);
    // The callbacks hold a QPointer rather than a bare this, so a call that arrives after the view
    // is destroyed refuses the drop or does nothing.
    const QPointer<BrowserFolderView> self(this);
    new BrowserDropArea(this,
        { .accepts = [self](const QString&) { return self && self->m_state.dropsPossible; },
            .onHover =
                [self](bool hovered) {
                    if (!self)
                        return;
                    self->m_dropHovered = hovered;
                    self->update();
                },
            .onDrop =
                [self](const QString& draggedId) {
                    if (!self || !self->m_state.callbacks.onDropOnFolder)
                        return;
                    // The highlight is cleared before the handler runs, because the handler may
                    // rebuild or delete this view and self must not be touched afterwards.
                    self->m_dropHovered = false;
                    // Called through a copy: a handler that leads to setState() replaces m_state,
                    // and with it the stored callback that would still be running.
                    const auto onDrop = self->m_state.callbacks.onDropOnFolder;
                    onDrop(self->m_state.selection.batchFor(draggedId), self->m_state.folder.id);
                } });
    // jumpTo() shows a folder that starts open with its chevron already down; only later changes
    // in setState() are animated.
    m_chevronTurn.jumpTo(m_state.open ? 1.0 : 0.0);
    m_chevronTurn.onChanged([this] { update(); });
    rebuildChildren();
}

// The old label is taken before m_state is replaced and compared with the new one afterwards,
// since the owner's folderCountLabel may word the same count differently from one state to the
// next.
void BrowserFolderView::setState(State state)
{
    // The owner hands every card new callbacks on each change; a card that shows the same
    // folder, counts and (the very same) preview items keeps its children and its picture.
    const QString label = countLabel();
    const auto sameItems
        = [](const std::vector<BrowserItem>& a, const std::vector<BrowserItem>& b) {
              // The four-iterator form of std::equal also compares lengths, so lists of different
              // size are unequal instead of being read past the shorter end.
              return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                  [](const BrowserItem& x, const BrowserItem& y) { return x.isSameAs(y); });
          };
    const bool same = m_state.folder == state.folder && sameItems(m_state.items, state.items)
        && m_state.itemCount == state.itemCount && m_state.subfolders == state.subfolders
        && m_state.selection == state.selection && m_state.open == state.open
        && m_state.depth == state.depth && m_state.dropsPossible == state.dropsPossible
        && static_cast<bool>(m_state.callbacks.folderActions)
            == static_cast<bool>(state.callbacks.folderActions);
    // Stored even when nothing visible changed: taps, drops and the actions button read their
    // callbacks from m_state at the time of use, so they must find the newest ones there.
    m_state = std::move(state);
    // Runs before the early return, so the chevron follows the open flag whether or not the
    // children are rebuilt.
    m_chevronTurn.animateTo(m_state.open ? 1.0 : 0.0);
    if (same && countLabel() == label)
        return;
    rebuildChildren();
    update();
}

// The stored number is read as 0xAARRGGBB with its alpha kept: 0xFF2196F3 becomes opaque red 33,
// green 150, blue 243.
QColor BrowserFolderView::tint() const
{
    if (m_state.folder.color)
        return QColor::fromRgba(static_cast<QRgb>(*m_state.folder.color));
    return browserAccentColor();
}

QString BrowserFolderView::countLabel() const
{
    // With 2 subfolders and 5 items, a card counts 7 and a row counts 5.
    const int count
        = m_form == Form::card ? m_state.subfolders + m_state.itemCount : m_state.itemCount;
    return browserCountLabel(m_state.callbacks, count);
}

void BrowserFolderView::tap()
{
    // Copies: the owner's handler rebuilds this folder's state.
    const QString id = m_state.folder.id;
    if (m_form == Form::card) {
        if (const auto open = m_state.callbacks.onOpenFolder)
            open(id);
    } else if (const auto toggle = m_state.callbacks.onToggleFolder) {
        toggle(id);
    }
}

bool BrowserFolderView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
        // Qt sends the rest of a touch sequence only to a widget that accepted its beginning.
        // Handling the touch here also keeps it from being turned into mouse events, which would
        // run tap() a second time.
        event->accept();
        return true;
    case QEvent::TouchEnd:
        tap();
        return true;
    default:
        return QWidget::event(event);
    }
}

// QWidget ignores presses by default and passes them to the parent; accepting this one keeps a
// click on the folder from also acting on what lies behind it.
void BrowserFolderView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BrowserFolderView::mouseReleaseEvent(QMouseEvent* event)
{
    // A press can be abandoned by moving off the folder before letting go, and buttons other than
    // the left do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void BrowserFolderView::rebuildChildren()
{
    // A user names the folder by its name, as a play's card by the play's.
    setAccessibleName(m_state.folder.name);
    m_rerun.run([this] { rebuildChildrenOnce(); });
}

// Brings the children in line with m_state without recreating what can stay. The actions button is
// made when folderActions appears, kept while it remains and deleted when it goes. Because a kept
// button outlives many states, its callbacks look up self->m_state on each call instead of
// capturing the folder or the actions.
void BrowserFolderView::rebuildChildrenOnce()
{
    const bool wanted = static_cast<bool>(m_state.callbacks.folderActions);
    if (wanted && !m_actions) {
        const QPointer<BrowserFolderView> self(this);
        m_actions = browserActionsButton(
            m_form == Form::card, this,
            [self](ItemActionsButton& button) {
                if (!self)
                    return;
                const State& state = self->m_state;
                button.setActions(state.callbacks.folderActions
                        ? state.callbacks.folderActions(state.folder.id)
                        : std::vector<ItemAction>());
                button.setHeader(
                    state.folder.name, browserCountLabel(state.callbacks, state.itemCount));
                // Captured by value, so the header's icon can be built later without reaching back
                // to the view.
                const QColor tint = self->tint();
                button.setHeaderLeading(
                    [tint] { return new BrowserRowThumbnailShell(BrowserIcons::folder, tint); });
            },
            [self](const QString& actionId) {
                if (!self || !self->m_state.callbacks.onFolderAction)
                    return;
                // Copies: the handler may rebuild the view that owns this button.
                const auto chosen = self->m_state.callbacks.onFolderAction;
                const QString id = self->m_state.folder.id;
                chosen(actionId, id);
            });
    } else if (!wanted && m_actions) {
        delete m_actions;
        // Painting and placing test this pointer to decide whether to leave room for the button,
        // so it must not keep the deleted address.
        m_actions = nullptr;
    }
    if (m_form == Form::card) {
        const std::size_t shown = previewCount();
        for (std::size_t i = 0; i < m_previews.size(); ++i) {
            // Slots past the shown items are cleared: when a folder goes from four items to two,
            // slots 2 and 3 would otherwise keep their old thumbnails.
            if (i < shown)
                m_previews[i].show(m_state.items[i].thumbnail(), { 8, 8 }, this);
            else
                m_previews[i].clear();
        }
        if (!m_restCount)
            m_restCount = new BrowserPaintOverlay([this](QPainter& p) { paintRestCount(p); }, this);
        // Thumbnails can be child widgets, which cover anything the view itself paints. The count
        // is therefore drawn by an overlay, raised again after each rebuild because newly made
        // thumbnails would be stacked above it.
        m_restCount->raise();
        m_restCount->show();
        m_restCount->update();
    }
    // New children need placing even though the size is unchanged and Qt sends no resize event.
    // The handler doesn't use its event, so null is fine here.
    resizeEvent(nullptr);
}

// The cap of 4 matches the size of m_previews, so an index below this count is valid in both the
// items and the slots.
std::size_t BrowserFolderView::previewCount() const
{
    return std::min<std::size_t>(m_state.items.size(), 4);
}

// The top 60% of the card, less 2 at the left, top and right for the outline. A 200 by 160 card
// gives a zone at (2, 2), 196 wide and 94 high, ending at y 96.
QRectF BrowserFolderView::previewArea() const
{
    const QRectF face(rect());
    return QRectF(
        face.left() + 2, face.top() + 2, face.width() - 4, std::round(face.height() * 0.6) - 2);
}

// For a 196 by 94 zone the inner area is 172 by 70. One thumbnail would be 172 by 107.5, which is
// too high, so it becomes 112 by 70. Two get a side of min(82, 70) = 70, and a grid gets min(82,
// 31) = 31.
std::vector<QRectF> browserFolderPreviewCells(const QRectF& area, std::size_t shown)
{
    const QRectF inner = area.adjusted(12, 12, -12, -12);
    std::vector<QRectF> cells;
    if (shown == 0)
        return cells;
    if (shown == 1) {
        QSizeF size(inner.width(), inner.width() / 1.6);
        if (size.height() > inner.height())
            size = QSizeF(inner.height() * 1.6, inner.height());
        cells.emplace_back(inner.center() - QPointF(size.width() / 2, size.height() / 2), size);
    } else if (shown == 2) {
        const double side = std::min((inner.width() - 8) / 2, inner.height());
        // Half of the 8 gap lies on each side of the centre: with the centre at x 100 and a side
        // of 70, the cells cover 26 to 96 and 104 to 174.
        const double left = inner.center().x() - side - 4;
        for (int i = 0; i < 2; ++i)
            cells.emplace_back(left + i * (side + 8), inner.center().y() - side / 2, side, side);
    } else {
        const double side = std::min((inner.width() - 8) / 2, (inner.height() - 8) / 2);
        const double left = inner.center().x() - side - 4;
        const double top = inner.center().y() - side - 4;
        // Gives four cells even when `shown` is 3, so that the grid stays complete. Callers must
        // check an index against the number of items before using it to read one.
        for (int i = 0; i < 4; ++i)
            cells.emplace_back(left + (i % 2) * (side + 8), top + (i / 2) * (side + 8), side, side);
    }
    return cells;
}

void paintBrowserEmptyFolderPreview(QPainter& painter, const QRectF& area, const QColor& tint)
{
    paintIcon(painter, area, BrowserIcons::folderOpen, tint, 40);
}

void paintBrowserFolderRest(QPainter& painter, const QRectF& area, int rest)
{
    if (rest <= 0)
        return;
    const QString text = QStringLiteral("+%1").arg(rest);
    QFont font;
    font.setPixelSize(11);
    font.setBold(true);
    // The width follows the text and the right edge is fixed, so a longer number makes the pill
    // grow to the left.
    const double w = QFontMetricsF(font).horizontalAdvance(text) + 12;
    const QRectF pill(area.right() - w - 8, area.bottom() - 20 - 6, w, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 128));
    painter.drawRoundedRect(pill, 10, 10);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pill, Qt::AlignCenter, text);
}

void paintBrowserFolderFooter(
    QPainter& painter, const QRectF& footer, const BrowserFolderFooter& look)
{
    const AppTheme& theme = currentTheme();
    const QFont titleFont = theme.texts.titleSmall.font();
    const QFont detailFont = theme.texts.bodySmall.font();
    const auto [nameLine, detailLine] = browserFolderFooterLines(footer);
    const double titleHeight = nameLine.height();
    // Icons are centred on the name's line, not on the whole footer, so they stay beside the name
    // whatever the height of the details.
    const double iconTop = footer.top() + (titleHeight - 16) / 2;
    paintIcon(painter, QRectF(footer.left(), iconTop, 16, 16), look.leadingIcon, look.tint, 16);
    const bool meets = look.actions && browserTitleMeetsDot(titleFont, footer.height() + 16);
    const double nameLeft = footer.left() + 20;
    // The right end moves left for each thing that needs room. In a footer from x 10 to 190 where
    // the name meets the dot, it starts at 148; a trailing icon then takes 132 to 148 and the name
    // ends at 128, leaving it 98 wide from x 30.
    double nameRight = footer.right() - (meets ? 42 : 0);
    if (look.trailingIcon) {
        paintIcon(
            painter, QRectF(nameRight - 16, iconTop, 16, 16), look.trailingIcon, look.tint, 16);
        nameRight -= 20;
    }
    const double nameWidth = nameRight - nameLeft;
    painter.setFont(titleFont);
    painter.setPen(theme.scheme.onSurface);
    painter.drawText(QRectF(nameLeft, footer.top(), nameWidth, titleHeight),
        Qt::AlignLeft | Qt::AlignVCenter, browserElided(look.name, titleFont, nameWidth));
    const double detailWidth = footer.width() - (look.actions ? 42 : 0);
    painter.setFont(detailFont);
    painter.setPen(browserMutedColor());
    painter.drawText(QRectF(detailLine.topLeft(), QSizeF(detailWidth, detailLine.height())),
        Qt::AlignLeft | Qt::AlignVCenter, browserElided(look.details, detailFont, detailWidth));
}

// Line heights come from the theme's fonts, with 2 between the lines. The footer's own height
// plays no part, so a footer that is too short is overrun rather than squeezed.
std::pair<QRectF, QRectF> browserFolderFooterLines(const QRectF& footer)
{
    const AppTheme& theme = currentTheme();
    const double titleHeight = QFontMetricsF(theme.texts.titleSmall.font()).height();
    const double detailHeight = QFontMetricsF(theme.texts.bodySmall.font()).height();
    return { QRectF(footer.left(), footer.top(), footer.width(), titleHeight),
        QRectF(footer.left(), footer.top() + titleHeight + 2, footer.width(), detailHeight) };
}

void BrowserFolderView::placePreviews()
{
    if (m_form != Form::card)
        return;
    const std::vector<QRectF> cells = browserFolderPreviewCells(previewArea(), previewCount());
    // Bounded by both lists, as the cells may be none (an empty folder) or four for three items.
    for (std::size_t i = 0; i < cells.size() && i < m_previews.size(); ++i)
        m_previews[i].place(cells[i]);
    // The overlay spans the whole card because paintRestCount() uses previewArea(), which is in
    // the card's coordinates.
    if (m_restCount)
        m_restCount->setGeometry(rect());
}

void BrowserFolderView::resizeEvent(QResizeEvent*)
{
    placePreviews();
    if (!m_actions)
        return;
    // On a card, drawnInset() shifts the button outwards past the 8 margin, by the same amount
    // right and down. On a row the button ends 12 from the right and is centred in rowHeight, not
    // in height(), which includes the gap below.
    if (m_form == Form::card)
        m_actions->move(width() - 8 + m_actions->drawnInset() - m_actions->width(),
            height() - 8 + m_actions->drawnInset() - m_actions->height());
    else
        m_actions->move(width() - 12 - m_actions->width(), (rowHeight - m_actions->height()) / 2);
}

void BrowserFolderView::paintPreview(QPainter& painter, const QRectF& area)
{
    const std::size_t shown = previewCount();
    if (shown == 0) {
        paintBrowserEmptyFolderPreview(painter, area, tint());
        return;
    }
    const std::vector<QRectF> cells = browserFolderPreviewCells(area, shown);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // A thumbnail view paints itself over its frame.
        const bool framed = i < shown && !m_previews[i].view();
        paintBrowserThumbnail(painter, cells[i], 8,
            framed ? m_state.items[i].thumbnail() : BrowserThumbnailSource(std::monostate {}));
    }
}

void BrowserFolderView::paintRestCount(QPainter& painter)
{
    if (m_form != Form::card || previewCount() == 0)
        return;
    // Only items count here, not subfolders: 9 items with 4 previews leave "+5", and 4 or fewer
    // leave nothing to draw.
    paintBrowserFolderRest(
        painter, previewArea(), m_state.itemCount - static_cast<int>(previewCount()));
}

void BrowserFolderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QColor folderTint = tint();
    const QColor background = Tones::container(folderTint, theme.scheme.surface);
    QColor idle = folderTint;
    idle.setAlphaF(0.4);
    const bool hovered = m_dropHovered;
    const bool isRow = m_form == Form::row;
    // Each level indents a row by 20: at depth 2 the face starts at x 40 and is 40 narrower, so
    // its right edge stays in line with the other rows.
    const QRectF face = isRow
        ? QRectF(m_state.depth * 20.0, 0, width() - m_state.depth * 20.0, rowHeight)
        : QRectF(rect());
    // Only a card's outline thickens under a drag; a row shows it by the accent colour and the
    // higher elevation.
    const double outlineWidth = isRow ? 2 : (hovered ? 3 : 2);
    paintBrowserPanel(painter, face.adjusted(1, 1, -1, -1), 12, background,
        currentTheme().controls.cardElevation + (hovered ? 2 : 0),
        hovered ? browserAccentColor() : idle, outlineWidth);

    const QString description
        = m_state.folder.description ? browserOneLine(*m_state.folder.description) : QString();
    QString details = countLabel();
    if (!description.isEmpty())
        details = description + QStringLiteral(" · ") + details;
    const QFont titleFont = theme.texts.titleSmall.font();
    const QFont detailFont = theme.texts.bodySmall.font();
    const double titleHeight = QFontMetricsF(titleFont).height();
    const double detailHeight = QFontMetricsF(detailFont).height();

    if (isRow) {
        const QRectF icon(face.left() + 16, (rowHeight - 28) / 2.0, 28, 28);
        paintIcon(painter, icon, m_state.open ? BrowserIcons::folderOpen : BrowserIcons::folder,
            folderTint, 26);
        // This is the chevron's left edge. In a row 400 wide with a button of 40 it is 400 - 12 -
        // 44 - 28 = 316, so the chevron ends at 340, 8 before the button.
        const double right = width() - 12 - (m_actions ? m_actions->width() + 4 : 0) - 28;
        const QRectF chevron(right, (rowHeight - 24) / 2.0, 24, 24);
        // One chevron turning a quarter to the right as the folder opens.
        painter.save();
        // Rotation turns about the painter's origin, so the origin is moved to the chevron's
        // centre and the icon is drawn around zero; otherwise it would swing across the row.
        painter.translate(chevron.center());
        painter.rotate(90.0 * m_chevronTurn.value());
        paintIcon(painter, chevron.translated(-chevron.center()), BrowserIcons::chevronRight,
            browserMutedColor(), 22);
        painter.restore();
        const double textLeft = icon.right() + 14;
        const double textWidth = chevron.left() - 8 - textLeft;
        const double top = (rowHeight - titleHeight - detailHeight - 2) / 2;
        painter.setFont(titleFont);
        painter.setPen(theme.scheme.onSurface);
        painter.drawText(QRectF(textLeft, top, textWidth, titleHeight),
            Qt::AlignLeft | Qt::AlignVCenter,
            browserElided(m_state.folder.name, titleFont, textWidth));
        painter.setFont(detailFont);
        painter.setPen(browserMutedColor());
        painter.drawText(QRectF(textLeft, top + titleHeight + 2, textWidth, detailHeight),
            Qt::AlignLeft | Qt::AlignVCenter, browserElided(details, detailFont, textWidth));
        return;
    }

    const QRectF preview = previewArea();
    painter.save();
    QPainterPath clip;
    // Keeps the preview's corners inside the rounded outline. The clip must be undone before the
    // footer, which lies in the same face but needs no clipping.
    clip.addRoundedRect(face.adjusted(2, 2, -2, -2), 11, 11);
    painter.setClipPath(clip);
    paintPreview(painter, preview);
    painter.restore();

    // On a 200 by 160 card the preview ends at y 96, so the footer starts at (10, 102), is 180
    // wide and 50 high, and ends 8 above the card's bottom.
    const QRectF footer(face.left() + 10, preview.bottom() + 6, face.width() - 20,
        face.bottom() - preview.bottom() - 14);
    paintBrowserFolderFooter(painter, footer,
        { .tint = folderTint,
            .leadingIcon = BrowserIcons::folder,
            .name = m_state.folder.name,
            .details = details,
            .actions = m_actions != nullptr });
}

} // namespace velmora
