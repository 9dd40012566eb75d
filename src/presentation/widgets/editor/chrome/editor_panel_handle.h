#pragma once

#include <QCursor>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmora {

class AnimationController;

// The small pill that stands for a hidden panel: a 32 x 72 hit zone ("editor:panelHandle:zone")
// centred in the space given, holding the 20 x 56 pill ("editor:panelHandle:pill") with its icon.
// A tap anywhere in the zone runs `onTap`; hovering the zone tints the pill's fill towards the
// accent over 150 ms. UI thread.
class EditorPanelHandle : public QWidget {
public:
    EditorPanelHandle(char32_t icon, std::function<void()> onTap, const QString& tooltip,
        const QCursor& cursor = Qt::PointingHandCursor, QWidget* parent = nullptr);
    ~EditorPanelHandle() override;

    bool isHovered() const { return m_hovered; }
    // What a tap on the zone does (also the accessible press action).
    void tap()
    {
        if (m_onTap)
            m_onTap();
    }
    char32_t icon() const { return m_icon; }
    // The pill's current fill (it follows the hover animation).
    QColor pillFill() const;
    QWidget* zone() const { return m_zone; }
    QWidget* pill() const { return m_pill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Zone;
    class Pill;
    friend class Zone;
    friend class Pill;

    void setHovered(bool hovered);

    char32_t m_icon;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    std::unique_ptr<AnimationController> m_hover;
    QWidget* m_zone = nullptr;
    QWidget* m_pill = nullptr;
};

} // namespace velmora
