#include "presentation/widgets/video/video_filmstrip_widget.h"

#include "presentation/painting/blur_cache.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "domain/document/live_document.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/neighbours/video_transport.h"
#include "domain/video/youtube_playback.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

QColor accentColour()
{
    return editorAccent(currentTheme());
}

// The track: its background, the used span and the two grips. Drags of a grip go to the strip.
class TrimTrack : public QWidget {
public:
    TrimTrack(VideoFilmstripWidget& strip, QWidget* parent)
        : QWidget(parent)
        , m_strip(strip)
    {
        setObjectName(QStringLiteral("video_trim_track"));
        setFixedHeight(VideoFilmstripWidget::trackHeight);
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        const QColor accent = accentColour();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(EditorChrome::surfaceContainerHigh(theme.scheme));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        const double from = m_strip.handleX(VideoFilmstripWidget::Side::start);
        const double to = m_strip.handleX(VideoFilmstripWidget::Side::end);
        const double spanWidth = std::clamp(to - from, 2.0, std::max<double>(width(), 2.0));
        const QRectF span(from, 0, spanWidth, height());
        painter.fillRect(span, withAlpha(accent, 0.3));
        painter.fillRect(QRectF(span.left(), 0, 2, height()), accent);
        painter.fillRect(QRectF(span.right() - 2, 0, 2, height()), accent);
        for (const auto side :
            { VideoFilmstripWidget::Side::start, VideoFilmstripWidget::Side::end }) {
            const double x = m_strip.handleX(side);
            const QRectF grip(x - 8, (height() - 36) / 2.0, 16, 36);
            // Its shadow: black at 20 %, 1 px down, blurred 2.
            QPainterPath shadow;
            shadow.addRoundedRect(grip.translated(0, 1), 4, 4);
            BlurCache::instance().fill(painter, shadow, QColor(0, 0, 0, 51), 1.0);
            painter.setBrush(accent);
            painter.drawRoundedRect(grip, 4, 4);
            paintIcon(painter, QRectF(x - 6, height() / 2.0 - 6, 12, 12),
                side == VideoFilmstripWidget::Side::start ? ShellIcons::chevronLeft
                                                          : ShellIcons::chevronRight,
                theme.scheme.onPrimary, 12);
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        // The nearer grip within its 44 px hit area.
        const double x = event->position().x();
        const double start = std::fabs(x - m_strip.handleX(VideoFilmstripWidget::Side::start));
        const double end = std::fabs(x - m_strip.handleX(VideoFilmstripWidget::Side::end));
        const double reach = VideoFilmstripWidget::handleInset;
        m_side.reset();
        if (std::min(start, end) <= reach)
            m_side
                = end < start ? VideoFilmstripWidget::Side::end : VideoFilmstripWidget::Side::start;
        event->setAccepted(m_side.has_value());
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_side && (event->buttons() & Qt::LeftButton))
            m_strip.dragHandle(*m_side, event->position().x());
    }
    // Only a move drags: a click on a handle leaves the trim as it is.
    void mouseReleaseEvent(QMouseEvent*) override { m_side.reset(); }

private:
    VideoFilmstripWidget& m_strip;
    std::optional<VideoFilmstripWidget::Side> m_side;
};

QPushButton* timeLabel(const QString& name, QWidget* parent)
{
    auto* label = new QPushButton(parent);
    label->setObjectName(name);
    label->setFlat(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none;"
                       " padding: 0; min-height: 0; min-width: 0;"
                       " border-bottom: 1px dotted %1; color: %2;"
                       " font-size: 10px; }")
            .arg(withAlpha(accentColour(), 0.5).name(QColor::HexArgb), accentColour().name()));
    return label;
}

VideoReferenceNotifier filmstripReference(state::ProviderContainer& container)
{
    return VideoReferenceNotifier(container.notifier(currentStrategyProvider));
}

} // namespace

VideoFilmstripWidget::VideoFilmstripWidget(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("video_trim_strip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(sideMargin, 0, sideMargin, 0);
    column->setSpacing(0);
    auto* title = new QLabel(editorText("fieldEditor.videoReference.trim"), this);
    QFont font = currentTheme().texts.labelSmall.font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, withAlpha(currentTheme().scheme.onSurface, 0.6));
    title->setPalette(palette);
    column->addWidget(title);
    column->addSpacing(4);
    m_track = new TrimTrack(*this, this);
    column->addWidget(m_track);
    column->addSpacing(2);
    auto* times = new QHBoxLayout;
    times->setContentsMargins(0, 0, 0, 0);
    m_startLabel = timeLabel(QStringLiteral("video_trim_start"), this);
    m_endLabel = timeLabel(QStringLiteral("video_trim_end"), this);
    times->addWidget(m_startLabel);
    times->addStretch(1);
    times->addWidget(m_endLabel);
    column->addLayout(times);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("video_trim_field"));
    m_field->setFixedSize(52, 20);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { font-size: 10px; color: %1;"
                                          " border: 1px solid %1; border-radius: 3px; }"
                                          " QLineEdit:focus { border-width: 1.5px; }")
                               .arg(accentColour().name()));
    m_field->hide();
    m_field->installEventFilter(this);
    connect(m_startLabel, &QPushButton::clicked, this, [this] { startEditing(Side::start); });
    connect(m_endLabel, &QPushButton::clicked, this, [this] { startEditing(Side::end); });
    connect(m_field, &QLineEdit::returnPressed, this, [this] { submitEdit(m_field->text()); });
    watch(videoReferenceProvider);
    watch(youtubePlaybackProvider);
    rebuild();
}

int64_t VideoFilmstripWidget::durationMs() const
{
    const std::optional<int64_t> reported = container().read(youtubePlaybackProvider).durationMs;
    return reported && *reported > 0 ? *reported : fallbackDurationMs;
}

std::optional<VideoFilmstripWidget::Span> VideoFilmstripWidget::span() const
{
    const std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    if (!reference)
        return std::nullopt;
    return Span { reference->trimStartMs().value_or(0),
        reference->trimEndMs().value_or(durationMs()) };
}

double VideoFilmstripWidget::handleX(Side side) const
{
    const std::optional<Span> used = span();
    const double usable = std::max(0, m_track->width() - 2 * handleInset);
    const double d = static_cast<double>(durationMs());
    const double t
        = !used ? 0.0 : static_cast<double>(side == Side::start ? used->start : used->end);
    return t / d * usable + handleInset;
}

void VideoFilmstripWidget::dragHandle(Side side, double x)
{
    const int usable = std::max(0, m_track->width() - 2 * handleInset);
    const double p = std::clamp(x, double(handleInset), double(handleInset + usable));
    const int64_t t = usable == 0
        ? 0
        : static_cast<int64_t>(std::round((p - handleInset) / usable * durationMs()));
    applyTime(side, t);
}

void VideoFilmstripWidget::applyTime(Side side, int64_t ms)
{
    const std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    if (!reference)
        return;
    const int64_t d = durationMs();
    // The span stays open: a bound may not reach the other.
    if (side == Side::start) {
        if (ms < reference->trimEndMs().value_or(d))
            filmstripReference(container()).setTrim(ms, {});
    } else if (ms > reference->trimStartMs().value_or(0)) {
        filmstripReference(container()).setTrim({}, ms);
    }
}

QString VideoFilmstripWidget::timeText(Side side) const
{
    const std::optional<Span> used = span();
    return used ? formatVideoTime(side == Side::start ? used->start : used->end) : QString();
}

void VideoFilmstripWidget::startEditing(Side side)
{
    m_editing = side;
    QPushButton* label = side == Side::start ? m_startLabel : m_endLabel;
    m_field->setText(timeText(side));
    m_field->selectAll();
    // Over the label it edits; the other label shows its time again.
    m_startLabel->setVisible(side != Side::start);
    m_endLabel->setVisible(side != Side::end);
    const QRect at = label->geometry();
    m_field->move(side == Side::start ? at.left() : at.right() - m_field->width() + 1,
        at.center().y() - m_field->height() / 2);
    m_field->show();
    m_field->raise();
    const StillShown shown = stillShown();
    Scheduler::current().addPostFrameCallback([this, shown] {
        if (shown && m_editing)
            m_field->setFocus(Qt::OtherFocusReason);
    });
}

void VideoFilmstripWidget::submitEdit(const QString& text)
{
    const std::optional<Side> side = m_editing;
    m_editing.reset();
    m_field->hide();
    m_startLabel->show();
    m_endLabel->show();
    if (!side)
        return;
    const std::optional<int64_t> typed = parseVideoTime(text);
    if (typed)
        applyTime(*side, std::clamp<int64_t>(*typed, 0, durationMs()));
    refreshLabels();
}

bool VideoFilmstripWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A tap elsewhere ends the edit with the text as it stands.
    if (watched == m_field && event->type() == QEvent::FocusOut && m_editing)
        submitEdit(m_field->text());
    return HolderWidget::eventFilter(watched, event);
}

void VideoFilmstripWidget::refreshLabels()
{
    m_startLabel->setText(timeText(Side::start));
    m_endLabel->setText(timeText(Side::end));
}

void VideoFilmstripWidget::rebuild()
{
    const bool shown = container().read(videoReferenceProvider).has_value();
    setVisible(shown);
    refreshLabels();
    m_track->update();
}

} // namespace velmora
