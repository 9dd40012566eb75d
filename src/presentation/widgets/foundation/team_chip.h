#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace velmora {

// A stadium-shaped chip naming the current team; a tap calls `onTap`. It reads as one button
// labelled with the full name, the name itself cut with an ellipsis at 140 pixels.
class TeamChip : public QWidget {
public:
    TeamChip(const QString& name, std::function<void()> onTap, QWidget* parent = nullptr);
    QString name() const { return m_name; }
    // The name as shown, cut to the room it has.
    QString shownName() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont nameFont() const;
    QString m_name;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

} // namespace velmora
