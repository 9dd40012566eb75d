#pragma once

#include "core/async/task.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <any>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace velmora {

// The body of the browsers' dialogs: a rounded panel on the base surface with a title, a
// content column and a row of buttons, shown as a modal route of the window's navigator (no
// nested loop). `finish` pops it with a value. UI thread.
class BrowserDialogFrame : public QWidget {
public:
    BrowserDialogFrame(const QString& title, int width, QWidget* parent = nullptr);

    QVBoxLayout* column() const { return m_column; }
    // An icon before the title, in `color`.
    void setTitleIcon(char32_t glyph, const QColor& color);
    // A button of the bottom row; `emphasised` draws it filled.
    QPushButton* addButton(const QString& label, bool emphasised = false, bool destructive = false);
    // An action of the theme's raised ("elevated") kind, with its shadow.
    QPushButton* addRaisedButton(const QString& label);
    QPushButton* button(const QString& label) const;
    // The bottom row's buttons centred instead of at the end.
    void centreButtons();
    // Pops the dialog's route with `result`.
    void finish(std::any result = {});

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QBoxLayout* m_heading;
    QVBoxLayout* m_column;
    QBoxLayout* m_buttons;
};

// Shows `body` over the window of `context`; the value it finishes with, none when dismissed.
// Fails with StateError when no navigator shows `context`.
Task<std::any> showBrowserDialog(QWidget* context, const QString& name, BrowserDialogFrame* body);

} // namespace velmora
