/*
 * Makes controls that a widget paints itself visible to assistive tools and gives them tool tips.
 * Qt asks the installed factory for a widget's accessible object; for a widget that implements
 * PaintedParts it gets a grouping whose children stand for the parts. Those children store only an
 * index and ask the widget for name, place and state on every call, so they follow its content.
 */
#include "presentation/widgets/common/painted_parts.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAccessibleWidget>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Stands for one painted part and reports it as a push button. It can outlast its part: when the
// count falls from 5 to 3, the objects for 3 and 4 remain and answer with an empty name, an empty
// rectangle and the disabled state.
class PartAccessible final : public QAccessibleInterface {
public:
    PartAccessible(QAccessibleInterface* owner, int index)
        : m_owner(owner)
        , m_index(index)
    {
    }
    bool isValid() const override { return m_owner->isValid() && parts() != nullptr; }
    // A part has no QObject of its own; returning the widget here would pass the part off as the
    // whole widget.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_owner->window(); }
    QAccessibleInterface* parent() const override { return m_owner; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        const PaintedParts* owner = parts();
        if (kind != QAccessible::Name || !owner || m_index >= owner->paintedPartCount())
            return {};
        return owner->paintedPartName(m_index);
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        const PaintedParts* owner = parts();
        const auto* widget = qobject_cast<const QWidget*>(m_owner->object());
        if (!owner || !widget || m_index >= owner->paintedPartCount())
            return {};
        const QRect local = owner->paintedPartRect(m_index);
        // Accessibility works in screen coordinates: a part at (10, 20) in a widget whose corner
        // is at (100, 200) is reported at (110, 220), its size unchanged.
        return QRect(widget->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const PaintedParts* owner = parts();
        const auto* widget = qobject_cast<const QWidget*>(m_owner->object());
        state.invisible = !widget || !widget->isVisible();
        state.disabled = !widget || !widget->isEnabled() || !owner
            || m_index >= owner->paintedPartCount() || !owner->paintedPartEnabled(m_index);
        return state;
    }

private:
    const PaintedParts* parts() const
    {
        // PaintedParts is not a QObject, so qobject_cast cannot reach it. The result is null once
        // the widget is gone, which is why callers test it.
        return dynamic_cast<const PaintedParts*>(m_owner->object());
    }

    QAccessibleInterface* m_owner;
    int m_index;
};

class PartsAccessible final : public QAccessibleWidget {
public:
    explicit PartsAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Grouping)
    {
    }
    int childCount() const override
    {
        const auto* parts = dynamic_cast<const PaintedParts*>(object());
        return parts ? parts->paintedPartCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Parts come and go with the widget's content: made on demand, kept while it lives.
        while (m_parts.size() <= size_t(index))
            m_parts.push_back(std::make_unique<PartAccessible>(
                const_cast<PartsAccessible*>(this), int(m_parts.size())));
        // The list only grows and index i always holds part i, so a repeated request returns the
        // same object.
        return m_parts[size_t(index)].get();
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (size_t i = 0; i < m_parts.size(); ++i) {
            if (m_parts[i].get() == child)
                return int(i);
        }
        return -1;
    }

private:
    mutable std::vector<std::unique_ptr<PartAccessible>> m_parts;
};

QAccessibleInterface* partsFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Null leaves any other object to Qt's remaining factories.
    if (widget && dynamic_cast<PaintedParts*>(widget))
        return new PartsAccessible(widget);
    return nullptr;
}

} // namespace

void installPaintedParts()
{
    // The initialiser of a static local runs on the first call only, so every widget's constructor
    // can call this.
    static const bool installed = [] {
        QAccessible::installFactory(partsFactory);
        return true;
    }();
    (void)installed;
}

bool showPaintedPartTip(QWidget* widget, const PaintedParts& parts, QHelpEvent* event)
{
    // Where parts overlap, the lowest index wins. The event position must be in the coordinates of
    // the same widget as the rectangles.
    for (int i = 0; i < parts.paintedPartCount(); ++i) {
        const QRect rect = parts.paintedPartRect(i);
        if (rect.contains(event->pos())) {
            // Passing the rectangle makes Qt hide the tip once the pointer leaves the part.
            QToolTip::showText(event->globalPos(), parts.paintedPartName(i), widget, rect);
            return true;
        }
    }
    QToolTip::hideText();
    // Ignoring the event lets Qt offer it to the parent widget, although the result is true here
    // as well.
    event->ignore();
    return true;
}

} // namespace velmora
