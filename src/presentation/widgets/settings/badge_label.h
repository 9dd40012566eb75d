#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

namespace velmora {

// A short text centred on a rounded fill of its own: a count badge or a letter avatar. Fill,
// corner radius and text colour are painted, not set by a style sheet: a sheet per badge was
// matched again with every widget of the page it sits on. Its contents margins pad the text.
// UI thread.
class BadgeLabel : public QLabel {
public:
    BadgeLabel(const QString& text, const QColor& fill, const QColor& textColour, qreal radius,
        QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    QColor textColour() const { return m_textColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    QColor m_textColour;
    qreal m_radius;
};

} // namespace velmora
