#pragma once

#include <QWidget>

#include <functional>

namespace velmora {

// The editor's inactivity hint: a card with a light bulb and "Need help? Open the ⋮ menu and
// choose Help", at most 200 px of text wide; a tap calls the dismiss action. UI thread.
class EditorHelpTooltip : public QWidget {
public:
    EditorHelpTooltip(std::function<void()> onDismiss, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onDismiss;
    QString m_text;
};

} // namespace velmora
