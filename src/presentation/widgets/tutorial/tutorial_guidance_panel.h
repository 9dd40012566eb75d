#pragma once

#include <QWidget>

class QLabel;

namespace velmora {

struct TutorialStepDefinition;

// The card that tells the user what the current tutorial step asks: its title and its text.
// Shows nothing for no step. UI thread.
class TutorialGuidancePanel : public QWidget {
public:
    explicit TutorialGuidancePanel(QWidget* parent = nullptr);

    void setStep(const TutorialStepDefinition* step);
    // The height the card needs at `width`.
    int naturalHeight(int width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_text;
};

} // namespace velmora
