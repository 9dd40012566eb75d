/*
 * Draws a card for a group of built-in entries and reports a tap on it. The ground, border and
 * footer are painted by the card, while the pictures and the "+N" pill are child widgets above
 * that painting. previewRect() is the base of the whole layout: resizeEvent places the children by
 * it, paintEvent draws under them with the same cells, and footerRect() starts from its lower
 * edge. DefaultFolderCard adds only the mapping from a folder to the look and the preview entries.
 */
#include "presentation/widgets/defaults/default_folder_card.h"

#include "data/services/content/default_entry_text.h"
#include "presentation/helpers/default_content_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_folder_card.h"
#include "presentation/widgets/browser/parts/browser_item_card.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/defaults/default_entry_card.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {
constexpr double folderBorder = 1.5;

// The "+N" pill over the preview's lower right corner. A child of its own, raised over the
// pictures: painted by the card it would sit under them.
class RestBadge : public QWidget {
public:
    // A rest of zero or less hides the pill. Hiding it explicitly matters, as Qt would otherwise
    // show it together with its parent.
    RestBadge(int rest, QWidget* parent)
        : QWidget(parent)
        , m_rest(rest)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("defaultCardRest"));
        setAccessibleName(QStringLiteral("+%1").arg(rest));
        setVisible(rest > 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBrowserFolderRest(painter, QRectF(rect()), m_rest);
    }

private:
    int m_rest;
};

} // namespace

DefaultPreviewCard::DefaultPreviewCard(state::ProviderContainer& container, Look look,
    const std::vector<DefaultEntry>& preview, double width, std::function<void()> onTap,
    QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_onTap(std::move(onTap))
    , m_badge(nullptr)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_look.title);
    setAccessibleDescription(m_look.countLabel);
    raiseContrastCard(this);
    setFixedWidth(static_cast<int>(std::round(width)));
    // Entries beyond the fourth are ignored, whatever the caller passes.
    for (std::size_t i = 0; i < preview.size() && i < 4; ++i) {
        auto* picture
            = new DefaultEntryThumbnail(container, preview[i].id, preview[i].activityId, this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_previews.push_back(picture);
    }
    // The rest counts from the look's total, not from the preview list: 7 entries with 4 pictures
    // give "+3", and 3 placeholders with no picture give "+3" as well.
    m_badge = new RestBadge(m_look.count - static_cast<int>(m_previews.size()), this);
    m_badge->raise();
}

QRectF DefaultPreviewCard::previewRect() const
{
    const QRectF inner
        = QRectF(rect()).adjusted(folderBorder, folderBorder, -folderBorder, -folderBorder);
    // The border is taken off the height because the rectangle already starts below it: at height
    // 200 it runs from 1.5 to 120, which is exactly six tenths.
    return { inner.left(), inner.top(), inner.width(), std::round(height() * 0.6) - folderBorder };
}

// A mask does not follow its widget's size, so each resize cuts a new one along with the new
// geometry.
void DefaultPreviewCard::resizeEvent(QResizeEvent*)
{
    const std::vector<QRectF> cells = browserFolderPreviewCells(previewRect(), m_previews.size());
    for (std::size_t i = 0; i < m_previews.size() && i < cells.size(); ++i) {
        const QRect cell = cells[i].toRect();
        m_previews[i]->setGeometry(cell);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, cell.width(), cell.height()), 8, 8);
        m_previews[i]->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }
    // The pill's widget spans the whole preview, and its painting is handed that full area. It
    // takes no mouse events, so it does not block taps on the card.
    m_badge->setGeometry(previewRect().toRect());
}

void DefaultPreviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ground = Tones::container(m_look.tint, currentTheme().scheme.surface);
    // The upper part is the full card here, so one colour fills all of it, unlike a card with a
    // separate picture ground.
    const QPainterPath outline
        = paintDefaultCardGround(painter, QRectF(rect()), QRectF(rect()), ground);
    const QRectF preview = previewRect();
    if (m_previews.empty())
        paintBrowserEmptyFolderPreview(painter, preview, m_look.tint);
    // These grounds lie under the thumbnail children and use the same cells as resizeEvent, so the
    // two stay aligned.
    for (const QRectF& cell : browserFolderPreviewCells(preview, m_previews.size()))
        paintBrowserThumbnail(painter, cell, 8, BrowserThumbnailSource(std::monostate {}));
    // The border comes after the fills so that none of them covers its inner half.
    painter.setPen(QPen(m_look.tint, folderBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    paintBrowserFolderFooter(painter, footerRect(),
        { .tint = m_look.tint,
            .leadingIcon = m_look.icon,
            .name = m_look.title,
            .details = m_look.countLabel,
            .trailingIcon = m_look.forwardArrow ? ShellIcons::arrowForward : char32_t { 0 } });
}

// Leaves 6 above the footer and 8 between it and the lower border: at height 200 the preview ends
// at 120, so the footer runs from 126 to 190.5.
QRectF DefaultPreviewCard::footerRect() const
{
    const QRectF preview = previewRect();
    return { folderBorder + 10, preview.bottom() + 6, width() - 2 * folderBorder - 20,
        height() - folderBorder - preview.bottom() - 14 };
}

QString DefaultPreviewCard::paintedPartName(int index) const
{
    return index == 0 ? m_look.title : m_look.countLabel;
}

// Splits the same footerRect() that paintEvent draws into, and rounds outwards to whole pixels.
// Any index but 0 means the count line, as in paintedPartName.
QRect DefaultPreviewCard::paintedPartRect(int index) const
{
    const auto [name, details] = browserFolderFooterLines(footerRect());
    return (index == 0 ? name : details).toAlignedRect();
}

void DefaultPreviewCard::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

// The release must still lie on the card, so sliding off cancels the tap; an empty onTap is
// allowed.
void DefaultPreviewCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && m_onTap)
        m_onTap();
}

std::vector<DefaultEntry> DefaultFolderCard::previewEntries(const DefaultFolder& folder)
{
    std::vector<DefaultEntry> out;
    for (const DefaultEntry& entry : folder.entries) {
        if (out.size() == 4)
            break;
        if (!entry.placeholder)
            out.push_back(entry);
    }
    return out;
}

// The tint is read from the theme once, at construction, whereas paintEvent reads the surface
// colour anew each time. The count includes placeholders, so they show up in the "+N".
DefaultFolderCard::DefaultFolderCard(state::ProviderContainer& container,
    const DefaultFolder& folder, double width, std::function<void()> onTap, QWidget* parent)
    : DefaultPreviewCard(container,
        { .tint = defaultFolderColor(folder.kind, currentTheme().scheme),
            .icon = BrowserIcons::folder,
            .title = DefaultEntryKindLabels::folderName(folder.kind),
            .countLabel = defaultExampleCount(static_cast<int64_t>(folder.entries.size())),
            .count = static_cast<int>(folder.entries.size()) },
        previewEntries(folder), width, std::move(onTap), parent)
    , m_kind(folder.kind)
{
    setObjectName(QStringLiteral("defaultFolderCard:") + enumName(folder.kind));
}

} // namespace velmora
