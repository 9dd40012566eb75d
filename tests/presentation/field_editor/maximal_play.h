#pragma once

// The largest play the canvas is built for, placed into a container's object states: 100 objects
// of every kind on a 10 x 10 grid of cells across the field, each cell holding a player with a
// ball beside it, the equipment, a note, an area, a polygon, a measure, a marker and a 200-point
// drawing, and 100 linings side by side across the field. Shared by the canvas benchmark and its
// screenshots, so that both show the same play.

#include "domain/editor/object_factory.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/magnetism/magnetism_editor_provider.h"

#include "data/models/object_state.h"
#include "data/models/strategy_object.h"

#include "core/json.h"
#include "core/state/provider_container.h"

#include <cmath>
#include <vector>

namespace velmora::test {

struct MaximalPlay {
    static constexpr int objectsPerKind = 100;
    // Players and their balls, cell by cell: `balls[i]` lies beside `players[i]`.
    std::vector<QString> players;
    std::vector<QString> balls;
    // The ball's offset from its player, as a link keeps it.
    static constexpr double ballOffset = 0.012;

    // The top-left corner of cell `i` (row by row) and its size, field-normalised.
    static Position cellOrigin(int i) { return { 0.05 + 0.09 * (i % 10), 0.05 + 0.09 * (i / 10) }; }
    static constexpr double cellSize = 0.09;
    // Where the player of cell `i` stands.
    static Position playerAt(int i)
    {
        const Position o = cellOrigin(i);
        return { o.x() + 0.025, o.y() + 0.02 };
    }

    // Places the play's objects; states are written to the current frame.
    static MaximalPlay place(state::ProviderContainer& container)
    {
        const auto holder = container.notifier(objectStateManagerProvider);
        const auto put = [&](const StrategyObject& object, Position at) {
            holder->addObject(object, true);
            holder->updateObjectState(object.id(), ObjectState::atPosition(at), true);
            return object.id();
        };
        const auto plain
            = [](const QString& id, StrategyObjectType type, int64_t color, Json properties) {
                  return StrategyObject(StrategyObject::Fields { .id = id,
                      .name = id,
                      .type = type,
                      .color = color,
                      .properties = JsonMap(std::move(properties)) });
              };
        const auto point = [](double x, double y) { return Json { { "x", x }, { "y", y } }; };
        MaximalPlay play;
        for (int i = 0; i < objectsPerKind; ++i) {
            const Position o = cellOrigin(i);
            const double x = o.x();
            const double y = o.y();
            const QString n = QString::number(i);
            const Position at = playerAt(i);
            play.players.push_back(
                put(ObjectFactoryComponent::createPlayer(QString::number(i % 99 + 1),
                        i % 2 ? 0xFF1565C0 : 0xFFC62828, QStringLiteral("t")),
                    at));
            play.balls.push_back(
                put(ObjectFactoryComponent::createBall(QStringLiteral("rugby"), 0xFFFFFFFF),
                    { at.x() + ballOffset, at.y() }));
            put(plain("cone_" + n, StrategyObjectType::cone, 0xFFFF9800, Json::object()),
                { x + 0.055, y + 0.012 });
            put(plain("tri_" + n, StrategyObjectType::triangleCone, 0xFFFFEB3B, Json::object()),
                { x + 0.07, y + 0.012 });
            put(plain("cross_" + n, StrategyObjectType::crossMark, 0xFFFFFFFF, Json::object()),
                { x + 0.055, y + 0.03 });
            put(plain("bag_" + n, StrategyObjectType::tacklingBag, 0xFF4CAF50, Json::object()),
                { x + 0.07, y + 0.03 });
            put(plain("marker_" + n, StrategyObjectType::marker, 0xFFE91E63,
                    Json { { "markerType", "circle" } }),
                { x + 0.01, y + 0.045 });
            put(plain("note_" + n, StrategyObjectType::annotation, 0xFFFFFFFF,
                    Json { { "annotationText", "Note" } }),
                { x + 0.045, y + 0.05 });
            put(ObjectFactoryComponent::createAreaHighlight(
                    QRectF(x + 0.002, y + 0.002, 0.04, 0.035), 0x404CAF50, QString(), 0xFF4CAF50,
                    QRectF(0, 0, 1, 1)),
                { x + 0.022, y + 0.02 });
            put(ObjectFactoryComponent::createPolygon(0x402196F3, QString(), 0xFF2196F3,
                    { { x + 0.05, y + 0.04 }, { x + 0.085, y + 0.04 }, { x + 0.085, y + 0.075 },
                        { x + 0.06, y + 0.08 } }),
                { x + 0.07, y + 0.06 });
            put(ObjectFactoryComponent::createMeasure(
                    0xFFFFFFFF, QStringLiteral("segment"), 0.035, 0.0),
                { x + 0.005, y + 0.085 });
            // A wave of 200 points along the cell's lower half.
            Json points = Json::array();
            for (int k = 0; k < 200; ++k)
                points.push_back(
                    point(x + 0.005 + 0.04 * k / 199.0, y + 0.065 + 0.006 * std::sin(k * 0.3 + i)));
            put(plain("drawing_" + n, StrategyObjectType::drawing, 0xFFFF5252,
                    Json { { "points", std::move(points) }, { "drawingType", "pen" },
                        { "strokeWidth", 2.0 } }),
                { x + 0.025, y + 0.065 });
            // The linings stand side by side across the field.
            put(ObjectFactoryComponent::createLining(0x66FFEB3B, QString()),
                { 0.05 + 0.009 * i, 0.5 });
        }
        return play;
    }

    // Links every ball to the player beside it.
    void linkBalls(state::ProviderContainer& container) const
    {
        const auto editor = container.read(magnetismEditorProvider);
        for (std::size_t i = 0; i < players.size(); ++i)
            editor->createLink(balls[i], players[i], MagnetismLinkType::possession, true,
                LinkOffset { ballOffset, 0.0 });
    }
};

} // namespace velmora::test
