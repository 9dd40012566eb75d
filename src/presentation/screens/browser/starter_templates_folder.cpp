#include "presentation/screens/browser/starter_templates_folder.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {
constexpr char32_t sparkleIcon = 0xE65F;
constexpr char32_t expandLessIcon = 0xE5CE;
constexpr int sidePadding = 12;
} // namespace

StarterTemplatesFolder::StarterTemplatesFolder(Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("starterTemplatesFolder"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void StarterTemplatesFolder::setState(std::vector<DefaultContentEntry> entries, bool expanded)
{
    m_entries = std::move(entries);
    m_expanded = expanded;
    setVisible(!m_entries.empty());
    updateGeometry();
    update();
}

QRect StarterTemplatesFolder::headerRect() const
{
    return QRect(sidePadding, 0, width() - 2 * sidePadding, headerHeight);
}

QRect StarterTemplatesFolder::entryRect(int index) const
{
    if (!m_expanded || index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    return QRect(sidePadding + 20, headerHeight + index * rowHeight, width() - 2 * sidePadding - 20,
        rowHeight);
}

QSize StarterTemplatesFolder::sizeHint() const
{
    const int rows = m_expanded ? static_cast<int>(m_entries.size()) : 0;
    return { 320, headerHeight + rows * rowHeight + dividerHeight };
}

void StarterTemplatesFolder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRect header = headerRect();
    paintIcon(painter, QRectF(header.left() + 4, header.top(), 28, header.height()), sparkleIcon,
        browserAccentColor(), 22);
    QFont title = theme.texts.titleSmall.font();
    painter.setFont(title);
    painter.setPen(theme.scheme.onSurface);
    const QString label = browserText("defaults.starterTemplates");
    const QRectF titleRect(header.left() + 40, header.top(), header.width() - 90, header.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        label + QStringLiteral("  ") + QString::number(m_entries.size()));
    paintIcon(painter, QRectF(header.right() - 32, header.top(), 32, header.height()),
        m_expanded ? expandLessIcon : BrowserIcons::expandMore, browserMutedColor(), 22);

    const QFont name = theme.texts.bodyMedium.font();
    for (int i = 0; m_expanded && i < static_cast<int>(m_entries.size()); ++i) {
        const DefaultContentEntry& entry = m_entries[static_cast<std::size_t>(i)];
        const QRect row = entryRect(i);
        const QRectF badge(row.left(), row.top() + 8, 64, row.height() - 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(browserThumbnailBackground());
        painter.drawRoundedRect(badge, 8, 8);
        paintIcon(painter, badge, BrowserIcons::sports, QColor(255, 255, 255, 90), 22);
        painter.setFont(name);
        painter.setPen(entry.isPlaceholder ? browserMutedColor() : theme.scheme.onSurface);
        const auto sport = ActivityRegistry::instance().tryGet(entry.activityId);
        const QString sportName = sport ? sport->displayName() : entry.activityId;
        const double textLeft = badge.right() + 12;
        const QRectF textRect(textLeft, row.top() + 8, row.right() - textLeft, row.height() - 16);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop,
            browserElided(entry.name, name, textRect.width()));
        painter.setPen(browserMutedColor());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignBottom,
            browserElided(sportName, name, textRect.width()));
    }
    const int dividerY = sizeHint().height() - dividerHeight / 2 - 1;
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.drawLine(
        QPointF(sidePadding, dividerY + 0.5), QPointF(width() - sidePadding, dividerY + 0.5));
}

void StarterTemplatesFolder::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    if (headerRect().contains(at)) {
        if (m_hooks.onToggle)
            m_hooks.onToggle();
        return;
    }
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        if (!entryRect(i).contains(at))
            continue;
        const DefaultContentEntry entry = m_entries[static_cast<std::size_t>(i)];
        if (!entry.isPlaceholder && m_hooks.onOpen)
            m_hooks.onOpen(entry);
        return;
    }
}

} // namespace velmora
