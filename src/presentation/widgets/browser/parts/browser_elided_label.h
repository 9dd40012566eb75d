#pragma once

#include <QWidget>

namespace velmora {

// One line of text cut with "…" to the width it is given; the whole text is its tooltip when
// cut. It asks for no width of its own, so a long text never widens its row. UI thread.
class BrowserElidedLabel : public QWidget {
public:
    BrowserElidedLabel(QString text, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // The text as drawn at the current width.
    QString shownText() const;
    void setColor(QColor color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace velmora
