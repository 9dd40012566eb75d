#pragma once

#include <QLabel>

namespace velmora {

// A one-line label for a figure that changes in place (a time, a count): its digits are drawn
// at one advance (TabularDigits), in the label's font, colour and alignment. UI thread.
class TabularLabel : public QLabel {
public:
    explicit TabularLabel(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace velmora
