#pragma once

#include "data/models/position.h"

#include "core/state/change_notifier.h"
#include "core/state/provider.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

enum class DrawingTool { pen };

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
    // Notifies only when the settings differ.
    void setToolSettings(const DrawingToolSettings& settings);

private:
    DrawingToolSettings m_settings;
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
