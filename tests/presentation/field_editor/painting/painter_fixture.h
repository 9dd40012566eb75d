/*
 * Gives painter tests a ready field, a way to put objects on it and an image to read colours from.
 * A test places and selects objects, takes the painter inputs, adjusts them if needed, paints, and
 * samples the image at points converted from field positions. The conversion holds for the
 * fixture's own view of zoom 0.5 without pan or turn. A separate counter watches the process-wide
 * error handler for the length of a scope.
 */
#pragma once

#include "presentation/field_editor/painting/canvas_layers.h"
#include "presentation/field_editor/painting/field_canvas_painter.h"

#include "../support.h"

#include "core/errors/error_handler.h"
#include "domain/editor/coordinate_system.h"
#include "domain/editor/object_state_manager.h"
#include "domain/editor/spatial_index.h"

#include "activities/core/field_renderer_component.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace velmora::test {

// Counts the handled errors whose log line holds `needle` while it lives.
class HandledErrorCounter {
public:
    // Through the handler's observer, which release builds keep (its log line they drop).
    explicit HandledErrorCounter(QString needle)
        : m_previous(ErrorHandler::setObserver([this, needle](const HandledError& handled) {
            if (handled.logLine.contains(needle))
                ++m_count;
        }))
    {
    }
    // Puts the earlier observer back. Nested counters must therefore end in reverse order of
    // creation, or an observer pointing to a destroyed counter would be reinstalled.
    ~HandledErrorCounter() { ErrorHandler::setObserver(std::move(m_previous)); }
    // The installed lambda holds `this`, so a copy would not be the one that counts, and its
    // destructor would restore the observer a second time.
    HandledErrorCounter(const HandledErrorCounter&) = delete;
    HandledErrorCounter& operator=(const HandledErrorCounter&) = delete;
    int count() const { return m_count; }

private:
    // Declared before m_previous so that it is already zero when the observer goes live.
    int m_count = 0;
    ErrorHandler::Observer m_previous;
};

inline StrategyObject object(const QString& id, StrategyObjectType type, int64_t color = 0xFF1565C0,
    Json properties = Json::object())
{
    return StrategyObject(StrategyObject::Fields {
        .id = id, .name = id, .type = type, .color = color, .properties = JsonMap(properties) });
}

inline std::shared_ptr<const ActiveStroke> stroke(
    int64_t color, double width, std::initializer_list<Position> points)
{
    auto s = std::make_shared<ActiveStroke>();
    s->settings.color = color;
    s->settings.strokeWidth = width;
    for (const Position& p : points)
        s->rawPoints.push_back({ p });
    return s;
}

// A 2000 x 1400 field shown at zoom 0.5 in a 1000 x 700 paint area: field-normalised (x, y)
// lies on the screen at (1000 x, 700 y).
struct PainterFixture {
    PainterFixture()
    {
        ensureActivities();
        auto system = std::make_shared<const CoordinateSystemComponent>(field2000x1400());
        renderer = std::make_shared<const FieldRendererComponent>(
            *fieldRendererComponentForPlay(u"rugby", field2000x1400(), system));
    }

    // Adds the object to the list and its state to the manager, as the painter inputs carry both.
    // Placing the same id twice leaves two entries in the list.
    void place(const StrategyObject& o, Position position, double rotation = 0.0)
    {
        objects.push_back(o);
        states->setObjectState(
            o.id(), ObjectState::atPosition(position).copyWith({ .rotation = rotation }));
    }

    void select(std::initializer_list<QString> ids)
    {
        auto set = std::make_shared<OrderedSet<QString>>();
        for (const QString& id : ids)
            set->insert(id);
        selection = set;
    }

    // Copies the object list, so a later place() does not change the list in inputs already taken.
    // The state manager is shared, and changes to it do show through them.
    FieldCanvasPainterInputs inputs() const
    {
        FieldCanvasPainterInputs in;
        in.fieldRenderer = renderer;
        in.objectStateManager = states;
        in.objects = std::make_shared<const std::vector<StrategyObject>>(objects);
        in.selectedObjectIds = selection;
        in.transformState.scale = 0.5;
        in.viewSize = size;
        return in;
    }

    QImage paint(const FieldCanvasPainterInputs& in) const
    {
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        FieldCanvasPainter(in).paint(painter, size);
        painter.end();
        return image;
    }

    // Rounds to the nearest pixel. Field x = 1 maps to 1000, one past the last column 999, so
    // sample points must stay inside the edge.
    static QColor at(const QImage& image, QPointF point)
    {
        return image.pixelColor(point.toPoint());
    }
    static QPointF screen(Position p) { return { 1000 * p.x(), 700 * p.y() }; }

    QSizeF size { 1000, 700 };
    FreshEditorComponents fresh;
    std::shared_ptr<const FieldRendererComponent> renderer;
    std::shared_ptr<ObjectStateManagerComponent> states
        = std::make_shared<ObjectStateManagerComponent>();
    std::vector<StrategyObject> objects;
    std::shared_ptr<const OrderedSet<QString>> selection
        = std::make_shared<const OrderedSet<QString>>();
};

// Compares each colour channel by itself and ignores alpha. The tolerance is inclusive: 100 and
// 112 match, 100 and 113 do not.
inline bool near(const QColor& a, const QColor& b, int tolerance = 12)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace velmora::test
