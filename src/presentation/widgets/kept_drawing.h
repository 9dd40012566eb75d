#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

class QPainter;
class QWidget;

namespace velmora {

// A widget's drawing kept as device pixels between paints. The editor's chrome is painted with
// the whole window on every playback step while its look changes seldom: it draws itself once
// per look and then copies those pixels. UI thread.
//
//     void paintEvent(QPaintEvent*) override
//     {
//         m_drawing.paint(*this, lookKey(m_label, colour), [&](QPainter& p) { ... });
//     }
class KeptDrawing {
public:
    // Paints on `painter`, at its origin, the picture of `size` that `draw` makes; `draw` runs
    // first when the size, the device ratio, the application theme or `look` differ from the
    // kept picture's, so `look` must name every other input the drawing reads. `opaque`: `draw`
    // covers every pixel with opaque paint, and the picture keeps no alpha channel (it is then a
    // plain copy).
    void paint(QPainter& painter, QSize size, double ratio, const QByteArray& look,
        const std::function<void(QPainter&)>& draw, bool opaque = false);
    // The same over the whole of `widget`, at its device ratio.
    void paint(QWidget& widget, const QByteArray& look, const std::function<void(QPainter&)>& draw,
        bool opaque = false);
    // The next paint draws afresh.
    void clear() { m_picture = QPixmap(); }
    bool isKept() const { return !m_picture.isNull(); }

private:
    // A part of the picture and how it is painted.
    struct Piece {
        enum class Kind { picture, opaque, plain, empty };
        QRect rect;
        Kind kind = Kind::picture;
        QImage image; // opaque: the part's pixels without alpha
        QColor colour; // plain: the one colour of every pixel
    };
    // Cuts the painted bounds of a big picture into pieces: its large opaque, plain or empty
    // middle, which is painted without blending it pixel by pixel, and the parts around it, each
    // cut once more around its own middle.
    void findCore();
    void splitArea(const QImage& image, const QRect& area, QPoint seed, int depth);

    QPixmap m_picture;
    // Whether the picture is painted as `m_pieces`.
    bool m_split = false;
    std::vector<Piece> m_pieces;
    QByteArray m_look;
    int m_theme = -1;
    bool m_opaque = false;
};

// Sets `painter` up as a painter opened on `widget` would be (its font, text colour, background
// and direction), for a kept picture of a stock widget's own drawing.
void takeWidgetLook(QPainter& painter, const QWidget& widget);

namespace kept_drawing_internal {
void append(QByteArray& key, int64_t value);
void append(QByteArray& key, double value);
void append(QByteArray& key, const QString& value);
void append(QByteArray& key, const QColor& value);
} // namespace kept_drawing_internal

// The look key of a drawing made from `values` (numbers, flags, texts, colours): equal keys mean
// equal values.
template<typename... Values> QByteArray lookKey(const Values&... values)
{
    QByteArray key;
    key.reserve(int(sizeof...(Values)) * 9);
    const auto add = [&key](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_enum_v<T> || std::is_integral_v<T>)
            kept_drawing_internal::append(key, int64_t(value));
        else
            kept_drawing_internal::append(key, value);
    };
    (add(values), ...);
    return key;
}

} // namespace velmora
