#pragma once

#include "data/models/enum_names.h"
#include "data/models/position.h"

#include "core/state/change_notifier.h"
#include "core/state/event_listeners.h"
#include "core/state/provider.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

enum class DrawingTool { pen };

template<> struct EnumInfo<DrawingTool> {
    static constexpr const char* typeName = "DrawingTool";
    static constexpr std::array<const char*, 1> names = { "pen" };
};

// Told to the drawing-event listeners when the tool settings change; carries nothing.
struct DrawingEvent { };

// The settings of the stroke being drawn. Immutable value.
struct DrawingToolSettings {
    DrawingTool tool = DrawingTool::pen;
    int64_t color = 0xFF000000; // ARGB
    double strokeWidth = 2.0;

    friend bool operator==(const DrawingToolSettings&, const DrawingToolSettings&) = default;
};

// One sample of a freehand stroke: field-normalised, with the time it was taken.
struct DrawingPoint {
    Position position;
    std::chrono::microseconds time {};

    // "DrawingPoint(0.250, 0.500)": both coordinates with three decimals.
    QString toString() const;
};

// The freehand stroke being drawn: every sample as taken, and the samples kept for the drawing.
struct ActiveStroke {
    DrawingToolSettings settings;
    std::vector<DrawingPoint> rawPoints;
    std::vector<DrawingPoint> processedPoints;
    std::chrono::microseconds startTime {};

    void addRawPoint(const DrawingPoint& point) { rawPoints.push_back(point); }
    void addProcessedPoint(const DrawingPoint& point) { processedPoints.push_back(point); }
};

// Holds the tool settings of the stroke being drawn. UI thread only.
class DrawingEngineComponent : public state::ChangeNotifier {
public:
    const DrawingToolSettings& toolSettings() const { return m_settings; }
    // Only when the settings differ: tells the drawing-event listeners, then the change
    // listeners.
    void setToolSettings(const DrawingToolSettings& settings);

    // A listener that throws does not stop the next.
    [[nodiscard]] Subscription addDrawingEventListener(
        state::EventListeners<DrawingEvent>::Listener listener)
    {
        return m_events.add(std::move(listener));
    }
    // Drops the drawing-event listeners too.
    void dispose() override;
    // "DrawingEngineComponent(tool: DrawingTool.pen, drawing: false, points: 0)": the stroke
    // being drawn lives in the canvas, not here.
    QString toString() const;

private:
    DrawingToolSettings m_settings;
    state::EventListeners<DrawingEvent> m_events;
};

// A new engine with the initial settings for each coordinate system (so for each field
// configuration); relays the engine's notifications. Kept.
class DrawingEngineNotifier final
    : public state::Notifier<std::shared_ptr<DrawingEngineComponent>> {
public:
    std::shared_ptr<DrawingEngineComponent> build() override;
};

inline const state::NotifierProvider<DrawingEngineNotifier> drawingEngineProvider {
    state::Lifetime::kept
};

} // namespace velmora
