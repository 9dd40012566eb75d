#pragma once

#include "presentation/widgets/foundation/tweened.h"
#include "presentation/widgets/holder_widget.h"

#include <QPainterPath>
#include <QPointer>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;

namespace velmora {

enum class FabCornerPosition;

// The small floating bar the canvas shows beside the object or group being worked on: colour,
// and by kind the jersey number and the sport's on/off properties, elevation, per-frame
// visibility and line style; for a group the common colour, elevation, visibility and line
// style. Every size is multiplied by `scaleFactor`; the corner named by `cornerPosition` is
// square and points at the object. The canvas decides when the bar exists and replaces its
// fields through `setFields`; the close button runs `onClose`. No write enters the undo history.
// Keys typed into the jersey field stop at the bar, so the canvas never acts on them.
//
//     auto* bar = new QuickPropertiesFab(container,
//         { .objectId = id, .onClose = hide, .scaleFactor = 0.8,
//           .cornerPosition = FabCornerPosition::bottomLeft }, canvas);
//
// UI thread.
class QuickPropertiesFab : public HolderWidget {
public:
    struct Fields {
        std::optional<QString> objectId {};
        std::optional<std::vector<QString>> selectedIds {};
        std::function<void()> onClose {};
        double scaleFactor = 1.0;
        FabCornerPosition cornerPosition {}; // top left
    };

    // The single bar's in-air button carries this object name for the lessons.
    static constexpr const char* inAirButtonKey = "in_air_button";

    QuickPropertiesFab(
        state::ProviderContainer& container, Fields fields, QWidget* parent = nullptr);
    ~QuickPropertiesFab() override;

    void setFields(Fields fields);
    const Fields& fields() const { return m_fields; }
    bool isGroupMode() const;
    // The names of the strip's controls from left to right ("color", "divider", "jersey",
    // "gap", "close" ...); empty while the bar shows nothing.
    QStringList controlOrder() const;
    QLineEdit* jerseyField() const;
    // Each corner's radius: 0 for `cornerPosition`, 24 s for the others.
    double cornerRadius(FabCornerPosition corner) const;
    // The radii drawn now: a new corner position changes the shape over 200 ms.
    struct Corners {
        double topLeft = 0, topRight = 0, bottomLeft = 0, bottomRight = 0;
        friend bool operator==(const Corners&, const Corners&) = default;
    };
    Corners shownCorners() const { return m_corners.value(); }
    // The bar's outline as drawn now.
    QPainterPath outline() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Strip;
    Corners targetCorners() const;
    std::unique_ptr<Strip> m_strip;
    Fields m_fields;
    Tweened<Corners> m_corners;
    // Raised with elevation 8: the shadow lies under the bar in its parent.
    QPointer<QWidget> m_shadow;
};

QuickPropertiesFab::Corners lerp(
    const QuickPropertiesFab::Corners& a, const QuickPropertiesFab::Corners& b, double t);

} // namespace velmora
