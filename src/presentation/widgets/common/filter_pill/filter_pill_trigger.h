#pragma once

#include "presentation/widgets/common/filter_pill/selection_fade.h"

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <limits>

class QPainter;

namespace velmora {

// Draws an entry's icon into a square; the pill asks for 16 pixels, the menu for 20.
using FilterIcon = std::function<void(QPainter& painter, const QRectF& square)>;
// An icon glyph of the icon font, in `color` or, when invalid, the theme's on-surface variant.
FilterIcon glyphFilterIcon(char32_t codePoint, QColor color = {});

// The visible pill of a filter: the entry's icon, its label when it fits, and a drop-down
// arrow on a rounded surface, highlighted while the filter is active. A tap hands the pill's
// rectangle in global coordinates to `onOpen`.
class PillTrigger : public QWidget {
public:
    explicit PillTrigger(QWidget* parent = nullptr);

    void setEntry(FilterIcon icon, const QString& label, bool active);
    void setOnOpen(std::function<void(QRect)> onOpen) { m_onOpen = std::move(onOpen); }
    QString label() const { return m_label; }
    bool isActive() const { return m_active; }
    // The width the pill may take; infinite (the default) always fits the label. A layout that
    // gives the pill less than it asks for limits it too.
    void setAvailableWidth(double width);
    bool labelShown() const;
    // Whether a pill `maxWidth` wide has room for `label`: the insets 10 and 4, the icon 16,
    // the gap 6 and the arrow 22 around the label's one-line width.
    static bool labelFits(const QString& label, const QFont& font, double maxWidth);
    QFont labelFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // How far the highlight has come: it follows `active` over 200 ms.
    double highlightAmount();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void open();
    void refresh();

    FilterIcon m_icon;
    QString m_label;
    bool m_active = false;
    double m_availableWidth;
    double m_allottedWidth = std::numeric_limits<double>::infinity();
    std::function<void(QRect)> m_onOpen;
    SelectionFade m_highlight { AnimationController::Milliseconds { 200 }, [this] { update(); } };
};

} // namespace velmora
