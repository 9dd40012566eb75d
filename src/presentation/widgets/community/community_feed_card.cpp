#include "presentation/widgets/community/community_feed_card.h"

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "core/utils/handle_utils.h"
#include "data/models/id_utils.h"
#include "data/providers/community/community_feed_provider.h"
#include "data/providers/community/community_profile_providers.h"
#include "data/providers/community/post_detail_providers.h"
#include "data/providers/network_providers.h"
#include "data/providers/storage_providers.h"
#include "data/providers/strategy/strategies_cache_provider.h"
#include "data/repositories/box/box_strategy_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "data/services/community/community_share_service.h"
#include "presentation/routing/app_router.h"
#include "presentation/services/export/share_preview.h"
#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/brand/startup_veil.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/community/community_moderation_menu.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/community/community_thumbnail_widget.h"
#include "presentation/widgets/community/fire_chip.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/kept_drawing.h"
#include "presentation/widgets/parent_painted.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "core/async/microtask_queue.h"
#include "core/state/provider_container.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora {

namespace Icons = CommunityParts::Icons;

// A band of the card's overlay widgets (author row, title block, action column) over the running
// play, painted again with every frame of it while its look changes seldom: its drawing, its
// widgets' included, is kept as pixels and copied. The widgets keep their events; their own paints
// are off, and each event that can change how one looks draws the band afresh (setters that send
// none are followed by `changed()`). `ground` paints the band's own background. UI thread.
class CardOverlay : public QWidget {
public:
    using Ground = std::function<void(QPainter&, QSize)>;

    explicit CardOverlay(QWidget* parent, Ground ground = {})
        : QWidget(parent)
        , m_ground(std::move(ground))
    {
    }

    // Once the widgets are in: from now on the band paints them.
    void adopt()
    {
        for (QObject* object : children()) {
            if (object->isWidgetType())
                static_cast<QWidget*>(object)->setUpdatesEnabled(false);
        }
        for (QWidget* widget : findChildren<QWidget*>())
            widget->installEventFilter(this);
        changed();
    }

    void changed()
    {
        ++m_revision;
        update();
    }
    // The whole band's opacity, 1 by default.
    void setOpacity(double opacity)
    {
        if (opacity == m_opacity)
            return;
        m_opacity = opacity;
        update();
    }
    double opacity() const { return m_opacity; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Events sent while the band records (a child's pending move, its polish) are drawn.
        if (!m_recording
            && (parent_painted_internal::changesLook(*event)
                || event->type() == QEvent::StyleChange))
            changed();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent*) override
    {
        const auto draw = [this](QPainter& painter) {
            const QScopedValueRollback recording(m_recording, true);
            if (m_ground)
                m_ground(painter, size());
            record(painter, *this, QPoint());
        };
        if (m_opacity >= 1.0) {
            m_drawing.paint(*this, lookKey(m_revision), draw);
            return;
        }
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        m_drawing.paint(painter, size(), devicePixelRatioF(), lookKey(m_revision), draw);
    }

private:
    // Paints the shown widgets under `parent` one by one, each before its own children: a widget
    // whose updates are off draws when asked alone, not as a child of another.
    static void record(QPainter& painter, const QWidget& parent, QPoint offset)
    {
        for (QObject* object : parent.children()) {
            if (!object->isWidgetType())
                continue;
            auto* widget = static_cast<QWidget*>(object);
            if (widget->isHidden() || widget->isWindow())
                continue;
            const QPoint at = offset + widget->pos();
            painter.save();
            widget->render(&painter, at, QRegion(), QWidget::RenderFlags());
            painter.restore();
            record(painter, *widget, at);
        }
    }

    Ground m_ground;
    KeptDrawing m_drawing;
    double m_opacity = 1.0;
    int64_t m_revision = 0;
    bool m_recording = false;
};

namespace {

// A band's ground: black at `alpha` at its `from` edge fading to nothing at the other.
CardOverlay::Ground fadeFrom(Qt::Edge from, int alpha)
{
    return [from, alpha](QPainter& painter, QSize size) {
        QLinearGradient gradient(
            0, from == Qt::TopEdge ? 0 : size.height(), 0, from == Qt::TopEdge ? size.height() : 0);
        gradient.setColorAt(0, QColor(0, 0, 0, alpha));
        gradient.setColorAt(1, QColor(0, 0, 0, 0));
        painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    };
}

// The bottom band's ground: its fade, and along the card's bottom edge a still line 2 high,
// white at 30 % in the middle fading to nothing at both ends.
CardOverlay::Ground bottomGround()
{
    return [fade = fadeFrom(Qt::BottomEdge, 170)](QPainter& painter, QSize size) {
        fade(painter, size);
        QLinearGradient line(0, 0, size.width(), 0);
        line.setColorAt(0, QColor(255, 255, 255, 0));
        line.setColorAt(0.5, QColor(255, 255, 255, 77));
        line.setColorAt(1, QColor(255, 255, 255, 0));
        painter.fillRect(QRect(0, size.height() - 2, size.width(), 2), line);
    };
}

constexpr unsigned int fireColor = 0xFFFF6D00;
constexpr unsigned int pathsColor = 0xFFFFB300;

QToolButton* actionButton(char32_t glyph, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(CommunityParts::glyphIcon(glyph, Qt::white, 28));
    button->setIconSize(QSize(28, 28));
    button->setText(label);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(11);
    button->setFont(font);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; border: none; background: transparent; padding: 4px 12px; }"));
    return button;
}

void setHighlight(QToolButton* button, char32_t glyph, std::optional<QColor> color)
{
    const QColor ink = color.value_or(QColor(Qt::white));
    button->setIcon(CommunityParts::glyphIcon(glyph, ink, 28));
    button->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none;"
                                         " background: transparent; padding: 4px 12px; }")
                              .arg(ink.name()));
}

// The sport's own icon, small and white, for the sport chip.
class ActivityMark : public QWidget {
public:
    ActivityMark(QString activityId, int size, QWidget* parent)
        : QWidget(parent)
        , m_activityId(std::move(activityId))
        , m_size(size)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        StrategyThumbnailWidget::paintActivityIcon(painter, rect(), m_activityId, m_size, 1.0);
    }

private:
    QString m_activityId;
    int m_size;
};

// A chip's rounded ground, painted by the chip itself so that its corners stay round however
// its band records it (the style sheet's radius came out square).
class PillGround : public QWidget {
public:
    PillGround(QColor ground, QWidget* parent)
        : QWidget(parent)
        , m_ground(ground)
    {
        setObjectName(QStringLiteral("cardPill"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_ground);
        const qreal radius = std::min<qreal>(9, height() / 2.0);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }

private:
    QColor m_ground;
};

// A small rounded chip of `ground` with white text, after `mark` when one is given.
QWidget* pill(QWidget* mark, const QString& shown, QColor ground, QWidget* parent)
{
    auto* box = new PillGround(ground, parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    if (mark) {
        mark->setParent(box);
        row->addWidget(mark, 0, Qt::AlignVCenter);
    }
    row->addWidget(CommunityParts::plainLabel(shown, Qt::white, 11, 600, box), 0, Qt::AlignVCenter);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget* glyphMark(char32_t glyph)
{
    auto* mark = new IconLabel(glyph, 12);
    mark->setColor(Qt::white);
    return mark;
}

// The full post of `postId` once its holder has settled; none when there is no such post.
Task<std::optional<CommunityPost>> fullPost(state::ProviderContainer& container, QString postId)
{
    const auto provider = communityPostDetailProvider(postId);
    Completer<std::optional<CommunityPost>> done;
    auto held = std::make_shared<std::optional<state::ProviderSubscription<PostDetailState>>>();
    const auto settle = [done, held](const PostDetailState& next) {
        if (done.isCompleted() || next.isLoading())
            return;
        if (next.hasError())
            done.completeError(next.error());
        else if (next.hasValue())
            done.complete(*next.value());
        else
            return;
        scheduleMicrotask([held] { held->reset(); });
    };
    *held = container.listen(provider, [settle](const auto&, const auto& next) { settle(next); });
    settle(container.read(provider));
    co_return co_await done.task();
}

// A post's play, copied deeply through its JSON text; raises when it cannot be read.
Strategy playOf(const CommunityPost& post)
{
    const Json copy = Json::parse(post.strategyData().json().dump());
    return Strategy::fromJson(copy);
}

Json withEntries(
    const JsonMap& metadata, std::initializer_list<std::pair<const char*, QString>> add)
{
    Json out = metadata.json().is_object() ? metadata.json() : Json::object();
    for (const auto& [key, value] : add)
        out[key] = value.toStdString();
    return out;
}

// The post's finished share clip, when the preview cache holds one.
std::optional<QString> readyClipOf(state::ProviderContainer& container, const QString& postId)
{
    const auto states = container.read(sharePreviewCacheProvider);
    const auto found = states.constFind(postId);
    if (found == states.constEnd() || found->status != SharePreviewStatus::ready)
        return std::nullopt;
    return found->path;
}

// The backend client thumbnails are fetched with; none before the backend service is up.
const BackendClient* backendClientOf(state::ProviderContainer& container)
{
    try {
        return container.read(supabaseClientProvider);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

ShareLoadingOverlay::ShareLoadingOverlay(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("shareLoadingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window->rect());
    auto* outer = new QVBoxLayout(this);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("shareLoadingBox"));
    box->setStyleSheet(
        QStringLiteral("#shareLoadingBox { background: #212121; border-radius: 12px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(12);
    auto* ring = new ProgressMark(24, box);
    ring->setRunning(true);
    row->addWidget(ring);
    row->addWidget(CommunityParts::plainLabel(CommunityParts::text("community.preparingPreview"),
        QColor(255, 255, 255, 178), 14, 400, box));
    outer->addWidget(box, 0, Qt::AlignCenter);
    // The veil and its box fade in.
    auto* fade = new QGraphicsOpacityEffect(box);
    fade->setOpacity(0.0);
    box->setGraphicsEffect(fade);
    m_fade.setDuration(ThemeContext::motion(currentTheme()).quick());
    m_fadeTick = m_fade.addListener([this, fade] {
        fade->setOpacity(m_fade.value());
        update();
    });
    m_fade.forward(0.0);
    if (m_fade.duration().count() == 0)
        fade->setOpacity(1.0);
    show();
    raise();
}

void ShareLoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, int(std::lround(138 * m_fade.value()))));
}

QPainterPath communityOuterRegion(QSizeF size)
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const QRectF frame = communityFrameRect(size);
    if (frame.width() >= size.width() - 1e-9)
        return path;
    path.addRect(QRectF(QPointF(0, 0), size));
    path.addRect(frame);
    return path;
}

namespace {

// The veil's reduction: one small pixel for each square of this many device pixels.
constexpr int veilStep = 8;
// Small pixels beyond a band that its blur and its scaling back still read.
constexpr int veilReach = 3;

// Where each device pixel of a row of `length` reads the small row: the two small pixels around
// its centre and the weight (of 256) of the second.
struct Taps {
    std::vector<int> first;
    std::vector<uint16_t> weight;
};

void fillTaps(Taps& taps, int length, int smallLength)
{
    taps.first.resize(size_t(length));
    taps.weight.resize(size_t(length));
    for (int x = 0; x < length; ++x) {
        const double at = (x + 0.5) / veilStep - 0.5;
        const int first = std::clamp(int(std::floor(at)), 0, smallLength - 1);
        const double fraction = std::clamp(at - first, 0.0, 1.0);
        taps.first[size_t(x)] = first;
        taps.weight[size_t(x)]
            = first + 1 < smallLength ? uint16_t(std::lround(fraction * 256)) : 0;
    }
}

// The small picture keeps a pixel's four channels as four 16-bit lanes of one 64-bit word (in
// the picture's byte order: blue, green, red, alpha), so sums, box passes and blends run on whole
// pixels with plain integer arithmetic.
using Lanes = uint64_t;

inline uint32_t bytesOf(Lanes lanes)
{
    return uint32_t(lanes & 0xFF) | uint32_t(lanes >> 8 & 0xFF00) | uint32_t(lanes >> 16 & 0xFF0000)
        | uint32_t(lanes >> 24 & 0xFF000000);
}

// (a * (256 - w) + b * w) / 256 per byte of two rows; 16 bits hold each sum, so whole rows go
// through vector registers (the widest the processor has).
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void blendRows(
    const uint8_t* a, const uint8_t* b, uint8_t* out, size_t n, uint16_t w)
{
    const uint16_t keep = uint16_t(256 - w);
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(uint16_t(uint16_t(a[i] * keep) + uint16_t(b[i] * w)) >> 8);
}

// The same with a weight of its own for each byte.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void blendBytes(
    const uint8_t* a, const uint8_t* b, const uint16_t* w, uint8_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i]
            = uint8_t(uint16_t(uint16_t(a[i] * uint16_t(256 - w[i])) + uint16_t(b[i] * w[i])) >> 8);
}

// Adds a row of bytes to 16-bit sums.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void addRow(
    const uint8_t* line, uint16_t* sums, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        sums[i] = uint16_t(sums[i] + line[i]);
}

// The veil's working memory, kept between frames (one UI thread paints).
struct VeilBuffers {
    std::vector<uint16_t> sums; // column sums of a band of rows, four lanes a pixel
    std::vector<Lanes> small; // the reduced picture
    std::vector<Lanes> scratch;
    std::vector<uint32_t> widened; // each small row widened over the bands, as pixels
    Taps across;
    Taps down;
    QSize tapsFor;
    // The bands' device columns, left then right: the two small pixels each reads, and its
    // weight for each of its bytes.
    std::vector<int> bandFirst;
    std::vector<int> bandSecond;
    std::vector<uint16_t> bandWeights;
    std::vector<uint32_t> packed; // one small row as pixels
    std::vector<uint32_t> firstPixels;
    std::vector<uint32_t> secondPixels;
    QSize bandsFor;
    QRect bandsFrame;
};

} // namespace

void veilOutsideFrame(QImage& picture, QRect frame)
{
    const int w = picture.width();
    const int h = picture.height();
    frame = frame.intersected(picture.rect());
    if (w < veilStep || h < veilStep || (frame.left() <= 0 && frame.right() >= w - 1))
        return;
    if (picture.format() != QImage::Format_RGB32
        && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    static thread_local VeilBuffers buffers;
    VeilBuffers& b = buffers;
    const int sw = (w + veilStep - 1) / veilStep;
    const int sh = (h + veilStep - 1) / veilStep;
    // The small columns the bands need: theirs and a reach beyond, as two spans of device
    // columns.
    const int leftEnd = std::min(sw, frame.left() / veilStep + 1 + veilReach);
    const int rightStart = std::max(leftEnd, (frame.right() + 1) / veilStep - veilReach);
    const auto needed = [&](int sx) { return sx < leftEnd || sx >= rightStart; };
    const std::pair<int, int> spans[]
        = { { 0, std::min(w, leftEnd * veilStep) }, { std::min(w, rightStart * veilStep), w } };

    // Reduced: each square's mean over every other row of it (the blur after it leaves no trace
    // of the rows passed over), from column sums.
    b.sums.resize(size_t(w) * 4);
    b.small.assign(size_t(sw) * size_t(sh), 0);
    for (int sy = 0; sy < sh; ++sy) {
        const int y0 = sy * veilStep;
        const int y1 = std::min(h, y0 + veilStep);
        for (const auto& [from, to] : spans)
            std::fill(b.sums.begin() + from * 4, b.sums.begin() + to * 4, uint16_t(0));
        int rows = 0;
        for (int y = y0; y < y1; y += 2, ++rows) {
            const uint8_t* line = picture.constScanLine(y);
            for (const auto& [from, to] : spans)
                addRow(line + from * 4, b.sums.data() + from * 4, size_t(to - from) * 4);
        }
        for (int sx = 0; sx < sw; ++sx) {
            if (!needed(sx))
                continue;
            const int x0 = sx * veilStep;
            const int x1 = std::min(w, x0 + veilStep);
            Lanes total = 0;
            for (int x = x0; x < x1; ++x) {
                // A column's four 16-bit sums are the four lanes of one word.
                Lanes column;
                std::memcpy(&column, &b.sums[size_t(x) * 4], sizeof column);
                total += column;
            }
            // Divided by the count as a multiplication: exact for sums and counts below 2^16.
            const Lanes count = Lanes((x1 - x0) * rows);
            const Lanes inverse = (Lanes(1) << 32) / count + 1;
            Lanes mean = 0;
            for (int lane = 0; lane < 4; ++lane)
                mean |= ((total >> (16 * lane) & 0xFFFF) * inverse >> 32) << (16 * lane);
            b.small[size_t(sy) * size_t(sw) + size_t(sx)] = mean;
        }
    }
    // Two passes of a 3 x 3 box, each a row pass and a column pass, edges repeated; the sums are
    // divided once at the end (by 81: every lane stays below 2^16).
    b.scratch.assign(b.small.size(), 0);
    const auto boxPass = [&](int dx, int dy) {
        for (int sy = 0; sy < sh; ++sy) {
            const size_t above = size_t(std::max(0, sy - dy) * sw);
            const size_t here = size_t(sy * sw);
            const size_t below = size_t(std::min(sh - 1, sy + dy) * sw);
            for (int sx = 0; sx < sw; ++sx) {
                if (!needed(sx))
                    continue;
                const size_t left = size_t(std::max(0, sx - dx));
                const size_t right = size_t(std::min(sw - 1, sx + dx));
                b.scratch[here + size_t(sx)]
                    = b.small[above + left] + b.small[here + size_t(sx)] + b.small[below + right];
            }
        }
        std::swap(b.small, b.scratch);
    };
    for (int pass = 0; pass < 2; ++pass) {
        boxPass(1, 0);
        boxPass(0, 1);
    }
    // Divided, and darkened to 60 % (black at 40 % over it): premultiplied, the black's own cover
    // adds to the alpha. Only the small pixels the bands read.
    for (int sy = 0; sy < sh; ++sy) {
        for (int sx = 0; sx < sw; ++sx) {
            if (!needed(sx))
                continue;
            Lanes& pixel = b.small[size_t(sy) * size_t(sw) + size_t(sx)];
            Lanes out = 0;
            for (int lane = 0; lane < 4; ++lane) {
                const uint32_t sum = uint32_t(pixel >> (16 * lane) & 0xFFFF);
                uint32_t value = (sum * 153 + 81 * 255 / 2) / (81 * 255);
                if (lane == 3)
                    value = std::min(255u, value + 102);
                out |= Lanes(value) << (16 * lane);
            }
            pixel = out;
        }
    }
    // Scaled back: each small row widened once over the bands, then every device row blended
    // from the two widened rows around it.
    if (b.tapsFor != picture.size()) {
        fillTaps(b.across, w, sw);
        fillTaps(b.down, h, sh);
        b.tapsFor = picture.size();
    }
    const int leftWidth = std::max(0, frame.left());
    const int rightFrom = frame.right() + 1;
    const size_t bandWidth = size_t(leftWidth + (w - rightFrom));
    b.widened.resize(bandWidth * size_t(sh));
    if (b.bandsFor != picture.size() || b.bandsFrame != frame) {
        b.bandFirst.clear();
        b.bandSecond.clear();
        b.bandWeights.clear();
        const auto band = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const int first = b.across.first[size_t(x)];
                b.bandFirst.push_back(first);
                b.bandSecond.push_back(std::min(first + 1, sw - 1));
                b.bandWeights.insert(b.bandWeights.end(), 4, b.across.weight[size_t(x)]);
            }
        };
        band(0, leftWidth);
        band(rightFrom, w);
        b.firstPixels.resize(bandWidth);
        b.secondPixels.resize(bandWidth);
        b.bandsFor = picture.size();
        b.bandsFrame = frame;
    }
    b.packed.resize(size_t(sw));
    for (int sy = 0; sy < sh; ++sy) {
        const Lanes* row = &b.small[size_t(sy) * size_t(sw)];
        for (int sx = 0; sx < sw; ++sx)
            b.packed[size_t(sx)] = bytesOf(row[sx]);
        for (size_t i = 0; i < bandWidth; ++i) {
            b.firstPixels[i] = b.packed[size_t(b.bandFirst[i])];
            b.secondPixels[i] = b.packed[size_t(b.bandSecond[i])];
        }
        blendBytes(reinterpret_cast<const uint8_t*>(b.firstPixels.data()),
            reinterpret_cast<const uint8_t*>(b.secondPixels.data()), b.bandWeights.data(),
            reinterpret_cast<uint8_t*>(&b.widened[size_t(sy) * bandWidth]), bandWidth * 4);
    }
    const size_t leftBytes = size_t(leftWidth) * 4;
    const size_t bandBytes = bandWidth * 4;
    for (int y = 0; y < h; ++y) {
        const int first = b.down.first[size_t(y)];
        const uint16_t weight = b.down.weight[size_t(y)];
        const auto* upper = reinterpret_cast<const uint8_t*>(&b.widened[size_t(first) * bandWidth]);
        const auto* lower = reinterpret_cast<const uint8_t*>(
            &b.widened[size_t(std::min(first + 1, sh - 1)) * bandWidth]);
        uint8_t* line = picture.scanLine(y);
        blendRows(upper, lower, line, leftBytes, weight);
        blendRows(upper + leftBytes, lower + leftBytes, line + size_t(rightFrom) * 4,
            bandBytes - leftBytes, weight);
    }
}

// The veil over the bands outside the portrait frame: the player's picture scaled down, box
// passes, scaled back (close to a blur of sigma 8), darkened. Painted over the whole page right
// after the player, it reads the player's pixels where they were painted and writes the bands
// there; otherwise (part of the page painted, the page covered or moved, a device that is no
// picture) it paints the player into a picture of its own and copies the veiled bands.
class AnimationPlayerWidget::Veil : public QWidget {
public:
    explicit Veil(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setSource(StrategyPlayer* source)
    {
        m_source = source;
        m_key = {};
    }
    VeilPass lastPass() const { return m_pass; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        m_pass = VeilPass::none;
        const QRectF frame = communityFrameRect(QSizeF(size()));
        if (!m_source || frame.width() >= width() - 1e-9)
            return;
        QPainter painter(this);
        if (veilInPlace(painter, *event, frame)) {
            m_pass = VeilPass::inPlace;
            return;
        }
        m_pass = VeilPass::ownPicture;
        refreshPicture(frame);
        painter.setClipPath(communityOuterRegion(QSizeF(size())));
        painter.drawImage(QPointF(0, 0), m_picture);
    }

private:
    // What the own picture shows: a change of any part paints the player into it again.
    struct Key {
        int frame = -1;
        bool paths = false;
        bool running = false;
        QSize pixels;
        bool operator==(const Key&) const = default;
    };

    bool veilInPlace(QPainter& painter, const QPaintEvent& event, const QRectF& frame)
    {
        // The whole page is being painted, and the player beneath has just painted all of it.
        if (!(QRegion(rect()) - event.region()).isEmpty())
            return false;
        QPaintEngine* engine = painter.paintEngine();
        QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return false;
        auto* target = static_cast<QImage*>(device);
        if (target->format() != QImage::Format_RGB32
            && target->format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        const QTransform toDevice = painter.deviceTransform();
        if (toDevice.type() > QTransform::TxScale)
            return false;
        const QRectF mapped = toDevice.mapRect(QRectF(rect()));
        const QRect pixels = mapped.toRect();
        if (std::abs(mapped.left() - pixels.left()) > 1e-6
            || std::abs(mapped.top() - pixels.top()) > 1e-6
            || std::abs(mapped.width() - pixels.width()) > 1e-6
            || std::abs(mapped.height() - pixels.height()) > 1e-6
            || !target->rect().contains(pixels))
            return false;
        // Only pixels that are the page's own: none of a sibling over it, none outside a parent.
        const QRegion clip = engine->systemClip();
        if (!clip.isEmpty() && !(QRegion(pixels) - clip).isEmpty())
            return false;
        if (painter.hasClipping()
            && !(QRegion(pixels) - toDevice.map(painter.clipRegion())).isEmpty())
            return false;
        QImage page(target->scanLine(pixels.top()) + size_t(pixels.left()) * 4, pixels.width(),
            pixels.height(), target->bytesPerLine(), target->format());
        const QRectF inPage = QRectF(toDevice.mapRect(frame)).translated(-pixels.topLeft());
        veilOutsideFrame(page, inPage.toAlignedRect().intersected(page.rect()));
        return true;
    }

    void refreshPicture(const QRectF& frame)
    {
        const double ratio = devicePixelRatioF();
        const Key key { .frame = m_source->frame(),
            .paths = m_source->showsPaths(),
            .running = m_source->isRunning(),
            .pixels = (QSizeF(size()) * ratio).toSize() };
        if (key == m_key && !m_picture.isNull())
            return;
        if (m_picture.size() != key.pixels) {
            m_picture = QImage(key.pixels, QImage::Format_RGB32);
            m_picture.setDevicePixelRatio(ratio);
        }
        // The player paints every pixel of its board: the picture needs no clearing.
        m_source->render(&m_picture, QPoint(), QRegion(), QWidget::DrawChildren);
        veilOutsideFrame(m_picture,
            QRectF(frame.topLeft() * ratio, frame.size() * ratio)
                .toAlignedRect()
                .intersected(m_picture.rect()));
        m_key = key;
    }

    QPointer<StrategyPlayer> m_source;
    QImage m_picture;
    Key m_key;
    VeilPass m_pass = VeilPass::none;
};

AnimationPlayerWidget::AnimationPlayerWidget(
    state::ProviderContainer& container, QString postId, QString activityId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_postId(std::move(postId))
    , m_activityId(std::move(activityId))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_veil = new Veil(this);
    m_veil->hide();
}

AnimationPlayerWidget::~AnimationPlayerWidget() = default;

QString AnimationPlayerWidget::statusText() const
{
    return m_shows == Shows::failed ? CommunityParts::text("community.couldNotLoadAnimation")
                                    : QString();
}

AnimationPlayerWidget::VeilPass AnimationPlayerWidget::lastVeilPass() const
{
    return m_veil->lastPass();
}

void AnimationPlayerWidget::setFlags(bool isPlaying, bool isAdjacent)
{
    if (isPlaying == m_playing && isAdjacent == m_adjacent)
        return;
    m_playing = isPlaying;
    m_adjacent = isAdjacent;
    // The post's own holder gives the play; it counts one view of the post for as long as it
    // lives, an adjacent card's included.
    if ((isPlaying || isAdjacent) && !m_watching) {
        m_watching = true;
        watch(communityPostDetailProvider(m_postId));
    }
    rebuildNow();
}

void AnimationPlayerWidget::setShowPaths(bool showPaths)
{
    if (showPaths == m_showPaths)
        return;
    m_showPaths = showPaths;
    if (m_strategyPlayer)
        m_strategyPlayer->setConfig(playerConfig());
}

StrategyPlayerConfig AnimationPlayerWidget::playerConfig() const
{
    return { .autoplay = true,
        .loop = true,
        .showControls = false,
        .showOverlay = false,
        .showPaths = m_showPaths,
        .initialKeyframe = 0,
        .speed = 1.0,
        .branchId = QStringLiteral("main"),
        .framing = PlayerFraming::community,
        .insets = {},
        .turned = false,
        .scrimHeight = 48,
        .scrimColor = 0x99000000 };
}

void AnimationPlayerWidget::rebuild()
{
    if (!m_playing && !m_adjacent) {
        m_shows = Shows::fill;
        syncPlayer();
        update();
        return;
    }
    const PostDetailState detail = container().read(communityPostDetailProvider(m_postId));
    if (detail.isLoading() && !detail.hasValue())
        m_shows = Shows::loading;
    else if (!detail.hasValue() || !*detail.value())
        m_shows = Shows::failed;
    else {
        // Read once: a later load of the post never replaces a play already shown.
        if (!m_play)
            m_play = CommunityThumbnailWidget::playOf((*detail.value())->strategyData().json());
        m_shows = m_play ? Shows::play : Shows::failed;
    }
    syncPlayer();
    update();
}

void AnimationPlayerWidget::syncLoadingRing()
{
    if (m_shows != Shows::loading) {
        delete std::exchange(m_loadingRing, nullptr);
        return;
    }
    if (!m_loadingRing) {
        m_loadingRing = new BusyRing(28, 2, this);
        m_loadingRing->setColor(QColor(255, 255, 255, 200));
    }
    const QPointF centre = communityFrameRect(size()).center();
    const QSize side = m_loadingRing->sizeHint();
    m_loadingRing->setGeometry(QRect(
        QPoint(int(centre.x()) - side.width() / 2, int(centre.y()) - side.height() / 2), side));
    m_loadingRing->show();
}

void AnimationPlayerWidget::syncPlayer()
{
    syncLoadingRing();
    if (m_shows != Shows::play || !m_play) {
        // The next flag starts a new player from the kept play, at its first keyframe.
        delete std::exchange(m_strategyPlayer, nullptr);
        m_veil->setSource(nullptr);
        m_veil->hide();
        return;
    }
    const bool revealed = StartupVeil::revealedOf(this);
    if (!revealed && !m_revealed.isActive())
        m_revealed = StartupVeil::whenRevealed(this, [this] { syncPlayer(); });
    const bool play = m_playing && revealed;
    const bool hold = play ? false : (m_playing || m_adjacent);
    if (!m_strategyPlayer) {
        m_strategyPlayer = new StrategyPlayer(*m_play, m_activityId, playerConfig(), this);
        m_strategyPlayer->setObjectName(QStringLiteral("cardPlayer"));
        // It paints every pixel of its board: the ground beneath need not be painted first.
        m_strategyPlayer->setAttribute(Qt::WA_OpaquePaintEvent);
        m_strategyPlayer->setGeometry(rect());
        m_strategyPlayer->show();
    }
    m_strategyPlayer->setShowStill(hold);
    m_strategyPlayer->setActive(play);
    m_veil->setSource(m_strategyPlayer);
    m_veil->setGeometry(rect());
    m_veil->show();
    m_veil->raise();
}

void AnimationPlayerWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    if (m_strategyPlayer)
        m_strategyPlayer->setGeometry(rect());
    m_veil->setGeometry(rect());
    syncLoadingRing();
}

void AnimationPlayerWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(CommunityParts::kFrameGround));
    if (m_shows == Shows::failed) {
        const QRectF frame = communityFrameRect(size());
        QRectF iconArea(frame.center() - QPointF(24, 40), QSizeF(48, 48));
        paintIcon(painter, iconArea, Icons::brokenImage, QColor(255, 255, 255, 128), 48);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 178));
        painter.drawText(QRectF(frame.left(), frame.center().y() + 16, frame.width(), 24),
            Qt::AlignCenter, statusText());
    }
}

// The band of the pager between the overlays: sideways drags move between the pages; a tap on
// the play page reaches the play beneath.
class CommunityFeedCard::Pages : public QWidget {
public:
    explicit Pages(CommunityFeedCard* card)
        : QWidget(card)
        , m_card(card)
    {
        setObjectName(QStringLiteral("cardPages"));
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return QWidget::mousePressEvent(event);
        m_pressedAt = event->position();
        m_fromProgress = m_card->m_videoProgress;
        m_dragging = false;
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_pressedAt || !(event->buttons() & Qt::LeftButton))
            return;
        const double dx = event->position().x() - m_pressedAt->x();
        if (!m_dragging && std::abs(dx) < QApplication::startDragDistance())
            return;
        m_dragging = true;
        m_card->dragTo(m_fromProgress - dx / std::max(1, width()));
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!m_pressedAt)
            return;
        const QPointF pressed = *m_pressedAt;
        m_pressedAt.reset();
        if (m_dragging) {
            m_card->goToPage(m_card->m_videoProgress >= 0.5 ? 1 : 0);
        } else if (m_card->m_currentPage == 0) {
            // A tap on the play page pauses or resumes the play beneath.
            if (StrategyPlayer* player = m_card->m_player->strategyPlayer()) {
                const QPointF at = player->mapFrom(this, pressed);
                QMouseEvent press(QEvent::MouseButtonPress, at, player->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(player, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, at, player->mapToGlobal(at),
                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(player, &release);
            }
        }
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override
    {
        // A sideways turn moves between the pages; an upright one goes on to the gallery.
        const QPoint delta = event->angleDelta();
        if (std::abs(delta.x()) <= std::abs(delta.y())) {
            event->ignore();
            return;
        }
        m_wheel += delta.x();
        if (std::abs(m_wheel) >= 60) {
            m_card->goToPage(m_wheel < 0 ? 1 : 0);
            m_wheel = 0;
        }
        event->accept();
    }

private:
    CommunityFeedCard* m_card;
    int m_wheel = 0;
    std::optional<QPointF> m_pressedAt;
    double m_fromProgress = 0;
    bool m_dragging = false;
};

CommunityFeedCard::CommunityFeedCard(state::ProviderContainer& container,
    routing::AppRouter* router, CommunityPostMetadata post, bool isActive, bool isAdjacent,
    QWidget* parent, bool withMenu)
    : HolderWidget(container, parent)
    , m_router(router)
    , m_post(std::move(post))
    , m_active(isActive)
    , m_adjacent(isAdjacent)
    , m_withMenu(withMenu)
{
    setObjectName(QStringLiteral("CommunityFeedCard"));
    setAccessibleName(m_post.title());
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(CommunityParts::kFrameGround));
    setPalette(palette);
    m_player = new AnimationPlayerWidget(container, m_post.id(), m_post.activityId(), this);
    if (hasVideo()) {
        m_pages = new Pages(this);
        // Trim times in whole seconds, the remainder dropped.
        const auto seconds = [](std::optional<int64_t> ms) {
            return ms ? std::optional<int64_t>(*ms / 1000) : std::nullopt;
        };
        m_video = new CommunityVideoPlayerWidget(container, *m_post.videoUrl(), false,
            seconds(m_post.videoTrimStartMs()), seconds(m_post.videoTrimEndMs()), m_pages);
    }
    syncPlayers();
    buildTop();
    buildBottom();
    buildColumn();
    m_top->adopt();
    m_bottom->adopt();
    m_column->adopt();
    watch(postReactionsProvider(m_post.id()));
    watch(savedCommunityPostsProvider);
    rebuildNow();
}

void CommunityFeedCard::setFlags(bool isActive, bool isAdjacent)
{
    m_active = isActive;
    m_adjacent = isAdjacent;
    syncPlayers();
}

bool CommunityFeedCard::takes(const CommunityPostMetadata& post) const
{
    return post.id() == m_post.id() && post.activityId() == m_post.activityId()
        && post.videoUrl() == m_post.videoUrl()
        && post.videoTrimStartMs() == m_post.videoTrimStartMs()
        && post.videoTrimEndMs() == m_post.videoTrimEndMs();
}

void CommunityFeedCard::setPost(CommunityPostMetadata post)
{
    if (post == m_post)
        return;
    m_post = std::move(post);
    setAccessibleName(m_post.title());
    // The overlays are made again from the new record; the play and the pages stay as they are.
    for (CardOverlay* old : { std::exchange(m_top, nullptr), std::exchange(m_bottom, nullptr) }) {
        old->setParent(nullptr);
        old->deleteLater();
    }
    m_dots = nullptr;
    buildTop();
    buildBottom();
    if (m_dots)
        m_dots->setCurrentPage(m_currentPage, false);
    for (CardOverlay* overlay : { m_top, m_bottom }) {
        overlay->adopt();
        overlay->show();
    }
    setTopInset(m_topInset);
    m_shareButton->setText(CommunityParts::formatCount(m_post.shareCount()));
    m_viewsButton->setText(CommunityParts::formatCount(m_post.viewCount()));
    m_viewsButton->setAccessibleName(m_viewsButton->text());
    rebuildNow();
}

bool CommunityFeedCard::hasVideo() const
{
    return m_post.videoUrl() && !m_post.videoUrl()->isEmpty();
}

void CommunityFeedCard::syncPlayers()
{
    // The play runs only on the play page of the active card; the video only on its own page.
    m_player->setFlags(m_active && m_currentPage == 0, m_adjacent);
    if (m_video)
        m_video->setActive(m_active && m_currentPage == 1);
}

void CommunityFeedCard::setCurrentPage(int page)
{
    if (page == m_currentPage)
        return;
    m_currentPage = page;
    syncPlayers();
    if (m_dots) {
        m_dots->setCurrentPage(page);
        m_bottom->changed();
    }
    // Off the play page the action column slides out past the right edge and fades.
    if (m_column)
        m_columnAway.animateTo(page == 0 ? 0.0 : 1.0);
}

void CommunityFeedCard::followColumnAway()
{
    const double away = m_columnAway.value();
    m_column->setOpacity(1.0 - away);
    m_column->setAttribute(Qt::WA_TransparentForMouseEvents, away > 0.0);
    m_column->setVisible(away < 1.0);
    place();
}

double CommunityFeedCard::actionColumnOpacity() const
{
    return m_column ? m_column->opacity() : 0.0;
}

void CommunityFeedCard::dragTo(double progress)
{
    if (!m_pages)
        return;
    m_pageTicker.cancel();
    m_videoProgress = std::clamp(progress, 0.0, 1.0);
    // The page in the centre of the pager is the page shown.
    setCurrentPage(m_videoProgress >= 0.5 ? 1 : 0);
    place();
}

void CommunityFeedCard::goToPage(int page)
{
    if (!m_pages)
        return;
    page = std::clamp(page, 0, 1);
    m_pageTicker.cancel();
    const double from = m_videoProgress;
    const double to = page;
    if (from == to)
        return;
    QPointer<CommunityFeedCard> self(this);
    m_pageTicker = Scheduler::current().startTicker([self, from, to](Scheduler::Microseconds at) {
        if (!self)
            return;
        const double t = std::min(1.0, double(at.count()) / 300'000.0);
        // Ease in and out.
        const double eased = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
        self->m_videoProgress = from + (to - from) * eased;
        self->setCurrentPage(self->m_videoProgress >= 0.5 ? 1 : 0);
        self->place();
        if (t >= 1.0)
            self->m_pageTicker.cancel();
    });
}

void CommunityFeedCard::buildTop()
{
    m_top = new CardOverlay(this, fadeFrom(Qt::TopEdge, 150));
    m_top->setObjectName(QStringLiteral("cardTop"));
    auto* row = new QHBoxLayout(m_top);
    row->setContentsMargins(16, 12, 12, 20);
    row->setSpacing(8);
    // The author block takes the row's free width: the avatar, then the name on one line cut
    // with an ellipsis; the button around both is what a click reaches.
    const QString authorName = CommunityParts::authorLabel(m_post);
    auto* author = new QPushButton(m_top);
    author->setObjectName(QStringLiteral("cardAuthor"));
    author->setFlat(true);
    author->setAccessibleName(authorName);
    author->setToolTip(authorName);
    author->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    author->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* authorRow = new QHBoxLayout(author);
    authorRow->setContentsMargins(0, 0, 0, 0);
    authorRow->setSpacing(8);
    auto* avatar = CommunityParts::plainLabel(
        CommunityParts::authorInitial(m_post.authorHandle(), m_post.authorDisplayName()), Qt::white,
        14, 700, author);
    avatar->setObjectName(QStringLiteral("cardAvatar"));
    avatar->setFixedSize(32, 32);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setStyleSheet(
        QStringLiteral("color: white; background: rgba(255,255,255,64); border-radius: 16px;"));
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    authorRow->addWidget(avatar);
    auto* authorText = new OneLineLabel(authorName, author);
    authorText->setObjectName(QStringLiteral("cardAuthorName"));
    authorText->setStyleSheet(QStringLiteral(
        "color: white; font-weight: 600; font-size: 14px; background: transparent;"));
    authorText->setAttribute(Qt::WA_TransparentForMouseEvents);
    authorRow->addWidget(authorText);
    author->setMinimumHeight(std::max(32, authorText->sizeHint().height()));
    const std::optional<QString> handle = m_post.authorHandle();
    if (handle && !handle->isEmpty()) {
        author->setCursor(Qt::PointingHandCursor);
        QObject::connect(author, &QPushButton::clicked, this, [this, handle] {
            if (m_router)
                (void)m_router->push(QStringLiteral("/community/profile/")
                    + QString::fromLatin1(QUrl::toPercentEncoding(*handle)));
        });
    } else {
        author->setEnabled(false);
    }
    row->addWidget(author, 1);
    if (ActivityLookup::hasInstance()) {
        if (const auto activity = ActivityLookup::instance().tryGet(m_post.activityId()))
            row->addWidget(pill(new ActivityMark(m_post.activityId(), 12, nullptr),
                activity->displayName(), QColor(255, 255, 255, 50), m_top));
    }
    row->addWidget(m_post.contentType() == ContentType::exercise
            ? pill(nullptr, CommunityParts::text("community.exercise"), QColor(0xFFF57C00), m_top)
            : pill(nullptr, CommunityParts::text("community.strategy"), QColor(0xFF1E88E5), m_top));
    if (!m_withMenu)
        return;
    row->addWidget(new CommunityModerationMenu(container(), m_router,
        { .handle = m_post.authorHandle(),
            .authorId = m_post.authorId(),
            .postId = m_post.id(),
            .subject = m_post.title(),
            .iconColor = Qt::white,
            .onBlocked = {} },
        m_top));
}

void CommunityFeedCard::buildBottom()
{
    m_bottom = new CardOverlay(this, bottomGround());
    m_bottom->setObjectName(QStringLiteral("cardBottom"));
    auto* column = new QVBoxLayout(m_bottom);
    column->setContentsMargins(16, 28, 96, 18);
    column->setSpacing(6);
    if (hasVideo()) {
        QPointer<CommunityFeedCard> self(this);
        m_dots = new CommunityPageDots(
            [self](int page) {
                if (self)
                    self->goToPage(page);
            },
            m_bottom);
        m_dots->setOnFrame([this] { m_bottom->changed(); });
        column->addWidget(m_dots, 0, Qt::AlignHCenter);
    }
    if (m_post.isQuickReaction()) {
        const QString badge = m_post.eventTag() && !m_post.eventTag()->isEmpty()
            ? *m_post.eventTag()
            : CommunityParts::text("community.quickReaction");
        auto* label = pill(glyphMark(Icons::bolt), badge, QColor(0xFFFFA000), m_bottom);
        column->addWidget(label, 0, Qt::AlignLeft);
    }
    // Its own line breaks become spaces: two lines of the title, not its first two.
    LinesLabel* title = linesLabelLike(
        CommunityParts::plainLabel(oneLine(m_post.title()), Qt::white, 18, 700, m_bottom), 2);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setAccessibleName(m_post.title());
    column->addWidget(title);
    if (!m_post.tacticalContext().isEmpty()) {
        auto* context = CommunityParts::oneLineLabel(
            m_post.tacticalContext(), QColor(255, 255, 255, 210), 13, 400, m_bottom);
        context->setObjectName(QStringLiteral("cardContext"));
        column->addWidget(context);
    }
    if (!m_post.tags().isEmpty()) {
        // The first three tags, wrapping onto a next line when the card is narrow.
        auto* tags = new QWidget(m_bottom);
        tags->setObjectName(QStringLiteral("feedCardTags"));
        auto* wrap = new WrapLayout(tags, 8, 2);
        for (const QString& tag : m_post.tags().mid(0, 3))
            wrap->addWidget(CommunityParts::plainLabel(
                QStringLiteral("#") + tag, QColor(255, 255, 255, 200), 13, 500, tags));
        column->addWidget(tags);
    }
    m_fireChip = new FireChip(m_bottom);
    m_fireChip->setOnFrame([this] { m_bottom->changed(); });
    QObject::connect(m_fireChip, &QPushButton::clicked, this, [this] {
        // The chip shows no message, not even a refusal (the column's button does).
        container()
            .notifier(postReactionsProvider(m_post.id()))
            ->toggleReaction()
            .then([](const Task<ReactionToggleResult>& done) { (void)done.error(); });
    });
    column->addWidget(m_fireChip, 0, Qt::AlignLeft);
}

void CommunityFeedCard::buildColumn()
{
    m_column = new CardOverlay(this);
    m_column->setObjectName(QStringLiteral("cardColumn"));
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_columnAway.onChanged([this] { followColumnAway(); });
    m_fireButton = actionButton(Icons::flame, QStringLiteral("0"), m_column);
    QObject::connect(
        m_fireButton, &QToolButton::clicked, this, [this] { runDetached(toggleFire()); });
    m_shareButton
        = actionButton(Icons::share, CommunityParts::formatCount(m_post.shareCount()), m_column);
    m_shareButton->setToolTip(CommunityParts::text("general.share"));
    m_shareButton->setAccessibleName(CommunityParts::text("general.share"));
    QObject::connect(m_shareButton, &QToolButton::clicked, this, [this] { runDetached(share()); });
    m_saveButton
        = actionButton(Icons::bookmarkOutline, CommunityParts::text("community.save"), m_column);
    QObject::connect(m_saveButton, &QToolButton::clicked, this,
        [this] { runDetached(isSaved() ? removeFromPlaybook() : importToPlaybook()); });
    auto* open = actionButton(Icons::openInNew, CommunityParts::text("community.open"), m_column);
    QObject::connect(open, &QToolButton::clicked, this, [this] { runDetached(openInEditor()); });
    m_pathsButton = actionButton(Icons::route, CommunityParts::text("community.paths"), m_column);
    QObject::connect(m_pathsButton, &QToolButton::clicked, this, [this] { togglePaths(); });
    m_viewsButton
        = actionButton(Icons::eye, CommunityParts::formatCount(m_post.viewCount()), m_column);
    m_viewsButton->setCursor(Qt::ArrowCursor);
    m_viewsButton->setAccessibleName(m_viewsButton->text());
    for (QToolButton* button :
        { m_fireButton, m_shareButton, m_saveButton, open, m_pathsButton, m_viewsButton })
        column->addWidget(button, 0, Qt::AlignHCenter);
}

bool CommunityFeedCard::isSaved() const
{
    const auto saved = container().read(savedCommunityPostsProvider);
    return saved.hasValue() && saved.value()->contains(m_post.id());
}

void CommunityFeedCard::rebuild()
{
    const PostReactionsState reactions = container().read(postReactionsProvider(m_post.id()));
    const int64_t fire = reactions.counts.valueOr(QStringLiteral("fire"), 0);
    const bool reacted = reactions.userReaction == ReactionType::fire;
    m_fireButton->setText(CommunityParts::formatCount(fire));
    m_fireButton->setAccessibleName(m_fireButton->text());
    setHighlight(m_fireButton, Icons::flame,
        reacted ? std::optional<QColor>(QColor::fromRgba(fireColor)) : std::nullopt);
    // The chip falls back to the post's own counts while the holder has none; no fire and no
    // fire of the user's shows no chip.
    const int64_t chipCount = reactions.counts.isEmpty()
        ? m_post.reactionCounts().valueOr(QStringLiteral("fire"), 0)
        : fire;
    m_fireChip->setVisible(chipCount > 0 || reacted);
    m_fireChip->setCount(chipCount, reacted);
    const bool saved = isSaved();
    m_saveButton->setText(
        saved ? CommunityParts::text("community.saved") : CommunityParts::text("community.save"));
    m_saveButton->setIcon(
        CommunityParts::glyphIcon(saved ? Icons::bookmark : Icons::bookmarkOutline, Qt::white, 28));
    setHighlight(m_pathsButton, Icons::route,
        m_showPaths ? std::optional<QColor>(QColor::fromRgba(pathsColor)) : std::nullopt);
    // Texts and icons set above send their widgets no event; the chip may have come or gone.
    m_bottom->changed();
    m_column->changed();
    place();
}

void CommunityFeedCard::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    place();
}

void CommunityFeedCard::setTopInset(int inset)
{
    m_topInset = inset;
    if (auto* row = m_top ? m_top->layout() : nullptr) {
        row->setContentsMargins(16, 12 + inset, 12, 20);
        m_top->changed();
        place();
    }
}

void CommunityFeedCard::place()
{
    const int w = width();
    const int h = height();
    // The play slides out to the left as the pager moves to the video.
    m_player->setGeometry(int(std::lround(-w * m_videoProgress)), 0, w, h);
    const int topHeight = m_top->sizeHint().height();
    m_top->setGeometry(0, 0, w, topHeight);
    // As high as its lines at this width: the title takes one line or two.
    const int bottomHeight = std::min(h,
        m_bottom->hasHeightForWidth() ? m_bottom->heightForWidth(w)
                                      : m_bottom->sizeHint().height());
    m_bottom->setGeometry(0, h - bottomHeight, w, bottomHeight);
    if (m_pages) {
        // The band between the overlays, 8 clear of each.
        const int top = topHeight + 8;
        const int band = std::max(0, std::min(h, h - bottomHeight - 8 - top));
        m_pages->setGeometry(0, top, w, band);
        m_video->setGeometry(int(std::lround(w * (1 - m_videoProgress))), 0, w, band);
        m_pages->raise();
        m_top->raise();
        m_bottom->raise();
    }
    // 8 in from the right edge when shown, 56 beyond it when away.
    const QSize column = m_column->sizeHint();
    const int right = int(std::lround(8 + (-56 - 8) * m_columnAway.value()));
    m_column->setGeometry(w - right - column.width(), std::max(topHeight, h - 80 - column.height()),
        column.width(), column.height());
    m_column->raise();
}

QWidget* CommunityFeedCard::actionColumn() const
{
    return m_column;
}

void CommunityFeedCard::togglePaths()
{
    m_showPaths = !m_showPaths;
    m_player->setShowPaths(m_showPaths);
    rebuildNow();
}

Task<void> CommunityFeedCard::toggleFire()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    const ReactionToggleResult result
        = co_await container().notifier(postReactionsProvider(m_post.id()))->toggleReaction();
    if (result == ReactionToggleResult::refused && shown)
        snack.show(
            AppSnackKind::warning, CommunityParts::text("community.moderation.reactionRefused"));
}

Task<void> CommunityFeedCard::share()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    const CommunityPostMetadata post = m_post;
    const QString postId = post.id();
    state::ProviderContainer& held = container();
    std::optional<QString> clip = readyClipOf(held, postId);
    if (!clip) {
        if (!shown)
            co_return;
        QPointer<QWidget> overlay = new ShareLoadingOverlay(window());
        try {
            Task<std::optional<CommunityPost>> reading = fullPost(held, postId);
            const std::optional<CommunityPost> full = co_await reading;
            if (full) {
                const Strategy play = playOf(*full);
                Task<void> making = held.notifier(sharePreviewCacheProvider)
                                        ->generateIfNeeded(post, postId, play);
                co_await making;
                clip = readyClipOf(held, postId);
            }
        } catch (...) {
            // A clip that cannot be made falls back to the thumbnail, then to the text.
            clip.reset();
        }
        delete overlay.data();
    }
    std::optional<QString> image;
    if (!clip && post.thumbnailUrl() && !post.thumbnailUrl()->isEmpty()) {
        if (const BackendClient* client = backendClientOf(held)) {
            Task<std::optional<QString>> fetching
                = ShareThumbnail::download(*client, *post.thumbnailUrl(), postId, QDir::tempPath());
            image = co_await fetching;
        }
    }
    if (!shown)
        co_return;
    try {
        const auto port = held.read(communitySharePortProvider);
        co_await port->sharePost(post, clip, image);
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                CommunityParts::text("community.failedToShare",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
        co_return;
    }
    bumpPostShareCount(held, postId);
}

Task<void> CommunityFeedCard::importToPlaybook()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    try {
        const std::shared_ptr<StorageRepository> storage
            = co_await held.readFuture(roleAwareStorageRepositoryProvider);
        const std::optional<CommunityPost> full = co_await fullPost(held, m_post.id());
        if (!full) {
            if (shown)
                snack.show(AppSnackKind::info, CommunityParts::text("community.postNotAvailable"));
            co_return;
        }
        const Strategy play = playOf(*full);
        const DateTime now = DateTime::now();
        // The copy is the user's own new play: the author's owner id would hide it from the
        // user's playbook, the author's folder, deletion time and sync checksum are not theirs.
        Strategy::Changes changes { .id = IdUtils::generateStrategyId(),
            .name = full->title(),
            .createdAt = now,
            .modifiedAt = now,
            .metadata
            = JsonMap(withEntries(play.metadata(), { { "community_post_id", full->id() } })) };
        changes.deletedAt = CopyArg<DateTime>::clear();
        changes.groupId = CopyArg<QString>::clear();
        changes.ownerUserId = CopyArg<QString>::clear();
        changes.checksum = CopyArg<QString>::clear();
        const Strategy copy = play.copyWith(changes);
        co_await storage->strategies().createStrategy(copy);
        held.invalidate(strategiesMetadataCacheProvider);
        if (shown)
            snack.show(AppSnackKind::info, CommunityParts::text("community.savedToPlaybook"));
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                CommunityParts::text("community.failedToSave",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
    }
}

Task<void> CommunityFeedCard::removeFromPlaybook()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    state::ProviderContainer& held = container();
    try {
        const auto entries = co_await held.readFuture(strategiesMetadataCacheProvider);
        std::optional<QString> found;
        for (const auto& entry : entries) {
            const Json& metadata = entry.metadata().json();
            const auto it = metadata.find("community_post_id");
            if (!entry.deletedAt() && it != metadata.end() && it->is_string()
                && QString::fromStdString(it->get<std::string>()) == m_post.id()) {
                found = entry.id();
                break;
            }
        }
        if (!found)
            co_return;
        const std::shared_ptr<StorageRepository> storage
            = co_await held.readFuture(roleAwareStorageRepositoryProvider);
        co_await storage->strategies().deleteStrategy(*found);
        held.invalidate(strategiesMetadataCacheProvider);
        if (shown)
            snack.show(AppSnackKind::info, CommunityParts::text("community.removedFromPlaybook"));
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                CommunityParts::text("community.failedToRemove",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
    }
}

Task<void> CommunityFeedCard::openInEditor()
{
    const auto shown = stillShown();
    AppSnack snack = AppSnack::of(this);
    try {
        const std::optional<CommunityPost> full = co_await fullPost(container(), m_post.id());
        if (!full) {
            if (shown)
                snack.show(AppSnackKind::info, CommunityParts::text("community.postNotAvailable"));
            co_return;
        }
        const Strategy play = playOf(*full);
        const Strategy copy = play.copyWith({ .name = m_post.title(),
            .metadata = JsonMap(withEntries(play.metadata(),
                { { "community_post_id", m_post.id() },
                    { "community_post_title", m_post.title() } })) });
        if (shown && m_router)
            (void)m_router->push(QStringLiteral("/strategy-editor"), std::any(copy));
    } catch (...) {
        if (shown)
            snack.show(AppSnackKind::info,
                CommunityParts::text("community.failedToOpen",
                    { { QStringLiteral("error"),
                        CommunityParts::errorText(std::current_exception()) } }));
    }
}

} // namespace velmora
