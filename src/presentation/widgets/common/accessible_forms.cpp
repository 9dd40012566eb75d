#include "presentation/widgets/common/accessible_forms.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

constexpr const char* kForm = "velmoraAccessibleForm";
constexpr const char* kSelected = "velmoraAccessibleSelected";
enum class Form { heading = 1, button, buttonAlone, node };

// Holds a card's press for its accessible interface; a child of the card, so it goes with it.
class PressHolder final : public QObject {
public:
    PressHolder(QWidget* card, std::function<void()> press)
        : QObject(card)
        , press(std::move(press))
    {
        setObjectName(QStringLiteral("velmoraAccessiblePress"));
    }
    std::function<void()> press;
};

class HeadingAccessible final : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QWidget* label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override
    {
        QString own = QAccessibleWidget::text(kind);
        if (kind != QAccessible::Name || !own.isEmpty())
            return own;
        if (const auto* label = qobject_cast<const QLabel*>(widget()))
            return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        return own;
    }
};

// A card as one node: the buttons inside it are its only children.
class CardAccessible final : public QAccessibleWidget {
public:
    CardAccessible(QWidget* card, Form form)
        : QAccessibleWidget(card, form == Form::node ? QAccessible::Grouping : QAccessible::Button)
        , m_form(form)
    {
    }
    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> list = controls();
        return index >= 0 && index < list.size()
            ? QAccessible::queryAccessibleInterface(list[index])
            : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(controls().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State out = QAccessibleWidget::state();
        const QVariant selected = widget()->property(kSelected);
        if (selected.isValid()) {
            out.selectable = true;
            out.selected = selected.toBool();
        }
        return out;
    }
    QStringList actionNames() const override
    {
        if (m_form == Form::node)
            return QAccessibleWidget::actionNames();
        return { QAccessibleActionInterface::pressAction() };
    }
    void doAction(const QString& action) override
    {
        if (m_form == Form::node || action != QAccessibleActionInterface::pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        const auto* holder = widget()->findChild<PressHolder*>(
            QStringLiteral("velmoraAccessiblePress"), Qt::FindDirectChildrenOnly);
        if (!holder || !holder->press)
            return;
        // The press may delete the card, and with it the holder.
        const std::function<void()> press = holder->press;
        press();
    }

private:
    QList<QWidget*> controls() const
    {
        QList<QWidget*> out;
        if (m_form == Form::buttonAlone)
            return out;
        // The outermost controls: a button, a widget taking focus or one named for assistive
        // technology (a painted actions button).
        for (QWidget* child : widget()->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(child)
                || (child->focusPolicy() & Qt::TabFocus) || child->property(kForm).isValid()
                || (!child->accessibleName().isEmpty() && !qobject_cast<QLabel*>(child));
            if (!control || !child->isVisibleTo(widget()))
                continue;
            const bool inside = std::any_of(out.begin(), out.end(),
                [child](const QWidget* outer) { return outer->isAncestorOf(child); });
            if (!inside)
                out.push_back(child);
        }
        return out;
    }

    Form m_form;
};

QAccessibleInterface* formFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant form = widget->property(kForm);
    if (!form.isValid())
        return nullptr;
    switch (Form(form.toInt())) {
    case Form::heading:
        return new HeadingAccessible(widget);
    case Form::button:
    case Form::buttonAlone:
    case Form::node:
        return new CardAccessible(widget, Form(form.toInt()));
    }
    return nullptr;
}

void mark(QWidget* widget, Form form)
{
    static const bool installed = [] {
        QAccessible::installFactory(formFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(kForm, int(form));
    // An interface made before the mark (a label's text set while assistive technology listens
    // makes one) would stay in the cache in its old form.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void markAsHeading(QWidget* label)
{
    mark(label, Form::heading);
}

void markAsOneButton(QWidget* card, std::function<void()> press, bool alone)
{
    if (auto* held = card->findChild<PressHolder*>(
            QStringLiteral("velmoraAccessiblePress"), Qt::FindDirectChildrenOnly))
        held->press = std::move(press);
    else
        new PressHolder(card, std::move(press));
    mark(card, alone ? Form::buttonAlone : Form::button);
}

void markAsOneNode(QWidget* card)
{
    mark(card, Form::node);
}

void markAsSelected(QWidget* card, bool selected)
{
    const QVariant before = card->property(kSelected);
    card->setProperty(kSelected, selected);
    if (before.isValid() && before.toBool() == selected)
        return;
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(card, changed);
    QAccessible::updateAccessibility(&event);
}

} // namespace velmora
