#pragma once

#include <QColor>
#include <QPainterPath>
#include <QWidget>

#include <optional>

class QPushButton;
class QScrollArea;

namespace velmora {

// Keeps `button`'s style-sheet corners rounded at `radius`, or fully round (half its height)
// where `radius` would exceed that: the toolkit draws a style-sheet radius over half a control's
// height square. Follows the button's size from then on. UI thread.
void keepRounded(QPushButton* button, int radius);

// Paints `dialog`'s ground in `ground` (the theme's base surface when none) with corners of
// `radius`, and draws nothing outside it: a dialog in a window of its own is see-through beyond
// its rounded ground (what lies behind shows in its corners, in pictures of it too) and cut to
// that shape where nothing blends see-through windows. Follows the dialog's size. Call before the
// dialog is first shown. UI thread.
void paintRoundedDialogGround(QWidget* dialog, int radius, std::optional<QColor> ground = {});

// Leaves `scroll`, its viewport and the page it holds unpainted, so that the page stands on the
// ground of what holds it (a dialog's rounded ground). Call after the page is set: setting one
// makes it fill its background. UI thread.
void leaveScrollUnpainted(QScrollArea* scroll);

// Rounds a panel's corners over its children, which may fill its square box. Given `behind` (the
// colour the panel stands on), an overlay raised over the children paints what lies outside the
// rounded rectangle in it, smoothed; given none (the panel stands over pictures, shadows or other
// windows), the panel and its children are cut to the rounded shape. Follows the panel's size,
// stays above its children and lets the pointer through. UI thread; owned by the panel.
class RoundedClip final : public QWidget {
public:
    // Which corners are rounded: all four, the top two of a panel's head, or the left two of a
    // panel at the right edge.
    enum class Corners { all, top, left };
    static RoundedClip* apply(QWidget* panel, double radius,
        std::optional<QColor> behind = std::nullopt, Corners corners = Corners::all);

    void setBehind(std::optional<QColor> behind);
    double radius() const { return m_radius; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    RoundedClip(QWidget* panel, double radius, std::optional<QColor> behind, Corners corners);
    void fit();
    QPainterPath inside() const;

    double m_radius;
    Corners m_corners;
    std::optional<QColor> m_behind;
};

} // namespace velmora
