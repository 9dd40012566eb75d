/*
 * Shows the play's reference video as one child widget, the face, that is built whole from the
 * reference and replaced rather than edited. rebuild() reads the reference and compares it with
 * the one shown; when they differ, clearFace() drops the old face and build() lays out the next.
 * Pointers to parts of the face are null while that part is absent, and the getters read the
 * panel's state from them. The player's height comes from layoutPlayer(), which derives it from
 * the panel's width after a build and after a resize.
 */
#include "presentation/widgets/video/video_readonly_panel_widget.h"

#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/video/youtube_embed_widget.h"

#include "domain/neighbours/video_transport.h"
#include "domain/video/youtube_playback.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

QLabel* readonlyLabel(const QString& text, int pixelSize, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // QLabel guesses the format by default; as plain text, a string that looks like markup shows
    // letter by letter.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

IconLabel* readonlyGlyph(char32_t codePoint, int size, const QColor& colour, QWidget* parent)
{
    auto* icon = new IconLabel(codePoint, size, parent);
    icon->setColor(colour);
    return icon;
}

// The player's box: black, its corners rounded by 8 px.
class RoundedPlayerBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The box has no layout, so it hands its own size to its children here. The mask clips them
    // too, which painting rounded corners would not do.
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(corners.toFillPolygon().toPolygon()));
        // Direct children only: widgets deeper down are placed by their own parents.
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
    }
};

EmbeddedVideoSource readonlySourceOf(const VideoReference& reference)
{
    return { reference.videoId(), reference.startSeconds(), reference.endSeconds(), false };
}

} // namespace

VideoReadonlyPanelWidget::VideoReadonlyPanelWidget(
    state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("video_readonly_panel"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(12, 12, 12, 12);
    m_column->setSpacing(0);
    watch(videoReferenceProvider);
    // The first face is built here by hand. Within a constructor the call reaches this class's own
    // rebuild(), not one of a subclass.
    rebuild();
}

QString VideoReadonlyPanelWidget::trimText(const VideoReference& reference)
{
    // A missing start counts as 0, but a missing end has no number to stand for it. So 5000 ms
    // with no end reads "Trimmed: 0:05.0 – …".
    const QString end
        = reference.trimEndMs() ? formatVideoTime(*reference.trimEndMs()) : QStringLiteral("…");
    return QStringLiteral("Trimmed: ") + formatVideoTime(reference.trimStartMs().value_or(0))
        + QStringLiteral(" – ") + end;
}

QString VideoReadonlyPanelWidget::trimLine() const
{
    // The label exists only for a trimmed video, so a null pointer means there is no line.
    return m_trim ? m_trim->text() : QString();
}

QStringList VideoReadonlyPanelWidget::anchorLines() const
{
    return m_anchorLines;
}

void VideoReadonlyPanelWidget::rebuild()
{
    std::optional<VideoReference> reference = container().read(videoReferenceProvider);
    // The player stays while the reference does: a rebuild for nothing would reload the video.
    if (m_face && reference == m_shown)
        return;
    // With no video before or after, m_face is null and the test above lets the call through;
    // clearing an empty panel changes nothing.
    clearFace();
    m_shown = std::move(reference);
    if (m_shown)
        build(*m_shown);
}

void VideoReadonlyPanelWidget::clearFace()
{
    if (m_face) {
        m_column->removeWidget(m_face);
        m_face->hide();
        // Deletion waits for the event loop, since a rebuild may start inside an event of one of
        // the face's own children. Until then the face is still a child of the panel, hence the
        // hide() first.
        m_face->deleteLater();
    }
    // These parts go with the face, so their pointers are reset together with it; one left behind
    // would dangle.
    m_face = nullptr;
    m_playerBox = nullptr;
    m_player = nullptr;
    m_trim = nullptr;
    m_anchors = nullptr;
    m_paceNote = nullptr;
    m_anchorLines.clear();
}

// Expects an empty panel: clearFace() must have run, or the old face would stay in the column
// beside the new one.
void VideoReadonlyPanelWidget::build(const VideoReference& reference)
{
    const AppTheme& theme = currentTheme();
    const QColor accent = editorAccent(theme);
    const QColor text = theme.scheme.onSurface;
    m_face = new QWidget(this);
    auto* column = new QVBoxLayout(m_face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_playerBox = new RoundedPlayerBox(m_face);
    // The player is a child of the box and in no layout; the box's resizeEvent() gives it its
    // size.
    m_player = new YoutubeEmbedWidget(container(), readonlySourceOf(reference), true, m_playerBox);
    m_player->setObjectName(QStringLiteral("video_readonly_player"));
    column->addWidget(m_playerBox);
    column->addSpacing(10);

    // One trimmed end is enough for the line.
    if (reference.trimStartMs() || reference.trimEndMs()) {
        m_trim = readonlyLabel(trimText(reference), 11, accent, m_face);
        m_trim->setObjectName(QStringLiteral("video_readonly_trim"));
        m_trim->setContentsMargins(4, 0, 4, 0);
        column->addWidget(m_trim);
    }

    // Without linked frames even the header is left out, and anchorLines() stays empty.
    if (!reference.timestamps().empty()) {
        column->addSpacing(10);
        m_anchors = new QWidget(m_face);
        m_anchors->setObjectName(QStringLiteral("video_readonly_anchors"));
        auto* rows = new QVBoxLayout(m_anchors);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        header->addWidget(readonlyGlyph(ShellIcons::link, 14, withAlpha(text, 0.6), m_anchors));
        QLabel* title = readonlyLabel(editorText("fieldEditor.videoReference.linkedFrames"), 11,
            withAlpha(text, 0.6), m_anchors);
        QFont titleFont = title->font();
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        header->addWidget(title, 1);
        rows->addLayout(header);
        rows->addSpacing(4);
        for (const VideoTimestamp& anchor : reference.timestamps()) {
            auto* row = new QHBoxLayout;
            row->setSpacing(6);
            row->addWidget(readonlyGlyph(ShellIcons::playArrow, 12, accent, m_anchors));
            const QString time = formatVideoTime(anchor.videoPositionMs());
            QLabel* timeLabel = readonlyLabel(time, 11, accent, m_anchors);
            QFont timeFont = timeLabel->font();
            timeFont.setWeight(QFont::DemiBold);
            timeLabel->setFont(timeFont);
            row->addWidget(timeLabel);
            row->addWidget(
                readonlyGlyph(ShellIcons::arrowForward, 10, withAlpha(text, 0.4), m_anchors));
            const QString frame = QStringLiteral("F") + QString::number(anchor.frameIndex());
            row->addWidget(readonlyLabel(frame, 11, text, m_anchors));
            // The same parts as the row, kept as text for anchorLines(): 75300 ms, frame 4 and
            // "Kick-off" give "1:15.3 F4 Kick-off". The frame index is printed as stored, with
            // nothing added.
            QString line = time + u' ' + frame;
            if (anchor.label() && !anchor.label()->isEmpty()) {
                // In italics, one line cut with "…" where the row ends.
                auto* label = new LinesLabel(1, *anchor.label(), m_anchors);
                label->setObjectName(QStringLiteral("anchor_label"));
                QFont italic = label->font();
                italic.setPixelSize(10);
                italic.setItalic(true);
                label->setFont(italic);
                QPalette palette = label->palette();
                palette.setColor(QPalette::WindowText, withAlpha(text, 0.5));
                label->setPalette(palette);
                // Lets the row shrink the label below its text's width, so a long label is cut
                // instead of widening the panel.
                label->setMinimumWidth(0);
                row->addWidget(label, 1);
                line += u' ' + *anchor.label();
            } else {
                // Takes the room a label would have filled, so the time and frame stay at the
                // left.
                row->addStretch(1);
            }
            rows->addLayout(row);
            m_anchorLines.append(line);
        }
        column->addWidget(m_anchors);
    }

    if (reference.syncPace()) {
        column->addSpacing(8);
        m_paceNote = new QWidget(m_face);
        m_paceNote->setObjectName(QStringLiteral("video_readonly_pace"));
        auto* row = new QHBoxLayout(m_paceNote);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(readonlyGlyph(ShellIcons::speed, 14, accent, m_paceNote));
        row->addWidget(readonlyLabel(editorText("fieldEditor.videoReference.paceReadOnly"), 11,
                           accent, m_paceNote),
            1);
        column->addWidget(m_paceNote);
    }
    // Takes up spare height, which keeps the parts together at the top.
    column->addStretch(1);
    m_column->addWidget(m_face);
    // A new box has no height set yet, and a rebuild at an unchanged panel size brings no resize
    // event to set it.
    layoutPlayer();
}

void VideoReadonlyPanelWidget::layoutPlayer()
{
    if (!m_playerBox)
        return;
    // 24 is the column's left and right margins of 12 px. A panel 344 px wide leaves 320, and 320
    // * 9 / 16 gives a height of 180; multiplying first keeps the integer division from losing the
    // ratio. Under 24 px the width counts as 0.
    const int w = std::max(0, width() - 24);
    m_playerBox->setFixedHeight(w * 9 / 16);
}

void VideoReadonlyPanelWidget::resizeEvent(QResizeEvent*)
{
    layoutPlayer();
}

} // namespace velmora
