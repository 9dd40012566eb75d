#pragma once

#include "core/async/task.h"

#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace velmora {

// The frame of the editor's small dialogs: a title, a content column and a row of actions at
// the bottom right, in the theme's colours. Opened window-modal with open() through
// `openDialog`, never with exec(). UI thread.
class EditorDialog : public QDialog {
public:
    // The shared button kinds, and a text button in the error colour for a removal the dialog
    // does not weigh as a filled red action.
    enum class ButtonKind { text, filled, destructive, errorText };

    EditorDialog(const QString& title, QWidget* parent);

    QVBoxLayout* content() const { return m_content; }
    // An icon before the title (a warning, a refusal), in `color`.
    void setTitleIcon(char32_t codePoint, const QColor& color);
    QPushButton* addAction(const QString& label, ButtonKind kind, std::function<void()> onPressed);
    // The action button labelled `label`, or null.
    QPushButton* action(const QString& label) const;
    // Opens the dialog and completes when it is closed.
    Task<int> run();

private:
    QHBoxLayout* m_titleRow;
    QVBoxLayout* m_content;
    QHBoxLayout* m_actions;
};

} // namespace velmora
