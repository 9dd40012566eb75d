#include "presentation/widgets/foundation/item_actions_button.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace velmora {

namespace {
constexpr char32_t kMoreVert = 0xE5D4;

QIcon glyphIcon(char32_t codePoint, const QColor& color)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, 40, 40), codePoint, color, 36);
    return QIcon(pixmap);
}
} // namespace

ItemActionsButton::ItemActionsButton(const QString& tooltip, QWidget* parent)
    : QWidget(parent)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
}

void ItemActionsButton::setHeader(QString title, QString subtitle)
{
    m_title = std::move(title);
    m_subtitle = std::move(subtitle);
}

QMenu* ItemActionsButton::open()
{
    if (m_menu)
        m_menu->close();
    const AppTheme& theme = currentTheme();
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_title.isEmpty()) {
        auto* header = new QWidget(menu);
        auto* column = new QVBoxLayout(header);
        column->setContentsMargins(12, 8, 12, 8);
        auto* title = new QLabel(m_title, header);
        title->setFont(theme.texts.titleSmall.font());
        auto* subtitle = new QLabel(m_subtitle, header);
        subtitle->setFont(theme.texts.bodySmall.font());
        column->addWidget(title);
        column->addWidget(subtitle);
        auto* headerAction = new QWidgetAction(menu);
        headerAction->setDefaultWidget(header);
        headerAction->setEnabled(false);
        menu->addAction(headerAction);
        menu->addSeparator();
    }
    auto chosen = std::make_shared<bool>(false);
    for (const ItemAction& entry : m_actions) {
        if (entry.dividerBefore)
            menu->addSeparator();
        QAction* action = menu->addAction(
            glyphIcon(entry.icon, entry.destructive ? theme.scheme.error : theme.scheme.onSurface),
            entry.label);
        action->setEnabled(entry.enabled);
        action->setData(entry.id);
        if (entry.tutorialKey)
            action->setObjectName(*entry.tutorialKey);
        const QString id = entry.id;
        QObject::connect(action, &QAction::triggered, this, [this, id, chosen] {
            *chosen = true;
            if (m_onSelected)
                m_onSelected(id);
        });
    }
    QObject::connect(menu, &QMenu::aboutToHide, this, [this, chosen] {
        // The triggered signal follows aboutToHide; the cancel is decided once the event loop
        // has delivered it.
        QPointer<ItemActionsButton> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, chosen] {
                if (self && !*chosen && self->m_onCancelled)
                    self->m_onCancelled();
            },
            Qt::QueuedConnection);
    });
    m_menu = menu;
    menu->popup(mapToGlobal(QPoint(width() - menu->sizeHint().width(), height())));
    if (m_onOpened)
        m_onOpened();
    return menu;
}

void ItemActionsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintIcon(painter, QRectF(rect()), kMoreVert, currentTheme().scheme.onSurface, 24);
}

void ItemActionsButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

} // namespace velmora
