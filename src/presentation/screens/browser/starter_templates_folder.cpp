/*
 * Draws and lays out a collapsible list whose open or closed state is set from outside. A left
 * click on the header just calls onToggle; nothing changes here until setState is called with the
 * new state. setState rebuilds the child rows if the entries differ, then places them, tells the
 * layout about the new height and repaints. Placement, painting and hit testing share the same
 * rectangle methods, so they agree on where things are.
 */
#include "presentation/screens/browser/starter_templates_folder.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/defaults/default_entry_row.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {
constexpr int sidePadding = 12;
} // namespace

StarterTemplatesFolder::StarterTemplatesFolder(
    state::ProviderContainer& container, Hooks hooks, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("starterTemplatesFolder"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

void StarterTemplatesFolder::setState(std::vector<DefaultEntry> entries, bool expanded)
{
    // Opening or closing with equal entries keeps the existing row widgets; a change in the list
    // replaces all of them.
    if (entries != m_entries) {
        for (DefaultEntryRow* row : m_rows)
            delete row;
        m_rows.clear();
        m_entries = std::move(entries);
        for (const DefaultEntry& entry : m_entries) {
            m_rows.push_back(new DefaultEntryRow(
                m_container, entry,
                [this](const DefaultEntry& opened) {
                    if (m_hooks.onOpen)
                        m_hooks.onOpen(opened);
                },
                this));
        }
    }
    // Must be set before placeRows and updateGeometry, since entryRect and sizeHint both depend on
    // it.
    m_expanded = expanded;
    setVisible(!m_entries.empty());
    placeRows();
    updateGeometry();
    update();
}

void StarterTemplatesFolder::placeRows()
{
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        DefaultEntryRow* row = m_rows[static_cast<std::size_t>(i)];
        row->setGeometry(entryRect(i));
        row->setVisible(m_expanded);
    }
}

void StarterTemplatesFolder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeRows();
}

QRect StarterTemplatesFolder::headerRect() const
{
    return QRect(sidePadding, 0, width() - 2 * sidePadding, headerHeight);
}

QRect StarterTemplatesFolder::entryRect(int index) const
{
    if (!m_expanded || index < 0 || index >= static_cast<int>(m_entries.size()))
        return {};
    // At a width of 320, row 1 gets x 12 + 20 = 32, y 52 + 70 = 122 and width 320 - 24 - 20 = 276.
    return QRect(sidePadding + rowIndent, headerHeight + index * rowHeight,
        width() - 2 * sidePadding - rowIndent, rowHeight);
}

QSize StarterTemplatesFolder::sizeHint() const
{
    const int rows = m_expanded ? static_cast<int>(m_entries.size()) : 0;
    // Three entries give 52 + 210 + 9 = 271 while open and 52 + 9 = 61 while closed.
    return { 320, headerHeight + rows * rowHeight + dividerHeight };
}

void StarterTemplatesFolder::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    const QRect header = headerRect();
    paintIcon(painter, QRectF(header.left() + 4, header.top(), 28, header.height()),
        ShellIcons::autoAwesome, browserAccentColor(), 22);
    QFont title = theme.texts.titleSmall.font();
    painter.setFont(title);
    painter.setPen(theme.scheme.onSurface);
    const QString label = browserText("defaults.starterTemplates");
    // Starts 40 in, past the icon, and ends 50 before the header's right edge, which leaves the
    // chevron's 32 free.
    const QRectF titleRect(header.left() + 40, header.top(), header.width() - 90, header.height());
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        label + QStringLiteral("  ") + QString::number(m_entries.size()));
    paintIcon(painter, QRectF(header.right() - 32, header.top(), 32, header.height()),
        m_expanded ? ShellIcons::expandLess : BrowserIcons::expandMore, browserMutedColor(), 22);

    // Centres the line in the divider band: closed, 61 - 4 - 1 = 56, inside the band from 52 to
    // 60.
    const int dividerY = sizeHint().height() - dividerHeight / 2 - 1;
    painter.fillRect(QRectF(sidePadding, dividerY, width() - 2 * sidePadding, dividerThickness()),
        theme.scheme.outlineVariant);
}

void StarterTemplatesFolder::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (headerRect().contains(event->position().toPoint()) && m_hooks.onToggle)
        m_hooks.onToggle();
}

} // namespace velmora
