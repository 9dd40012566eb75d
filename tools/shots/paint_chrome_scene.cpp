// The editor chrome scene of the "paint" group, and the theme's colours the group needs.
#include "presentation/field_editor/painting/frame_window.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/editor_panel_handle.h"
#include "presentation/widgets/editor/chrome/tool_rail_header.h"
#include "presentation/widgets/editor/chrome/turn_angle_chip.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

namespace velmora::shots {

void useLightTheme()
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
}

ViewerFrameOutlinePainter::Colors outlineColors()
{
    const ColorScheme& scheme = currentTheme().scheme;
    return { scheme.primary, scheme.error, scheme.onError };
}

namespace {

// The widget's own painting only, so that rounded shapes show the panel behind them.
void draw(QPainter& painter, QWidget& widget, QPoint at)
{
    widget.ensurePolished();
    if (auto* layout = widget.layout())
        layout->activate();
    widget.render(&painter, at, QRegion(), QWidget::DrawChildren);
}

} // namespace

// The panel, timeline, frame strip and sheet tones with the rail header, a panel handle and two
// turn chips, in the light theme above and the dark one below.
QImage paintChromeScene(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x2E, 0x7D, 0x32));
    QPainter painter(&image);
    int y = 40;
    for (const bool dark : { false, true }) {
        ThemeHost::instance().setTheme(
            dark ? AppTheme::getDarkTheme() : AppTheme::getLightTheme(), false);
        const AppTheme& theme = currentTheme();
        const QRect panel(40, y, 360, 300);
        painter.fillRect(panel, EditorChrome::editorPanelColor(theme));
        ToolRailHeader::Fields open;
        open.title = QStringLiteral("Tools");
        open.tooltip = QStringLiteral("Hide tool names");
        open.shortcutLabel = QStringLiteral("Ctrl+B");
        open.insets = QMargins(12, 0, 8, 0);
        ToolRailHeader expanded(open);
        expanded.resize(220, 40);
        draw(painter, expanded, QPoint(60, y + 20));
        ToolRailHeader::Fields closed;
        closed.isExpanded = false;
        closed.isHovered = true;
        ToolRailHeader hovered(closed);
        hovered.resize(56, 40);
        draw(painter, hovered, QPoint(300, y + 20));
        EditorPanelHandle handle(0xE5D2, {}, "Show properties");
        handle.resize(40, 80);
        draw(painter, handle, QPoint(60, y + 90));
        TurnAngleChip right(0.7854);
        draw(painter, right, QPoint(140, y + 110));
        TurnAngleChip left(-1.2);
        draw(painter, left, QPoint(240, y + 110));
        painter.fillRect(QRect(460, y, 700, 90), EditorChrome::editorTimelineColor(theme));
        painter.fillRect(QRect(460, y + 100, 700, 60), EditorChrome::editorFrameStripColor(theme));
        painter.fillRect(QRect(460, y + 170, 700, 100), EditorChrome::editorSheetColor(theme));
        painter.setPen(QPen(EditorChrome::editorStructureLineColor(theme), 2));
        painter.drawLine(480, y + 45, 1140, y + 45);
        y += 360;
    }
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    return image;
}

} // namespace velmora::shots
