#include "presentation/widgets/defaults/default_folder_card.h"

#include "data/services/content/default_entry_text.h"
#include "presentation/helpers/default_content_labels.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/defaults/default_entry_card.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {
constexpr double folderBorder = 1.5;
constexpr double cellGap = 4;
constexpr int footerIconSize = 20;

QFont folderBadgeFont()
{
    QFont font = currentTheme().texts.labelMedium.font();
    font.setBold(true);
    return font;
}

// The number over the preview's lower right corner. A child of its own, raised over the
// pictures: painted by the card it would sit under them.
class NumberBadge : public QWidget {
public:
    NumberBadge(QString number, QColor tint, QWidget* parent)
        : QWidget(parent)
        , m_number(std::move(number))
        , m_tint(std::move(tint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("defaultCardNumber"));
        setAccessibleName(m_number);
        const QFontMetricsF metrics(folderBadgeFont());
        setFixedSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_number) + 14)),
            static_cast<int>(std::ceil(metrics.height() + 4)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF pill = QRectF(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tint);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        painter.setFont(folderBadgeFont());
        painter.setPen(Tones::onColor(m_tint));
        painter.drawText(pill, Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
    QColor m_tint;
};

} // namespace

DefaultPreviewCard::DefaultPreviewCard(state::ProviderContainer& container, Look look,
    const std::vector<DefaultEntry>& preview, double width, std::function<void()> onTap,
    QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look))
    , m_onTap(std::move(onTap))
    , m_title(new QLabel(m_look.title, this))
    , m_count(new QLabel(m_look.countLabel, this))
    , m_badge(nullptr)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_look.title);
    raiseContrastCard(this);
    setFixedWidth(static_cast<int>(std::round(width)));
    const AppTheme& theme = currentTheme();
    QFont title = theme.texts.titleSmall.font();
    title.setWeight(QFont::DemiBold);
    m_title->setFont(title);
    m_count->setFont(theme.texts.bodySmall.font());
    m_count->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    for (QLabel* label : { m_title, m_count })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (std::size_t i = 0; i < preview.size() && i < 4; ++i) {
        auto* picture
            = new DefaultEntryThumbnail(container, preview[i].id, preview[i].activityId, this);
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_previews.push_back(picture);
    }
    m_badge = new NumberBadge(QString::number(m_look.count), m_look.tint, this);
    m_badge->raise();
}

QRectF DefaultPreviewCard::previewRect() const
{
    const QRectF inner
        = QRectF(rect()).adjusted(folderBorder, folderBorder, -folderBorder, -folderBorder);
    return { inner.left(), inner.top(), inner.width(), inner.height() * 0.6 };
}

void DefaultPreviewCard::resizeEvent(QResizeEvent*)
{
    const QRectF area = previewRect().adjusted(8, 8, -8, -8);
    const double cellW = (area.width() - cellGap) / 2;
    const double cellH = (area.height() - cellGap) / 2;
    for (std::size_t i = 0; i < m_previews.size(); ++i) {
        const double x = area.left() + (i % 2) * (cellW + cellGap);
        const double y = area.top() + (i / 2) * (cellH + cellGap);
        const QRect cell = QRectF(x, y, cellW, cellH).toRect();
        m_previews[i]->setGeometry(cell);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(0, 0, cell.width(), cell.height()), 6, 6);
        m_previews[i]->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    }
    const QRectF preview = previewRect();
    m_badge->move(static_cast<int>(std::round(preview.right() - 12 - m_badge->width())),
        static_cast<int>(std::round(preview.bottom() - 12 - m_badge->height())));
    const QRectF footer(folderBorder + 10 + footerIconSize + 8, previewRect().bottom() + 4,
        width() - 2 * folderBorder - 28 - footerIconSize - (m_look.forwardArrow ? 24 : 0), 0);
    const double footerHeight = height() - folderBorder - footer.top();
    const int titleHeight = m_title->sizeHint().height();
    const int countHeight = m_count->sizeHint().height();
    const double top = footer.top() + (footerHeight - titleHeight - countHeight) / 2;
    m_title->setGeometry(QRectF(footer.left(), top, footer.width(), titleHeight).toRect());
    m_count->setGeometry(
        QRectF(footer.left(), top + titleHeight, footer.width(), countHeight).toRect());
    m_title->setText(browserElided(m_look.title, m_title->font(), footer.width()));
    m_count->setText(browserElided(m_look.countLabel, m_count->font(), footer.width()));
}

void DefaultPreviewCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(
        folderBorder / 2, folderBorder / 2, -folderBorder / 2, -folderBorder / 2);
    const QRectF preview = previewRect();
    QColor wash = m_look.tint;
    wash.setAlphaF(0.16);
    const QPainterPath outline = paintDefaultCardGround(painter, QRectF(rect()), preview, wash);
    // Empty cells keep the grid of four visible.
    const QRectF area = preview.adjusted(8, 8, -8, -8);
    const double cellW = (area.width() - cellGap) / 2;
    const double cellH = (area.height() - cellGap) / 2;
    QColor empty = m_look.tint;
    empty.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    for (std::size_t i = m_previews.size(); i < 4; ++i) {
        painter.setBrush(empty);
        painter.drawRoundedRect(QRectF(area.left() + (i % 2) * (cellW + cellGap),
                                    area.top() + (i / 2) * (cellH + cellGap), cellW, cellH),
            6, 6);
    }
    painter.setPen(QPen(m_look.tint, folderBorder));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    const double footerTop = preview.bottom();
    const QRectF icon(folderBorder + 10,
        footerTop + (card.bottom() - footerTop - footerIconSize) / 2, footerIconSize,
        footerIconSize);
    paintIcon(painter, icon, m_look.icon, m_look.tint, footerIconSize);
    if (m_look.forwardArrow) {
        paintIcon(painter, QRectF(card.right() - 30, icon.top(), footerIconSize, footerIconSize),
            ShellIcons::chevronRight, browserMutedColor(), footerIconSize);
    }
}

void DefaultPreviewCard::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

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
