#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

namespace velmora {

// The app bar of a quick reaction, in place of the editor's own: a close button ("Discard"),
// the bold title "Quick Reaction" and a filled "Publish" button 8 px from the right edge in the
// editor's accent. Transparent; no toolbars or menu. UI thread.
class QuickReactionAppBar : public QWidget {
public:
    static constexpr int height = 56;

    QuickReactionAppBar(
        std::function<void()> onDiscard, std::function<void()> onPublish, QWidget* parent);

    QAbstractButton* discardButton() const { return m_discard; }
    QAbstractButton* publishButton() const { return m_publish; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QAbstractButton* m_discard;
    QAbstractButton* m_publish;
};

} // namespace velmora
