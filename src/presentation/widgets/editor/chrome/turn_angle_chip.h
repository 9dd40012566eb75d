#pragma once

#include <QString>
#include <QWidget>

namespace velmora {

// The chip that shows the angle of a running selection turn: a pill with the turn's direction
// glyph and its size in whole degrees. Lets the pointer through. UI thread.
class TurnAngleChip : public QWidget {
public:
    static constexpr char32_t rotateRightGlyph = 0xE41A;
    static constexpr char32_t rotateLeftGlyph = 0xE419;

    explicit TurnAngleChip(double angle = 0.0, QWidget* parent = nullptr);
    // The absolute angle in whole degrees, halves up, with the degree sign: -0.7854 reads "45°".
    static QString label(double angle);

    double angle() const { return m_angle; }
    void setAngle(double angle);
    char32_t glyph() const { return m_angle >= 0 ? rotateRightGlyph : rotateLeftGlyph; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    double m_angle;
};

} // namespace velmora
