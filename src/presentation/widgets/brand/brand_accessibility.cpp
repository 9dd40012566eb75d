/*
 * Gives assistive technology its own view of the brand widgets. A factory registered with Qt
 * answers for the mark, the logo and the start-up veil and leaves other objects to the remaining
 * factories. The veil's node asks the veil for its layer on each query, so the screen beneath
 * appears as soon as the layer is gone.
 */
#include "presentation/widgets/brand/brand_accessibility.h"

#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/brand/velmora_mark.h"

#include <QAccessibleWidget>

namespace velmora {

namespace {

// A leaf: what is painted inside reads as the one node.
class BrandLeaf : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// While the veil covers, the screen beneath is not there for assistive technology: the veil's
// only child is its layer.
class VeilAccessible final : public QAccessibleWidget {
public:
    explicit VeilAccessible(QWidget* veil)
        : QAccessibleWidget(veil, QAccessible::Client)
    {
    }

    // The count, child and indexOfChild must agree: with a layer there is one child at index 0,
    // without one the ordinary children are listed.
    int childCount() const override { return layer() ? 1 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (QWidget* cover = layer())
            return index == 0 ? QAccessible::queryAccessibleInterface(cover) : nullptr;
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (QWidget* cover = layer())
            return child && child->object() == cover ? 0 : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    // The cast holds because brandFactory creates this interface for a StartupVeil only.
    QWidget* layer() const { return static_cast<const StartupVeil*>(widget())->layer(); }
};

// Decides by the object's C++ type, not by the class name passed in, so derived widgets match too.
QAccessibleInterface* brandFactory(const QString&, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (dynamic_cast<VelmoraMark*>(widget) || dynamic_cast<AppLogo*>(widget))
        return new BrandLeaf(widget, QAccessible::Graphic);
    if (dynamic_cast<StartupVeil*>(widget))
        return new VeilAccessible(widget);
    return nullptr;
}

} // namespace

void installBrandAccessibility()
{
    // The static's initialiser runs once, so each veil's constructor can call this freely.
    static const bool installed = [] {
        QAccessible::installFactory(brandFactory);
        return true;
    }();
    (void)installed;
}

} // namespace velmora
