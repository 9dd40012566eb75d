#pragma once

#include "data/models/json_map.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace velmora {

// The editor's pan, rotation and zoom that show a frame.
struct EditorView {
    QPointF pan;
    double rotation = 0.0;
    double zoom = 1.0;
};

// The author's camera window on a play: a turned rectangle of the base canvas (canvas pixels).
// It covers the points p for which R(rotation)(p - center) lies within half the extent. Stored
// in the play's metadata as fractions of the canvas. Immutable value.
class ViewerFrame {
public:
    ViewerFrame() = default;
    ViewerFrame(QPointF center, QSizeF extent, double rotation)
        : m_center(center)
        , m_extent(extent)
        , m_rotation(rotation)
    {
    }

    QPointF center() const { return m_center; }
    QSizeF extent() const { return m_extent; }
    double rotation() const { return m_rotation; }

    // All five "viewer_frame_" numbers, width and height in (0, 32], centre fractions at most 32
    // in absolute value, a finite rotation; else nothing.
    static std::optional<ViewerFrame> authoredFromMetadata(const JsonMap& metadata, QSizeF canvas);
    static bool hasAuthored(const JsonMap& metadata);
    // From the saved editor viewport; nothing unless its width and height are finite and above 0.
    static std::optional<ViewerFrame> automaticFromMetadata(const JsonMap& metadata, QSizeF canvas);
    static std::optional<ViewerFrame> fromMetadata(const JsonMap& metadata, QSizeF canvas);
    // The canvas centre plus R(-rotation)((offset - pan) x canvas size).
    static QPointF centerFromPan(QSizeF canvas, double panX, double panY, double rotation,
        double offsetX = 0.0, double offsetY = 0.0);
    static ViewerFrame fromEditorView(QSizeF canvas, QSizeF viewport, QPointF pan,
        const QRectF& window, double rotation, double zoom);

    // Fractions of the canvas with 6 decimals, the rotation brought into (-pi, pi].
    JsonMap toAuthoredMetadata(QSizeF canvas) const;
    JsonMap toCommunityMetadata(QSizeF canvas) const;
    double containScale(QSizeF size) const;
    QSizeF fieldSpan() const;
    bool holdsAll(const std::vector<QPointF>& points) const;
    EditorView toEditorView(QSizeF canvas, QSizeF viewport, const QRectF& window) const;

    friend bool operator==(const ViewerFrame&, const ViewerFrame&) = default;
    QString toString() const;

    // Metadata helpers shared by the framing rules: a number of any kind as a double, else
    // nothing (texts, flags and non-finite numbers count as absent).
    static std::optional<double> read(const JsonMap& metadata, const char* key);
    static double readOr(const JsonMap& metadata, const char* key, double fallback);
    static double roundTo6(double value);
    static double normalizeAngle(double angle);

private:
    QPointF m_center;
    QSizeF m_extent;
    double m_rotation = 0.0;
};

// The turn of the framing rules: R(a)(x, y) = (x cos a - y sin a, x sin a + y cos a).
QPointF turned(QPointF p, double angle);

} // namespace velmora
