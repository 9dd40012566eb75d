#pragma once

#include <QWidget>

#include <functional>

namespace velmora {

// A row that calls back when tapped with the primary button anywhere on it (a press and a
// release inside); its child buttons keep their own clicks. UI thread.
class TapRow : public QWidget {
public:
    TapRow(std::function<void()> onTap, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};

} // namespace velmora
