#pragma once

#include "presentation/services/export/export_frame_painter.h"

#include "data/services/export/export_models.h"

#include "core/async/scheduler.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

// One pose of an export frame painter, as large as the widget allows at the output's aspect
// ratio, centred and clipped to 8-pixel rounded corners. A click calls `onClicked` when set;
// then it is one button for assistive technology, named by its accessible name.
class ExportPreview : public QWidget {
public:
    ExportPreview(std::shared_ptr<const ExportFramePainter> painter, ObjectStateMap pose,
        QWidget* parent = nullptr);

    void setPainter(std::shared_ptr<const ExportFramePainter> painter);
    void setPose(ObjectStateMap pose);
    const std::shared_ptr<const ExportFramePainter>& painter() const { return m_painter; }
    void setOnClicked(std::function<void()> onClicked);
    // Where the picture sits in the widget.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<const ExportFramePainter> m_painter;
    ObjectStateMap m_pose;
    std::function<void()> m_onClicked;
    bool m_pressed = false;
};

// Plays a sequence in a loop at its own rate; a click pauses and resumes where it stopped. Its
// accessible name is "Pause" while playing and "Play" while paused.
class ExportPreviewPlayer : public ExportPreview {
public:
    ExportPreviewPlayer(std::shared_ptr<const ExportFramePainter> painter, ExportSequence sequence,
        QWidget* parent = nullptr);
    ~ExportPreviewPlayer() override;

    bool isPlaying() const { return m_playing; }
    int frameIndex() const { return m_index; }
    void toggle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void onTick(Scheduler::Microseconds elapsed);
    void updateName();

    ExportSequence m_sequence;
    Scheduler::Microseconds m_accumulated { 0 };
    Scheduler::Microseconds m_elapsed { 0 };
    int m_index = 0;
    bool m_playing = true;
    TimerHandle m_ticker;
};

} // namespace velmora
