#pragma once

#include "core/async/task.h"
#include "data/providers/timeline/timeline_providers.h"

#include <QWidget>

#include <cstdint>
#include <functional>

class QAbstractButton;
class QLabel;
class QSlider;

namespace velmora {

class OneLineLabel;

// The bottom sheet that sets a keyframe's arrival time (the time from the previous keyframe),
// for that frame alone or for every frame of the branch. It changes no data itself: each
// committed value goes to `onCommit` with the chosen scope, and the sheet stays open for more.
// When the video sets the pace it shows that time and offers only to go back to the user's own
// tempo. UI thread.
class FrameDurationSheet : public QWidget {
public:
    using CommitFn = std::function<void(int64_t ms, TempoScope scope)>;

    // The object name of the sheet's content, by which the tutorial guidance finds it.
    static inline const QString contentKey = QStringLiteral("tempo_sheet");
    static constexpr int64_t presets[] = { 500, 1000, 1500, 2000, 3000 };
    static constexpr int64_t sliderStep = 100;

    FrameDurationSheet(int64_t frameNumber, int64_t arrivalMs, CommitFn onCommit, bool pacedByVideo,
        std::function<void()> onUseOwnTempo, QWidget* parent = nullptr);

    // Opens the sheet over the window of `context`; completes when it has closed (dragged
    // down, dismissed outside, or closed by its own button). `onTempoSheet` is told once per
    // show, with the sheet's content, as soon as the sheet is up.
    static Task<void> show(QWidget* context, int64_t arrivalMs, int64_t frameNumber,
        CommitFn onCommit, std::function<void(QWidget* sheet)> onTempoSheet,
        std::function<void()> onUseOwnTempo, bool pacedByVideo);

    int64_t workingMs() const { return m_ms; }
    TempoScope scope() const { return m_scope; }

private:
    void buildEditor();
    void commit(int64_t ms);
    void setScope(TempoScope scope);
    void refresh();

    int64_t m_frameNumber;
    int64_t m_ms;
    TempoScope m_scope = TempoScope::frame;
    bool m_pacedByVideo;
    CommitFn m_onCommit;
    std::function<void()> m_onUseOwnTempo;
    OneLineLabel* m_title = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_sliderLabel = nullptr;
    std::vector<QAbstractButton*> m_presetChips;
    QAbstractButton* m_scopeButtons[2] = {};
};

} // namespace velmora
