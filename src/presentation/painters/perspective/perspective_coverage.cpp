#include "presentation/painters/perspective/internal/perspective_coverage.h"

#include "presentation/painters/perspective/internal/perspective_paint.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QRgba64>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velmora::perspective {

namespace {

// x * a / 255 on each channel, rounded as the raster engine's own blending rounds.
inline uint32_t byteMul(uint32_t x, uint32_t a)
{
    uint32_t t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// The cells are kept between fills, so that a frame of many small fills allocates once.
struct Cells {
    std::vector<float> area;
    std::vector<int> rowFirst;
    std::vector<int> rowLast;
};

Cells& threadCells()
{
    thread_local Cells cells;
    return cells;
}

// The coverage of one shape, in one block: its key, then per row of its cells the first pixel
// and one past the last that its blend reaches (two halves of a word), then the levels of those
// pixels one after the other.
struct KeptShape {
    std::vector<uint64_t> words;
    std::size_t keyWords = 0;
    // For a facet kept by its points before growing: its cells and its grown bounds.
    QRect cells;
    QRectF bounds;

    const uint64_t* spans() const { return words.data() + keyWords; }
    std::size_t bytes() const { return words.size() * sizeof(uint64_t) + 64; }
};

// Kept shapes by hash, one each: a table of open slots over a list, looked up by the thousand a
// frame.
class KeptShapes {
public:
    // The shape of that hash, if any.
    KeptShape* find(uint64_t hash)
    {
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot& slot = m_slots[i];
            if (slot.index == 0)
                return nullptr;
            if (slot.hash == hash)
                return &m_shapes[slot.index - 1];
        }
    }

    // A new shape of a hash not held yet.
    KeptShape& add(uint64_t hash)
    {
        if (2 * (m_shapes.size() + 1) > m_slots.size())
            grow();
        place(hash, m_shapes.size() + 1);
        m_hashes.push_back(hash);
        return m_shapes.emplace_back();
    }

    bool empty() const { return m_shapes.empty(); }
    std::size_t bytes = 0;

private:
    struct Slot {
        uint64_t hash = 0;
        std::size_t index = 0; // one past the shape's place in the list; nought when free
    };

    void place(uint64_t hash, std::size_t index)
    {
        std::size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i].index != 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = { hash, index };
    }

    void grow()
    {
        m_slots.assign(2 * m_slots.size(), Slot {});
        for (std::size_t k = 0; k < m_hashes.size(); ++k)
            place(m_hashes[k], k + 1);
    }

    std::vector<Slot> m_slots = std::vector<Slot>(1024);
    std::vector<KeptShape> m_shapes;
    std::vector<uint64_t> m_hashes;
};

// Coverage of shapes filled again. A shape's coverage depends on its device points, its fill
// rule and the target alone (a figure's facet on its points before growing and the transform),
// and a still play (or the figures a drag leaves where they are)
// fills the same shapes frame after frame: those blend their kept levels again. A shape is kept
// the second time it comes, so shapes that move every frame cost a look-up only. Two
// generations bound the memory: a full one becomes the previous, whose shapes move back into
// the current as they are met again, the rest dropped at the next turn.
class KeptCoverage {
public:
    // The shape being filled: its head (kind, fill rule, ring count, target and, for a facet
    // kept by its points before growing, the transform), ring sizes and points, and their hash.
    std::array<uint64_t, 7> head {};
    std::span<const qsizetype> ringSizes;
    const QPointF* points = nullptr;
    std::size_t pointCount = 0;
    uint64_t hash = 0;
    // The shape being kept as it is blended.
    KeptShape* pending = nullptr;
    // Scratch for the rows and levels of a shape being kept, copied to their exact size after.
    std::vector<int32_t> spans;
    std::vector<uint8_t> levels;

    // A shape in device points, or (`facet`) a facet's points before growing under the
    // transform given.
    void describe(const QPointF* shapePoints, std::span<const qsizetype> sizes, Qt::FillRule rule,
        const QRect& target, bool facet = false, const std::array<double, 4>& transform = {})
    {
        head[0] = static_cast<uint64_t>(facet) << 40 | static_cast<uint64_t>(rule) << 32
            | static_cast<uint32_t>(sizes.size());
        head[1] = static_cast<uint64_t>(static_cast<uint32_t>(target.left())) << 32
            | static_cast<uint32_t>(target.top());
        head[2] = static_cast<uint64_t>(static_cast<uint32_t>(target.width())) << 32
            | static_cast<uint32_t>(target.height());
        for (std::size_t i = 0; i < transform.size(); ++i)
            head[3 + i] = std::bit_cast<uint64_t>(transform[i]);
        ringSizes = sizes;
        points = shapePoints;
        pointCount = 0;
        // Two lanes, the x and y of each point one in each, so that the multiplications of one
        // do not wait for the other's.
        uint64_t a = 0;
        uint64_t b = 0x243F6A8885A308D3ULL;
        const auto mix = [](uint64_t& h, uint64_t word) {
            h = std::rotl(h ^ word, 27) * 0x9E3779B97F4A7C15ULL;
        };
        for (std::size_t i = 0; i < head.size(); ++i)
            mix(i % 2 == 0 ? a : b, head[i]);
        for (const qsizetype size : sizes) {
            mix(a, static_cast<uint64_t>(size));
            pointCount += static_cast<std::size_t>(size);
        }
        for (std::size_t i = 0; i < pointCount; ++i) {
            mix(a, std::bit_cast<uint64_t>(points[i].x()));
            mix(b, std::bit_cast<uint64_t>(points[i].y()));
        }
        uint64_t h = a ^ std::rotl(b, 31);
        h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDULL;
        hash = h ^ (h >> 33);
    }

    std::size_t keyWords() const { return head.size() + ringSizes.size() + 2 * pointCount; }

    // True when the kept shape is the one described.
    bool holds(const KeptShape& shape) const
    {
        if (shape.keyWords != keyWords())
            return false;
        const uint64_t* words = shape.words.data();
        if (std::memcmp(words, head.data(), sizeof head) != 0)
            return false;
        words += head.size();
        for (const qsizetype size : ringSizes) {
            if (*words++ != static_cast<uint64_t>(size))
                return false;
        }
        return std::memcmp(words, points, pointCount * sizeof(QPointF)) == 0;
    }

    // The key of the shape described, at the start of `words`.
    void writeKey(uint64_t* words) const
    {
        std::memcpy(words, head.data(), sizeof head);
        words += head.size();
        for (const qsizetype size : ringSizes)
            *words++ = static_cast<uint64_t>(size);
        std::memcpy(words, points, pointCount * sizeof(QPointF));
    }

    // The kept coverage of the shape described, if any.
    const KeptShape* find()
    {
        if (const KeptShape* shape = m_current.find(hash))
            return holds(*shape) ? shape : nullptr;
        if (m_previous.empty())
            return nullptr;
        KeptShape* old = m_previous.find(hash);
        if (old == nullptr || !holds(*old))
            return nullptr;
        // Taken over into the current generation; what is left behind holds no key.
        KeptShape& shape = m_current.add(hash);
        shape = std::move(*old);
        *old = KeptShape {};
        m_current.bytes += shape.bytes();
        return &shape;
    }

    // True when the shape's hash came before (and so the shape is worth keeping now).
    bool cameBefore()
    {
        uint64_t& slot = m_seen[hash & (m_seen.size() - 1)];
        if (slot == hash)
            return true;
        slot = hash;
        return false;
    }

    // A new entry for the shape described, none where another shape holds its hash.
    KeptShape* keep()
    {
        if (m_current.find(hash) != nullptr || m_previous.find(hash) != nullptr)
            return nullptr;
        if (m_current.bytes > maxBytes) {
            m_previous = std::move(m_current);
            m_current = KeptShapes {};
        }
        return &m_current.add(hash);
    }

    void kept(const KeptShape& shape) { m_current.bytes += shape.bytes(); }

private:
    static constexpr std::size_t maxBytes = 16u << 20;
    KeptShapes m_current;
    KeptShapes m_previous;
    // On the heap: a thread's own storage is made for every thread.
    std::vector<uint64_t> m_seen = std::vector<uint64_t>(std::size_t(1) << 16);
};

KeptCoverage& keptCoverage()
{
    thread_local KeptCoverage kept;
    return kept;
}

// Shapes of more cells than this are not kept: their blend outweighs their edges.
constexpr qsizetype mostKeptCells = qsizetype(1) << 18;

} // namespace

std::optional<DirectFill> DirectFill::of(QPainter& canvas)
{
    if (!canvas.isActive() || !canvas.testRenderHint(QPainter::Antialiasing) || canvas.hasClipping()
        || canvas.opacity() < 1 || canvas.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    // The pixels are those the engine writes: past a widget's redirection into its window's
    // backing store, or inside a pixmap, they are an image too. An image being painted is never
    // shared (a copy of it is a deep one), so they are the canvas's own.
    QPaintEngine* engine = canvas.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    if (engine == nullptr || engine->type() != QPaintEngine::Raster || device == nullptr
        || device->devType() != QInternal::Image)
        return std::nullopt;
    auto* image = static_cast<QImage*>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied
        && image->format() != QImage::Format_RGB32)
        return std::nullopt;
    // The device transform holds the redirection's offset; the system clip (a widget's part
    // of the window being repainted) is kept when it is one rectangle.
    const QTransform t = canvas.deviceTransform();
    if (t.type() > QTransform::TxScale || !(std::fabs(t.m11()) > 0) || !(std::fabs(t.m22()) > 0))
        return std::nullopt;
    QRect target = image->rect();
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) {
        if (system.rectCount() != 1)
            return std::nullopt;
        target &= system.boundingRect();
    }
    return DirectFill(*image, t, target);
}

DirectFill::DirectFill(QImage& image, const QTransform& transform, const QRect& target)
    : m_image(&image)
    , m_sx(transform.m11())
    , m_sy(transform.m22())
    , m_dx(transform.dx())
    , m_dy(transform.dy())
    , m_target(target)
{
}

bool DirectFill::toDevice(
    const QPointF* points, qsizetype count, QPointF* device, QRectF& bounds) const
{
    bool finite = true;
    const QPointF first = toDevice(points[0]);
    double left = first.x();
    double right = left;
    double top = first.y();
    double bottom = top;
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF p = toDevice(points[i]);
        device[i] = p;
        finite = finite && std::isfinite(p.x()) && std::isfinite(p.y());
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    return finite;
}

void DirectFill::fill(
    const QPointF* points, qsizetype count, const QColor& color, Qt::FillRule rule)
{
    if (count < 3 || color.alpha() == 0)
        return;
    BandPoints device(count);
    QRectF bounds;
    if (!toDevice(points, count, device.data(), bounds) || !place(bounds))
        return;
    const uint32_t premultiplied = qPremultiply(color.rgba64()).toArgb32();
    const qsizetype sizes[] = { count };
    if (blendIfKept(device.constData(), sizes, rule, premultiplied))
        return;
    prepareCells();
    accumulate(device.constData(), device.size());
    blend(premultiplied, rule);
}

void DirectFill::fillRings(
    std::span<const QPointF> points, int ringSize, const QColor& color, Qt::FillRule rule)
{
    if (ringSize < 3 || points.size() < static_cast<std::size_t>(ringSize) || color.alpha() == 0)
        return;
    const qsizetype rings = static_cast<qsizetype>(points.size()) / ringSize;
    BandPoints device(rings * ringSize);
    QRectF bounds;
    if (!toDevice(points.data(), device.size(), device.data(), bounds) || !place(bounds))
        return;
    const uint32_t premultiplied = qPremultiply(color.rgba64()).toArgb32();
    QVarLengthArray<qsizetype, 8> sizes(rings, ringSize);
    if (blendIfKept(device.constData(), sizes, rule, premultiplied))
        return;
    prepareCells();
    for (qsizetype i = 0; i < rings; ++i)
        accumulate(device.constData() + i * ringSize, ringSize);
    blend(premultiplied, rule);
}

void DirectFill::fill(std::span<const QPolygonF> polygons, const QColor& color, Qt::FillRule rule)
{
    if (color.alpha() == 0)
        return;
    BandPoints device;
    QVarLengthArray<qsizetype, 8> sizes;
    QRectF bounds;
    for (const QPolygonF& polygon : polygons) {
        if (polygon.size() < 3)
            continue;
        const qsizetype at = device.size();
        device.resize(at + polygon.size());
        QRectF shape;
        if (!toDevice(polygon.constData(), polygon.size(), device.data() + at, shape))
            return;
        bounds |= shape;
        sizes.append(polygon.size());
    }
    if (sizes.empty() || !place(bounds))
        return;
    const uint32_t premultiplied = qPremultiply(color.rgba64()).toArgb32();
    if (blendIfKept(device.constData(), sizes, rule, premultiplied))
        return;
    prepareCells();
    qsizetype at = 0;
    for (const qsizetype size : sizes) {
        accumulate(device.constData() + at, size);
        at += size;
    }
    blend(premultiplied, rule);
}

bool DirectFill::place(QRectF deviceBounds)
{
    QRectF clipped;
    const double l = deviceBounds.left();
    const double t = deviceBounds.top();
    const double r = deviceBounds.right();
    const double b = deviceBounds.bottom();
    if (r > l && b > t && l >= m_target.left() && t >= m_target.top()
        && r <= m_target.left() + m_target.width() && b <= m_target.top() + m_target.height()) {
        // Most fills lie inside the target: their part of it is what intersecting gives, worked
        // out here without the calls; its corner is theirs, so only the sizes can differ.
        clipped = QRectF(l, t, r - l, b - t);
        m_clip = clipped.size() != deviceBounds.size();
    } else {
        clipped = deviceBounds & QRectF(m_target);
        if (clipped.isEmpty())
            return false;
        m_clip = clipped != deviceBounds;
    }
    // The part lies inside the image, right of and below its corner: whole parts by truncation
    // (std::floor and std::ceil are calls without SSE4.1).
    const auto ceilOf = [](double v) {
        const int whole = static_cast<int>(v);
        return whole + (v > static_cast<double>(whole) ? 1 : 0);
    };
    const int left = static_cast<int>(clipped.left());
    const int top = static_cast<int>(clipped.top());
    const int right = ceilOf(clipped.right());
    const int bottom = ceilOf(clipped.bottom());
    m_cells = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // One cell beyond the last column takes what an edge leaves past it, one more for rounding.
    m_stride = m_cells.width() + 2;
    return true;
}

void DirectFill::prepareCells()
{
    Cells& cells = threadCells();
    const std::size_t size = static_cast<std::size_t>(m_stride) * m_cells.height();
    if (cells.area.size() < size)
        cells.area.resize(size, 0.f);
    cells.rowFirst.assign(m_cells.height(), m_stride);
    cells.rowLast.assign(m_cells.height(), -1);
    m_area = &cells.area;
    m_rowFirst = &cells.rowFirst;
    m_rowLast = &cells.rowLast;
}

void DirectFill::accumulate(const QPointF* points, qsizetype count)
{
    const QPointF corner(m_cells.left(), m_cells.top());
    if (!m_clip) {
        for (qsizetype i = 0; i < count; ++i)
            accumulateEdge(points[i] - corner, points[i + 1 == count ? 0 : i + 1] - corner);
        return;
    }
    // Cut to the cells' columns and rows: what lies beside them adds nothing inside.
    BandPoints across;
    BandPoints inside;
    const QRectF box(m_cells.left(), m_cells.top(), m_cells.width(), m_cells.height());
    clipToBand(points, count, box.left(), box.right(), true, across);
    clipToBand(across.constData(), across.size(), box.top(), box.bottom(), false, inside);
    const qsizetype n = inside.size();
    if (n < 3)
        return;
    const QPointF origin = box.topLeft();
    for (qsizetype i = 0; i < n; ++i)
        accumulateEdge(inside[i] - origin, inside[i + 1 == n ? 0 : i + 1] - origin);
}

// Each row the edge crosses gets the signed area between the edge and the row's right end, cell
// by cell, so that summing a row's cells from the left gives each pixel's covered share.
void DirectFill::accumulateEdge(QPointF a, QPointF b)
{
    if (a.y() == b.y())
        return;
    const float direction = a.y() < b.y() ? 1.f : -1.f;
    if (b.y() < a.y())
        std::swap(a, b);
    const float dxdy = static_cast<float>((b.x() - a.x()) / (b.y() - a.y()));
    const float y0 = static_cast<float>(a.y());
    const float y1 = static_cast<float>(b.y());
    const float maxX = static_cast<float>(m_cells.width());
    float x = std::clamp(static_cast<float>(a.x()), 0.f, maxX);
    // Everything here lies at or right of and below the cells' corner, so whole parts are taken
    // by truncation (std::floor and std::ceil are calls without SSE4.1); x stays within the
    // cells' columns.
    const auto ceilOf
        = [](float v, int whole) { return whole + (v > static_cast<float>(whole) ? 1 : 0); };
    const int first = std::max(0, static_cast<int>(y0));
    const int last = std::min(m_cells.height(), ceilOf(y1, std::max(0, static_cast<int>(y1))));
    // Kept in locals: the stores into the rows' int bounds could otherwise be members.
    const std::size_t stride = static_cast<std::size_t>(m_stride);
    float* line = m_area->data() + static_cast<std::size_t>(first) * stride;
    int* rowFirst = m_rowFirst->data();
    int* rowLast = m_rowLast->data();
    // The rows' top and bottom as whole numbers, exact in float.
    float top = static_cast<float>(first);
    for (int row = first; row < last; ++row, line += stride) {
        const float bottom = top + 1.f;
        const float dy = std::min(bottom, y1) - std::max(top, y0);
        top = bottom;
        const float xNext = std::clamp(x + dxdy * dy, 0.f, maxX);
        const float d = dy * direction;
        const float x0 = std::min(x, xNext);
        const float x1 = std::max(x, xNext);
        const int x0i = static_cast<int>(x0);
        const auto x0Floor = static_cast<float>(x0i);
        const int x1i = ceilOf(x1, static_cast<int>(x1));
        if (x1i <= x0i + 1) {
            const float middle = 0.5f * (x + xNext) - x0Floor;
            line[x0i] += d - d * middle;
            line[x0i + 1] += d * middle;
            rowFirst[row] = std::min(rowFirst[row], x0i);
            rowLast[row] = std::max(rowLast[row], x0i + 1);
        } else {
            const auto x1Ceil = static_cast<float>(x1i);
            const float s = 1.f / (x1 - x0);
            const float x0f = x0 - x0Floor;
            const float a0 = 0.5f * s * (1 - x0f) * (1 - x0f);
            const float x1f = x1 - x1Ceil + 1;
            const float am = 0.5f * s * x1f * x1f;
            line[x0i] += d * a0;
            if (x1i == x0i + 2) {
                line[x0i + 1] += d * (1 - a0 - am);
            } else {
                const float a1 = s * (1.5f - x0f);
                line[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    line[xi] += d * s;
                const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
                line[x1i - 1] += d * (1 - a2 - am);
            }
            line[x1i] += d * am;
            rowFirst[row] = std::min(rowFirst[row], x0i);
            rowLast[row] = std::max(rowLast[row], x1i);
        }
        x = xNext;
    }
}

namespace {

// A pixel's level from the summed signed area of its row's cells: the coverage levels of the
// engine's rasteriser, 256 steps and a full pixel 255.
template<bool evenOdd> inline uint32_t levelOf(float sum)
{
    float share = std::fabs(sum);
    if constexpr (evenOdd) {
        // The remainder after whole twos, exact as std::fmod's (a call) for shares this small.
        share -= 2.f * static_cast<float>(static_cast<int>(share * 0.5f));
        if (share > 1)
            share = 2 - share;
    }
    return static_cast<uint32_t>(std::min(255.f, share * 256.f));
}

#ifdef __SSE2__
// x * a / 255 on each channel of four pixels, each pixel's a given in both halves of its lane.
inline __m128i byteMulFour(__m128i x, __m128i a)
{
    const __m128i mask = _mm_set1_epi32(0x00ff00ff);
    const __m128i half = _mm_set1_epi16(0x80);
    __m128i ag = _mm_mullo_epi16(_mm_srli_epi16(x, 8), a);
    __m128i rb = _mm_mullo_epi16(_mm_and_si128(x, mask), a);
    ag = _mm_add_epi16(_mm_add_epi16(ag, _mm_srli_epi16(ag, 8)), half);
    rb = _mm_add_epi16(_mm_add_epi16(rb, _mm_srli_epi16(rb, 8)), half);
    return _mm_or_si128(_mm_andnot_si128(mask, ag), _mm_srli_epi16(rb, 8));
}

inline __m128i pairsOf(__m128i values)
{
    return _mm_or_si128(values, _mm_slli_epi32(values, 16));
}

// Four coverage levels from four running sums of signed area.
template<bool evenOdd> inline __m128i levelsOf(__m128 sums)
{
    __m128 share = _mm_andnot_ps(_mm_set1_ps(-0.f), sums);
    if constexpr (evenOdd) {
        const __m128 whole
            = _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_mul_ps(share, _mm_set1_ps(0.5f))));
        share = _mm_sub_ps(share, _mm_add_ps(whole, whole));
        const __m128 over = _mm_cmpgt_ps(share, _mm_set1_ps(1.f));
        share = _mm_or_ps(
            _mm_and_ps(over, _mm_sub_ps(_mm_set1_ps(2.f), share)), _mm_andnot_ps(over, share));
    }
    return _mm_cvttps_epi32(_mm_min_ps(_mm_mul_ps(share, _mm_set1_ps(256.f)), _mm_set1_ps(255.f)));
}
#endif

#ifdef __SSE2__
// Four pixels blended source-over with the colour at four levels, each pixel's level given in
// both halves of its lane; a level of nought leaves its pixel as it is.
inline void blendFour(uint32_t* pixels, __m128i source, __m128i inverse)
{
    auto* at = reinterpret_cast<__m128i*>(pixels);
    _mm_storeu_si128(at, _mm_add_epi32(source, byteMulFour(_mm_loadu_si128(at), inverse)));
}

inline void blendFour(uint32_t* pixels, __m128i colors, __m128i levels, __m128i full)
{
    const __m128i source = byteMulFour(colors, levels);
    blendFour(pixels, source, pairsOf(_mm_sub_epi32(full, _mm_srli_epi32(source, 24))));
}
#endif

inline void blendOne(uint32_t& pixel, uint32_t color, uint32_t level)
{
    const uint32_t source = level == 255 ? color : byteMul(color, level);
    const uint32_t inverse = 255 - (source >> 24);
    pixel = inverse == 0 ? source : source + byteMul(pixel, inverse);
}

// Blends the rows of cells into the pixels; with `keep`, writes each row's first pixel and one
// past its last into `spans` and their levels one after the other into `levels`.
template<bool evenOdd, bool keep>
void blendRows(float* area, int stride, const int* rowFirst, const int* rowLast, int rows,
    int width, uchar* firstPixel, qsizetype bytesPerLine, uint32_t color, int32_t* spans = nullptr,
    uint8_t* levels = nullptr)
{
#ifdef __SSE2__
    const __m128i colors = _mm_set1_epi32(static_cast<int>(color));
    const __m128i full = _mm_set1_epi32(255);
    const __m128 zero = _mm_setzero_ps();
#endif
    for (int row = 0; row < rows; ++row) {
        const int first = rowFirst[row];
        const int last = std::min(rowLast[row], stride - 1);
        if (first > last) {
            if constexpr (keep) {
                spans[2 * row] = 0;
                spans[2 * row + 1] = 0;
            }
            continue;
        }
        float* line = area + static_cast<std::size_t>(row) * stride;
        auto* pixels = reinterpret_cast<uint32_t*>(firstPixel + row * bytesPerLine);
        const int pixelEnd = std::min(last + 1, width);
        if constexpr (keep) {
            spans[2 * row] = first;
            spans[2 * row + 1] = std::max(first, pixelEnd);
        }
        float sum = 0;
        int x = first;
#ifdef __SSE2__
        // Four pixels at a time; where no edge passes them they share the level of the sum.
        uint32_t runLevel = 256;
        __m128i runSource = colors;
        __m128i runInverse = full;
        for (; x + 4 <= pixelEnd; x += 4) {
            const __m128 cells = _mm_loadu_ps(line + x);
            if (_mm_movemask_ps(_mm_cmpneq_ps(cells, zero)) == 0) {
                const uint32_t level = levelOf<evenOdd>(sum);
                if constexpr (keep) {
                    const uint32_t four = level * 0x01010101u;
                    std::memcpy(levels, &four, sizeof four);
                    levels += 4;
                }
                if (level == 0)
                    continue;
                if (level != runLevel) {
                    runLevel = level;
                    runSource = byteMulFour(colors, _mm_set1_epi16(static_cast<short>(level)));
                    runInverse = pairsOf(_mm_sub_epi32(full, _mm_srli_epi32(runSource, 24)));
                }
                blendFour(pixels + x, runSource, runInverse);
            } else {
                _mm_storeu_ps(line + x, zero);
                __m128 sums = _mm_add_ps(
                    cells, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(cells), 4)));
                sums
                    = _mm_add_ps(sums, _mm_castsi128_ps(_mm_slli_si128(_mm_castps_si128(sums), 8)));
                sums = _mm_add_ps(sums, _mm_set1_ps(sum));
                sum = _mm_cvtss_f32(_mm_shuffle_ps(sums, sums, 0xFF));
                const __m128i four = levelsOf<evenOdd>(sums);
                if constexpr (keep) {
                    const __m128i words = _mm_packs_epi32(four, four);
                    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
                    std::memcpy(levels, &bytes, sizeof bytes);
                    levels += 4;
                }
                blendFour(pixels + x, colors, pairsOf(four), full);
            }
        }
#endif
        for (; x < pixelEnd; ++x) {
            sum += line[x];
            line[x] = 0;
            const uint32_t level = levelOf<evenOdd>(sum);
            if constexpr (keep)
                *levels++ = static_cast<uint8_t>(level);
            if (level != 0)
                blendOne(pixels[x], color, level);
        }
        // Cells past the image's last column add to no pixel.
        for (; x <= last; ++x)
            line[x] = 0;
    }
}

// Blends kept levels, row by row, into the pixels. Rows are mostly whole fours of pixels (the
// levels past a row's own ends are nought, which leaves those pixels as they are).
void blendKept(const uint64_t* spans, const uint8_t* levels, int rows, uchar* firstPixel,
    qsizetype bytesPerLine, uint32_t color)
{
#ifdef __SSE2__
    const __m128i colors = _mm_set1_epi32(static_cast<int>(color));
    const __m128i full = _mm_set1_epi32(255);
    const __m128i zero = _mm_setzero_si128();
    const bool opaque = color >> 24 == 255;
    // A whole pixel takes the colour itself.
    const __m128i fullInverse = pairsOf(_mm_sub_epi32(full, _mm_srli_epi32(colors, 24)));
#endif
    for (int row = 0; row < rows; ++row) {
        const auto end = static_cast<int32_t>(static_cast<uint32_t>(spans[row] >> 32));
        auto* pixels = reinterpret_cast<uint32_t*>(firstPixel + row * bytesPerLine);
        auto x = static_cast<int32_t>(static_cast<uint32_t>(spans[row]));
#ifdef __SSE2__
        for (; x + 4 <= end; x += 4, levels += 4) {
            int four;
            std::memcpy(&four, levels, sizeof four);
            if (four == 0)
                continue;
            if (four == -1) {
                if (opaque)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + x), colors);
                else
                    blendFour(pixels + x, colors, fullInverse);
                continue;
            }
            const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero);
            blendFour(pixels + x, colors, pairsOf(_mm_unpacklo_epi16(words, zero)), full);
        }
#endif
        for (; x < end; ++x, ++levels) {
            if (*levels != 0)
                blendOne(pixels[x], color, *levels);
        }
    }
}

} // namespace

bool DirectFill::blendIfKept(const QPointF* points, std::span<const qsizetype> ringSizes,
    Qt::FillRule rule, uint32_t premultiplied)
{
    m_keep = false;
    const qsizetype cells = static_cast<qsizetype>(m_cells.width()) * m_cells.height();
    if (cells > mostKeptCells)
        return false;
    KeptCoverage& kept = keptCoverage();
    kept.describe(points, ringSizes, rule, m_target);
    if (const KeptShape* shape = kept.find()) {
        const int rows = m_cells.height();
        blendKept(shape->spans(), reinterpret_cast<const uint8_t*>(shape->spans() + rows), rows,
            firstPixel(), m_image->bytesPerLine(), premultiplied);
        return true;
    }
    if (kept.cameBefore()) {
        kept.pending = kept.keep();
        m_keep = kept.pending != nullptr;
    }
    return false;
}

void DirectFill::fillFacet(
    const QPointF* points, qsizetype count, const QColor& color, const LaterCovers& hidden)
{
    if (count < 3 || color.alpha() == 0)
        return;
    const uint32_t premultiplied = qPremultiply(color.rgba64()).toArgb32();
    // Kept by its points as given: a facet filled again skips its growing, its device points
    // and its cells too.
    KeptCoverage& kept = keptCoverage();
    const qsizetype sizes[] = { count };
    kept.describe(points, sizes, Qt::WindingFill, m_target, true, { m_sx, m_sy, m_dx, m_dy });
    if (const KeptShape* shape = kept.find()) {
        if (!hidden.empty() && hidden.hide(shape->bounds))
            return;
        m_cells = shape->cells;
        const int rows = m_cells.height();
        blendKept(shape->spans(), reinterpret_cast<const uint8_t*>(shape->spans() + rows), rows,
            firstPixel(), m_image->bytesPerLine(), premultiplied);
        return;
    }
    BandPoints grown;
    grownFacet(points, count, grown);
    const QRectF bounds = boundsOf(grown);
    if (!hidden.empty() && hidden.hide(bounds))
        return;
    BandPoints device(count);
    QRectF deviceBounds;
    if (!toDevice(grown.constData(), count, device.data(), deviceBounds) || !place(deviceBounds))
        return;
    m_keep = false;
    if (static_cast<qsizetype>(m_cells.width()) * m_cells.height() <= mostKeptCells
        && kept.cameBefore()) {
        kept.pending = kept.keep();
        if (kept.pending != nullptr) {
            kept.pending->cells = m_cells;
            kept.pending->bounds = bounds;
            m_keep = true;
        }
    }
    prepareCells();
    accumulate(device.constData(), device.size());
    blend(premultiplied, Qt::WindingFill);
}

uchar* DirectFill::firstPixel() const
{
    return m_image->bits() + m_cells.top() * m_image->bytesPerLine()
        + m_cells.left() * static_cast<qsizetype>(sizeof(uint32_t));
}

void DirectFill::blend(uint32_t color, Qt::FillRule rule)
{
    const bool evenOdd = rule == Qt::OddEvenFill;
    if (!m_keep) {
        const auto blend = evenOdd ? blendRows<true, false> : blendRows<false, false>;
        blend(m_area->data(), m_stride, m_rowFirst->data(), m_rowLast->data(), m_cells.height(),
            m_cells.width(), firstPixel(), m_image->bytesPerLine(), color, nullptr, nullptr);
        return;
    }
    KeptCoverage& kept = keptCoverage();
    KeptShape& shape = *kept.pending;
    kept.pending = nullptr;
    m_keep = false;
    const int rows = m_cells.height();
    const auto rowCount = static_cast<std::size_t>(rows);
    if (kept.spans.size() < 2 * rowCount)
        kept.spans.resize(2 * rowCount);
    if (kept.levels.size() < rowCount * static_cast<std::size_t>(m_cells.width()))
        kept.levels.resize(rowCount * static_cast<std::size_t>(m_cells.width()));
    const auto blend = evenOdd ? blendRows<true, true> : blendRows<false, true>;
    blend(m_area->data(), m_stride, m_rowFirst->data(), m_rowLast->data(), rows, m_cells.width(),
        firstPixel(), m_image->bytesPerLine(), color, kept.spans.data(), kept.levels.data());
    // Each row widened to whole fours of pixels with levels of nought, within the target's row
    // (part of the key, where the image's own width is not).
    const int leftmost = m_target.left() - m_cells.left();
    const int rightmost = m_target.left() + m_target.width() - m_cells.left();
    struct Span {
        int first;
        int end;
    };
    // The span a row's levels are kept over: its own, or whole fours where the target allows.
    const auto widened = [&](int row) {
        const int first = kept.spans[2 * row];
        const int length = kept.spans[2 * row + 1] - first;
        const int whole = (length + 3) & ~3;
        const int start = std::min(first, rightmost - whole);
        return length > 0 && start >= leftmost ? Span { start, start + whole }
                                               : Span { first, first + length };
    };
    std::size_t total = 0;
    for (int row = 0; row < rows; ++row) {
        const Span span = widened(row);
        total += static_cast<std::size_t>(span.end - span.first);
    }
    const std::size_t keyWords = kept.keyWords();
    shape.keyWords = keyWords;
    shape.words.assign(keyWords + rowCount + (total + 7) / 8, 0);
    kept.writeKey(shape.words.data());
    uint64_t* spans = shape.words.data() + keyWords;
    auto* levels = reinterpret_cast<uint8_t*>(spans + rows);
    const uint8_t* from = kept.levels.data();
    for (int row = 0; row < rows; ++row) {
        const int first = kept.spans[2 * row];
        const int length = kept.spans[2 * row + 1] - first;
        const Span span = widened(row);
        std::memcpy(levels + (first - span.first), from, static_cast<std::size_t>(length));
        levels += span.end - span.first;
        from += length;
        spans[row] = static_cast<uint64_t>(static_cast<uint32_t>(span.end)) << 32
            | static_cast<uint32_t>(span.first);
    }
    kept.kept(shape);
}

void fillPathDirectly(
    QPainter& canvas, const QPainterPath& path, const QColor& color, const LaterCovers& hidden)
{
    if (path.isEmpty() || (!hidden.empty() && hidden.hide(path.controlPointRect())))
        return;
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    if (!direct) {
        fillPath(canvas, path, color, hidden);
        return;
    }
    // One fill of all the subpaths gives the path's own fill across them.
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    direct->fill(std::span(polygons.constData(), polygons.size()), color, path.fillRule());
}

namespace {

// The outline of a pen's stroke along one side of a polyline, walked forwards: each segment's
// edge moved out by half the width to the right, joined on the outside of a turn as the pen
// joins and, on the inside, through the corner point itself (the loop this makes lies inside the
// stroke and winds as the rest, so a winding fill covers it once).
class SideWalker {
public:
    SideWalker(double half, Qt::PenJoinStyle join, double miterLimit, QPolygonF& out)
        : m_half(half)
        , m_join(join)
        , m_miterLimit(miterLimit)
        , m_out(out)
        , m_arcStep(half > 0.1 ? 2 * std::acos(1 - 0.1 / half) : M_PI)
    {
    }

    // The offset of a direction to its right (screen y down: a turn of +90 degrees).
    QPointF rightOf(QPointF d) const
    {
        const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
        return QPointF(-d.y(), d.x()) * (m_half / length);
    }

    // An arc around a centre from offset `from` turning by `sweep` radians (negative: from a
    // side's offset towards the direction it is moved from), its end point included.
    void arc(QPointF centre, QPointF from, double sweep)
    {
        const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / m_arcStep)));
        const double start = std::atan2(from.y(), from.x());
        for (int k = 1; k <= steps; ++k) {
            const double angle = start + sweep * k / steps;
            m_out << centre + QPointF(std::cos(angle), std::sin(angle)) * m_half;
        }
    }

    // The join at v from the segment along d0 to the one along d1.
    void join(QPointF v, QPointF d0, QPointF d1)
    {
        const QPointF r0 = rightOf(d0);
        const QPointF r1 = rightOf(d1);
        const double turn = d0.x() * d1.y() - d0.y() * d1.x();
        const double along = d0.x() * d1.x() + d0.y() * d1.y();
        m_out << v + r0;
        if (turn > 0 || (turn == 0 && along > 0)) {
            // The inside of the turn, or no turn at all.
            if (turn != 0)
                m_out << v;
            m_out << v + r1;
            return;
        }
        switch (m_join) {
        case Qt::RoundJoin:
            // Round the outside, the way from r0 to r1 that passes ahead of the corner.
            arc(v, r0, -std::fabs(std::atan2(turn, along)));
            return;
        case Qt::MiterJoin: {
            const double cosine = (r0.x() * r1.x() + r0.y() * r1.y()) / (m_half * m_half);
            if (cosine > -1 + 1e-9) {
                const QPointF tip = v + (r0 + r1) / (1 + cosine);
                const QPointF reach = tip - (v + r0);
                if (std::hypot(reach.x(), reach.y()) <= m_miterLimit * m_half) {
                    m_out << tip << v + r1;
                    return;
                }
            }
            // Past the limit the stroker cuts the corner its own way.
            m_cutMiter = true;
            m_out << v + r1;
            return;
        }
        default:
            m_out << v + r1;
            return;
        }
    }

    // One side of the polyline; a closed one is joined at every corner.
    void walk(const std::vector<QPointF>& points, bool closed)
    {
        const std::size_t n = points.size();
        if (closed) {
            for (std::size_t i = 0; i < n; ++i)
                join(points[i], points[i] - points[(i + n - 1) % n],
                    points[(i + 1) % n] - points[i]);
            return;
        }
        m_out << points[0] + rightOf(points[1] - points[0]);
        for (std::size_t i = 1; i + 1 < n; ++i)
            join(points[i], points[i] - points[i - 1], points[i + 1] - points[i]);
        m_out << points[n - 1] + rightOf(points[n - 1] - points[n - 2]);
    }

    // The cap at the end of a walk along d, over to the other side.
    void cap(QPointF end, QPointF d, Qt::PenCapStyle style)
    {
        const QPointF r = rightOf(d);
        const QPointF ahead = QPointF(r.y(), -r.x());
        if (style == Qt::RoundCap) {
            arc(end, r, -M_PI);
        } else if (style == Qt::SquareCap) {
            m_out << end + r + ahead << end - r + ahead;
        }
    }

    bool cutMiter() const { return m_cutMiter; }

private:
    double m_half;
    Qt::PenJoinStyle m_join;
    double m_miterLimit;
    QPolygonF& m_out;
    double m_arcStep;
    bool m_cutMiter = false;
};

} // namespace

std::optional<std::vector<QPolygonF>> strokeOutline(const QPainterPath& path, const QPen& pen)
{
    const Qt::PenJoinStyle join = pen.joinStyle();
    const Qt::PenCapStyle cap = pen.capStyle();
    if (join != Qt::RoundJoin && join != Qt::MiterJoin && join != Qt::BevelJoin)
        return std::nullopt;
    std::vector<std::vector<QPointF>> lines;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isCurveTo())
            return std::nullopt;
        if (element.isMoveTo())
            lines.emplace_back();
        else if (lines.empty())
            return std::nullopt;
        const QPointF p(element.x, element.y);
        if (lines.back().empty() || lines.back().back() != p)
            lines.back().push_back(p);
    }
    std::vector<QPolygonF> outline;
    const double half = pen.widthF() / 2;
    for (std::vector<QPointF>& line : lines) {
        // A point alone or a zero-length line is drawn as the stroker draws it.
        if (line.size() < 2)
            return std::nullopt;
        const bool closed = line.size() > 2 && line.front() == line.back();
        if (closed)
            line.pop_back();
        std::vector<QPointF> back(line.rbegin(), line.rend());
        if (closed) {
            // Two rings, walked opposite ways: a winding fill leaves the inside out.
            for (const std::vector<QPointF>* side : { &line, &back }) {
                QPolygonF ring;
                SideWalker walker(half, join, pen.miterLimit(), ring);
                walker.walk(*side, true);
                if (walker.cutMiter())
                    return std::nullopt;
                outline.push_back(std::move(ring));
            }
            continue;
        }
        QPolygonF ring;
        SideWalker walker(half, join, pen.miterLimit(), ring);
        walker.walk(line, false);
        walker.cap(line.back(), line.back() - line[line.size() - 2], cap);
        walker.walk(back, false);
        walker.cap(back.back(), back.back() - back[back.size() - 2], cap);
        if (walker.cutMiter())
            return std::nullopt;
        outline.push_back(std::move(ring));
    }
    return outline;
}

void strokePathDirectly(
    QPainter& canvas, const QPainterPath& path, const QPen& pen, const LaterCovers& hidden)
{
    if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.isCosmetic()
        || !(pen.widthF() > 0)) {
        strokePath(canvas, path, pen, hidden);
        return;
    }
    if (path.isEmpty())
        return;
    // A mitre reaches out to the pen's width at the default limit.
    const double reach = pen.widthF();
    if (!hidden.empty()
        && hidden.hide(path.controlPointRect().adjusted(-reach, -reach, reach, reach)))
        return;
    std::optional<DirectFill> direct = DirectFill::of(canvas);
    if (direct) {
        if (const auto outline = strokeOutline(path, pen)) {
            direct->fill(*outline, pen.color(), Qt::WindingFill);
            return;
        }
    }
    fillPathDirectly(canvas, QPainterPathStroker(pen).createStroke(path), pen.color(), {});
}

} // namespace velmora::perspective
