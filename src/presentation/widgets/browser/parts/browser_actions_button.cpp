#include "presentation/widgets/browser/parts/browser_actions_button.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

BrowserActionsButton::BrowserActionsButton(bool compact,
    std::function<std::vector<ItemAction>()> actions, std::function<Header()> header,
    std::function<void(const QString&)> onChosen, QWidget* parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_actions(std::move(actions))
    , m_header(std::move(header))
    , m_onChosen(std::move(onChosen))
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(browserText("fieldEditor.moreOptions"));
}

BrowserActionsButton::~BrowserActionsButton()
{
    if (m_menu)
        m_menu->deleteLater();
}

QSize BrowserActionsButton::sizeHint() const
{
    return m_compact ? QSize(30, 30) : QSize(40, 40);
}

void BrowserActionsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = currentTheme();
    if (m_compact) {
        QColor back = theme.scheme.surfaceContainerHighest;
        back.setAlphaF(0.92);
        painter.setPen(Qt::NoPen);
        painter.setBrush(back);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintIcon(painter, rect(), BrowserIcons::moreVert, theme.scheme.onSurface, m_compact ? 18 : 22);
}

void BrowserActionsButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void BrowserActionsButton::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (rect().contains(event->position().toPoint()))
        openMenu();
}

void BrowserActionsButton::openMenu()
{
    if (m_menu)
        m_menu->close();
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_menu = menu;
    if (m_header) {
        const Header header = m_header();
        QString label = header.title;
        if (!header.subtitle.isEmpty())
            label += QStringLiteral("\n") + header.subtitle;
        QAction* title = menu->addAction(label);
        title->setEnabled(false);
        menu->addSeparator();
    }
    for (const ItemAction& action : m_actions ? m_actions() : std::vector<ItemAction>()) {
        if (action.dividerBefore)
            menu->addSeparator();
        QAction* entry = menu->addAction(action.label);
        entry->setData(action.id);
        entry->setEnabled(action.enabled);
        entry->setProperty("destructive", action.destructive);
        if (action.key)
            entry->setObjectName(*action.key);
    }
    QPointer<BrowserActionsButton> self(this);
    QObject::connect(menu, &QMenu::triggered, menu, [self](QAction* chosen) {
        if (!self || !chosen->data().isValid())
            return;
        // A copy: the handler may rebuild the card that owns this button.
        const auto onChosen = self->m_onChosen;
        onChosen(chosen->data().toString());
    });
    menu->popup(mapToGlobal(QPoint(0, height())));
}

bool BrowserActionsButton::choose(const QString& actionId)
{
    if (!m_menu)
        return false;
    for (QAction* action : m_menu->actions()) {
        if (action->data().toString() == actionId && action->isEnabled()) {
            auto onChosen = m_onChosen;
            m_menu->close();
            onChosen(actionId);
            return true;
        }
    }
    return false;
}

} // namespace velmora
