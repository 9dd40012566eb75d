#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

namespace velmora {

// A painted layer of premultiplied pixels with the layout of its rows, so that drawing it copies
// its opaque runs and blends only its edges (a painted field or canvas is opaque nearly
// everywhere; blending every pixel costs several times a copy). UI thread, like its painters.
class BandedImage {
public:
    BandedImage() = default;
    // Takes an ARGB32_Premultiplied image and lays out its rows once.
    explicit BandedImage(QImage image);

    const QImage& image() const { return m_image; }
    bool isNull() const { return m_image.isNull(); }
    // Hands the image back (to paint anew into the same pixels) and leaves this empty.
    QImage release();

    // Draws the image with its top-left corner at `origin` of the painter's coordinates, as
    // source-over drawing would; the painter's transform must be a plain translation.
    void draw(QPainter& canvas, QPointF origin) const;
    // Fills `area` with `color` as it would lie under the image drawn at `origin` (same
    // coordinates as draw), sparing (a pixel inside of) what draw copies opaquely: a ground
    // painted once per pixel instead of twice.
    void fillAround(
        QPainter& canvas, QPointF origin, const QRectF& area, const QColor& color) const;

private:
    // A run of rows sharing their layout: transparent up to `paintedLeft`, partly covered up to
    // `opaqueLeft`, opaque up to `opaqueRight`, partly covered up to `paintedRight`.
    struct Band {
        int top;
        int rows;
        int paintedLeft;
        int opaqueLeft;
        int opaqueRight;
        int paintedRight;
    };
    static Band rowLayout(const uint32_t* line, int width, int y);
    static std::vector<Band> layOut(const QImage& image);

    QImage m_image;
    // The same pixels read as RGB32, for the opaque runs: where alpha is 0xFF the two forms
    // hold the same bits, and an opaque source is a plain copy onto a window's RGB32 backing
    // store too (a premultiplied one takes the general blend there).
    QImage m_opaqueView;
    std::vector<Band> m_bands;
};

} // namespace velmora
