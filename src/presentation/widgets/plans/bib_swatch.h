#pragma once

#include "core/color.h"

#include <QWidget>

namespace velmora {

// A square of a bib's colour, corners rounded by a quarter of its edge, with a 1-pixel line in
// the theme's outline colour.
class BibSwatch : public QWidget {
public:
    BibSwatch(const Color& color, int size, QWidget* parent = nullptr);
    const Color& color() const { return m_color; }
    QSize sizeHint() const override { return { m_size, m_size }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Color m_color;
    int m_size;
};

} // namespace velmora
