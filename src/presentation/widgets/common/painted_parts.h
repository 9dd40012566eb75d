#pragma once

#include <QRect>
#include <QString>

class QHelpEvent;
class QWidget;

namespace velmora {

// A widget that paints controls of its own (cards, chips, tiles) rather than holding a child
// widget per control names them as accessible children, so that assistive tools and walks
// through the window find each by the text a user reads on it. A widget implements this
// interface and calls installPaintedParts() once; one accessibility factory serves them all.
class PaintedParts {
public:
    virtual ~PaintedParts() = default;
    virtual int paintedPartCount() const = 0;
    // The text a user reads on the part.
    virtual QString paintedPartName(int index) const = 0;
    // The part's rectangle in the widget's coordinates.
    virtual QRect paintedPartRect(int index) const = 0;
    virtual bool paintedPartEnabled(int) const { return true; }
};

// Installs the factory (once per process). UI thread.
void installPaintedParts();

// Answers a tool tip event of `widget` with the name of the part of `parts` under the pointer
// (none outside every part). True: the event is taken.
bool showPaintedPartTip(QWidget* widget, const PaintedParts& parts, QHelpEvent* event);

} // namespace velmora
