#include "presentation/widgets/editor/app_bar/editor_app_bar.h"
#include "presentation/routing/leave_keys.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include "presentation/screens/editor/editor_types.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/parent_painted.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/icon_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

class HeaderThumbnail final : public QWidget {
public:
    explicit HeaderThumbnail(const std::optional<QString>& activityId)
    {
        setFixedSize(40, 40);
        const auto activity
            = activityId ? ActivityRegistry::instance().tryGet(*activityId) : nullptr;
        if (activity)
            m_icon = ActivityIconWidget::buildIcon(*activity, currentTheme().scheme.brightness, 22);
        if (!m_icon) {
            const QColor color = currentTheme().scheme.onSurfaceVariant;
            m_icon = std::make_shared<GlyphIconView>(
                IconGlyph { QStringLiteral("sports"), ShellIcons::sports }, 22, color.rgba());
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.scheme.surfaceContainerHighest.isValid()
                ? theme.scheme.surfaceContainerHighest
                : theme.scheme.surface);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        const QSizeF icon = m_icon->size();
        painter.translate((width() - icon.width()) / 2, (height() - icon.height()) / 2);
        m_icon->paint(painter, IconContext { theme.scheme.brightness });
    }

private:
    IconViewPtr m_icon;
};

} // namespace

QWidget* overflowHeaderThumbnail(const std::optional<QString>& activityId)
{
    return new HeaderThumbnail(activityId);
}

EditorAppBar::EditorAppBar(
    state::ProviderContainer& container, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_callbacks(std::move(callbacks))
    , m_back(new EditorIconButton(ShellIcons::arrowBack, editorText("general.back"), this))
    , m_menu(new ItemActionsButton(editorText("fieldEditor.moreOptions"), this))
{
    m_menu->setObjectName(QStringLiteral("overflow_menu"));
    routing::markBackControl(m_back);
    QObject::connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.back)
            m_callbacks.back();
    });
    m_menu->onSelected([this](const QString& id) {
        if (m_callbacks.menuSelected)
            m_callbacks.menuSelected(id);
    });
    m_menu->onOpened(
        [this] { tellLesson(*m_container, AutoAdvanceCondition::overflowMenuOpened); });
    if (m_callbacks.headerLeading)
        m_menu->setHeaderLeading(m_callbacks.headerLeading);
    // However the menu opens, the entries and header of the moment are put in first.
    m_menu->onAboutToOpen([this] { refreshMenu(); });
    setReadOnly(false);
    // Back, the menu button and the toolbar leave the keys with the canvas.
    tabFocusOnlyControls(this);
    // The editor panels' shadow falls on the canvas below the bar, outside its own box.
    if (parent) {
        auto* shadow = new PanelShadow(this, parent, EditorChrome::editorPanelShadow(), barRadius);
        shadow->setOutline([this] { return barOutline(); });
    }
}

QPainterPath EditorAppBar::barOutline() const
{
    // Its top corners lie above the window: only the lower ones show round.
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0, -barRadius, 0, 0), barRadius, barRadius);
    return outline;
}

void EditorAppBar::setReadOnly(bool readOnly)
{
    if (m_toolbar && m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    if (m_toolbar) {
        // Gone only when the event loop comes round: until then it would paint under the new one.
        m_toolbar->hide();
        m_toolbar->deleteLater();
    }
    m_toolbar = new EditorToolbar(*m_container,
        readOnly ? EditorToolbar::Mode::viewControls : EditorToolbar::Mode::edit,
        m_callbacks.toolbar, this);
    m_toolbar->show();
    layoutChildren();
}

QMenu* EditorAppBar::openMenu()
{
    return m_menu->open();
}

void EditorAppBar::refreshMenu()
{
    if (m_callbacks.entries)
        m_menu->setActions(m_callbacks.entries());
    if (m_callbacks.header) {
        const auto [title, subtitle] = m_callbacks.header();
        m_menu->setHeader(title, subtitle);
    }
}

void EditorAppBar::layoutChildren()
{
    m_back->setGeometry(10, (kHeight - 36) / 2, 36, 36);
    m_menu->setGeometry(width() - 48, (kHeight - 40) / 2, 40, 40);
    if (m_toolbar)
        m_toolbar->setGeometry(56, 6, std::max(0, width() - 56 - 56), kHeight - 12);
}

void EditorAppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void EditorAppBar::paintEvent(QPaintEvent* event)
{
    // Painted with the window on every playback step: drawn again only when its size or the
    // theme changes. The back button is painted over it here.
    QPainter painter(this);
    m_drawing.paint(
        painter, size(), devicePixelRatioF(), {}, [this](QPainter& picture) { paintBar(picture); });
    paintParentPainted(*this, painter, event->rect());
}

void EditorAppBar::paintBar(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The floating panels' colour, as the rail beside it.
    painter.setBrush(EditorChrome::editorPanelColor(currentTheme()));
    painter.drawPath(barOutline());
}

} // namespace velmora
