#pragma once

#include <QScrollArea>

namespace velmora {

// A scroll area without a frame. Its own paint would draw only the frame and the corner between
// two shown bars, so without both it takes no paint at all: the editor's chrome is painted with
// the whole window on every playback step. UI thread.
class FramelessScrollArea : public QScrollArea {
public:
    explicit FramelessScrollArea(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace velmora
