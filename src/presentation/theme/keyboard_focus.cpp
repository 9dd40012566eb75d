#include "presentation/theme/keyboard_focus.h"

#include "presentation/theme/theme_host.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kRingGap = 3;

KeyboardFocus* s_instance = nullptr;

// The ring around a control, drawn in the control's parent so it may stand outside the control.
class FocusRingWidget final : public QWidget {
public:
    explicit FocusRingWidget(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("keyboardFocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const QRectF inner = QRectF(rect()).adjusted(kRingGap, kRingGap, -kRingGap, -kRingGap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.focusColor);
        painter.drawRoundedRect(inner, 8, 8);
        painter.setPen(QPen(theme.accentText(), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8 + kRingGap, 8 + kRingGap);
    }
};

bool takesText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget)
        || (qobject_cast<const QComboBox*>(widget)
            && static_cast<const QComboBox*>(widget)->isEditable());
}

// A control the ring may stand around: not a page, a list or another container that took the
// focus on its way to a control (a tinted ring over a whole page hides it under a wash).
bool ringable(const QWidget* widget)
{
    if (widget->property(KeyboardFocus::kOwnOutline).toBool())
        return false;
    if (takesText(widget) || qobject_cast<const QAbstractButton*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (qobject_cast<const QAbstractScrollArea*>(widget)
        || qobject_cast<const QStackedWidget*>(widget))
        return false;
    const QList<QWidget*> inside = widget->findChildren<QWidget*>();
    return std::none_of(inside.cbegin(), inside.cend(), [](const QWidget* child) {
        return child->focusPolicy() != Qt::NoFocus && child->isVisibleTo(child->window());
    });
}

bool insideDialog(const QWidget* widget)
{
    return qobject_cast<const QDialog*>(widget->window()) != nullptr;
}

// The default button nearest to `from`: within its parent, else further up, shown and enabled.
QPushButton* defaultButtonNear(QWidget* from)
{
    for (QWidget* scope = from; scope; scope = scope->parentWidget()) {
        for (QPushButton* button : scope->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisible() && button->isEnabled())
                return button;
        }
        if (scope->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

void KeyboardFocus::install()
{
    if (s_instance || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    s_instance = new KeyboardFocus;
    s_instance->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(s_instance);
}

QWidget* KeyboardFocus::ring()
{
    return s_instance && s_instance->m_ring && s_instance->m_ring->isVisible()
        ? s_instance->m_ring.data()
        : nullptr;
}

bool KeyboardFocus::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        m_lastInputWasKey = true;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier && pressOnEnter(watched))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_lastInputWasKey = false;
        hideRing();
        break;
    case QEvent::FocusIn: {
        // The style and the window system's window hear of the focus as well.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget == m_ring)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason
            || (m_lastInputWasKey && reason != Qt::MouseFocusReason
                && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason);
        if (byKeys && ringable(widget))
            showRingOn(widget);
        else
            hideRing();
        break;
    }
    case QEvent::FocusOut:
        if (watched == m_focus)
            hideRing();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_focus)
            placeRing();
        break;
    case QEvent::Hide:
        if (watched == m_focus)
            hideRing();
        break;
    default:
        break;
    }
    return false;
}

bool KeyboardFocus::pressOnEnter(QObject* watched)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || insideDialog(widget))
        return false;
    // A dialog presses its own default or focused button; elsewhere the focused button is
    // pressed as soon as the key reaches it.
    QWidget* focus = QApplication::focusWidget();
    if (widget == focus) {
        auto* button = qobject_cast<QAbstractButton*>(focus);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
    // What no control took reaches the window last: the page's default button, unless a text
    // input has the focus (its Return is its own, also when it lets the key travel on).
    if (!widget->isWindow() || (focus && takesText(focus)))
        return false;
    QPushButton* fallback
        = defaultButtonNear(focus && focus->parentWidget() ? focus->parentWidget() : widget);
    if (!fallback)
        return false;
    fallback->click();
    return true;
}

void KeyboardFocus::showRingOn(QWidget* widget)
{
    QWidget* host = widget->isWindow() ? nullptr : widget->parentWidget();
    if (!host) {
        hideRing();
        return;
    }
    m_focus = widget;
    if (!m_ring || m_ring->parentWidget() != host) {
        delete m_ring;
        m_ring = new FocusRingWidget(host);
    }
    placeRing();
    m_ring->show();
    m_ring->raise();
}

void KeyboardFocus::hideRing()
{
    m_focus.clear();
    if (m_ring)
        m_ring->hide();
}

void KeyboardFocus::placeRing()
{
    if (!m_ring || !m_focus)
        return;
    m_ring->setGeometry(m_focus->geometry().adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap));
    m_ring->raise();
}

} // namespace velmora
