#pragma once

#include "core/async/task.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

namespace velmora {

// The coach home's proposal of the next lesson, keyed "coach-tutorial-card": an eyebrow
// ("LEARN" before the first lesson, else "LESSON n OF total"), the title on at most two lines,
// "Start" or "Continue" ("coach-tutorial-open") and a close button ("coach-tutorial-dismiss").
// A tap anywhere runs `onOpen`. Keeps no tutorial state. UI thread.
class CoachTutorialCard : public QWidget {
public:
    CoachTutorialCard(QString title, char32_t icon, int completed, int total,
        std::function<void()> onOpen, std::function<void()> onDismiss, QWidget* parent = nullptr);

    // The eyebrow as shown, in upper case.
    QString eyebrowText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_completed;
    int m_total;
    std::function<void()> m_onOpen;
    bool m_pressed = false;
};

// "I know this already" before the first lesson, "Skip the remaining lessons" after; keyed
// "i-know-this-link". UI thread.
class IKnowThisLink : public QPushButton {
public:
    IKnowThisLink(std::function<void()> onPressed, int completed, QWidget* parent = nullptr);
    // The label for `completed` lessons done; also the close button's tooltip on the coach card.
    static QString labelFor(int completed);
};

// Hides the tutorial offer with an undo snack bar ("Tutorials hidden. They stay available under
// Discover.", 5 s): runs `hide` and waits for it, then, when the user pressed Undo, runs
// `restore`. A failure of either propagates.
Task<void> dismissTutorialsWithUndo(
    QWidget* context, std::function<Task<void>()> restore, std::function<Task<void>()> hide);

} // namespace velmora
