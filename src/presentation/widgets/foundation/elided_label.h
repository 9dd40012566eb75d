#pragma once

#include <QLabel>

namespace velmora {

// One line of outside text (a name) cut with an ellipsis to the width it is given, the whole
// text in its tooltip and accessible name. It takes the room its row leaves and never widens the
// row beyond it. UI thread.
class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent);

    QString fullText() const { return m_full; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_full;
};

} // namespace velmora
