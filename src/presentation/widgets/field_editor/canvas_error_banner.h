#pragma once

#include "core/animation/animation_controller.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;

namespace velmora {

class IconLabel;

// The canvas's message after a failed interaction: a raised card at the bottom of the canvas,
// centred and as wide as its content, with an information icon, the message and a close icon
// that calls `onClose`. Laid out by `place` inside the canvas it rides on; while shown, a new
// message or canvas size moves and resizes the card over 200 ms. UI thread.
class CanvasErrorBanner : public QWidget {
public:
    // Room around the card for its shadow.
    static constexpr int shadow = 6;
    static constexpr int sideMargin = 32;
    static constexpr int bottomMargin = 24;
    static constexpr AnimationController::Milliseconds changeTime { 200 };

    CanvasErrorBanner(std::function<void()> onClose, QWidget* canvas);

    QString message() const;
    void setMessage(const QString& message);
    // Sizes the card for the canvas's width and puts it 24 px above the canvas's bottom edge.
    void place();
    // The card without its shadow, in the banner's coordinates.
    QRect cardRect() const;
    QWidget* closeIcon() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restyle();
    void moveTo(const QRect& geometry);
    void layoutContent();

    QLabel* m_text;
    IconLabel* m_info;
    IconLabel* m_close;
    // The change motion: from where the banner stood to where it goes.
    AnimationController m_change { changeTime };
    Subscription m_changed;
    QRect m_from;
    QRect m_to;
    QSize m_textSize;
};

} // namespace velmora
