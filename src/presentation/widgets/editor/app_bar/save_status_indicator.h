#pragma once

#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"

#include "domain/document/save_status.h"

#include "core/async/scheduler.h"

namespace velmora {

// The compact save status at the end of the edit toolbar: a 20 px cloud for saved, modified,
// saving (fading in over 1 s when it first shows) and error, with the status in its tooltip.
// Refreshes every second so the time since the last save moves on. Its parent paints it (a
// `ChildPaintingWidget`, or one that calls `paintParentPainted`). UI thread.
class SaveStatusIndicator : public PaintedByParent<HolderWidget> {
public:
    explicit SaveStatusIndicator(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~SaveStatusIndicator() override;

    SaveStatus status() const { return m_state.status; }
    char32_t glyph() const;
    QColor glyphColor() const;
    // The tooltip's text now.
    QString statusText() const;
    double opacity() const { return m_opacity; }
    QSize sizeHint() const override { return { 28, 36 }; }
    void paintContent(QPainter& painter, double ratio) override;

protected:
    void rebuild() override;

private:
    void apply(const SaveState& next);

    SaveState m_state;
    double m_opacity = 1.0;
    KeptDrawing m_drawing;
    TimerHandle m_refresh;
    TimerHandle m_fade;
};

} // namespace velmora
