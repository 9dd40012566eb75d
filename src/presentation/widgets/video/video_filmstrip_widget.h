#pragma once

#include "presentation/widgets/holder_widget.h"

#include <cstdint>
#include <optional>

class QLineEdit;
class QPushButton;

namespace velmora {

// The trim strip of the video panel: the used part of the reference video as a span on a track
// scaled to the video's length (60 s until the player reports one), a handle at each end to
// drag, and the two times, each typed in after a tap ("m:ss.t", or seconds). The span never
// closes: a start at or past the end, or an end at or before the start, changes nothing. Every
// change goes to the reference state. UI thread.
class VideoFilmstripWidget : public HolderWidget {
public:
    enum class Side { start, end };
    static constexpr int trackHeight = 40;
    static constexpr int handleInset = 22;
    static constexpr int sideMargin = 8;
    static constexpr int64_t fallbackDurationMs = 60'000;

    explicit VideoFilmstripWidget(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The length the strip works with: the player's, else a minute.
    int64_t durationMs() const;
    // Where a handle stands, in pixels from the track's left edge.
    double handleX(Side side) const;
    // A drag of a handle to `x` (track pixels), as the handle's drag update does.
    void dragHandle(Side side, double x);
    // What a tap on a time label does, and what Enter does with the text.
    void startEditing(Side side);
    void submitEdit(const QString& text);
    std::optional<Side> editing() const { return m_editing; }
    QString timeText(Side side) const;
    QWidget* track() const { return m_track; }

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Span {
        int64_t start = 0;
        int64_t end = 0;
    };
    std::optional<Span> span() const;
    void applyTime(Side side, int64_t ms);
    void refreshLabels();

    QWidget* m_track = nullptr;
    QPushButton* m_startLabel = nullptr;
    QPushButton* m_endLabel = nullptr;
    QLineEdit* m_field = nullptr;
    std::optional<Side> m_editing;
    std::optional<Side> m_dragging;
};

} // namespace velmora
