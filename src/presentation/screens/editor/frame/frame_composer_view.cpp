/*
 * Shows frame mode's scrim and action row over the canvas and passes the user's presses to the
 * FrameComposer. The scrim is a child of this view, while the row is a sibling, so it has to be
 * placed, raised and deleted by hand. Timeline notifications lead to refresh, which derives every
 * button's state from the composer and the timeline. The fit button goes through an event filter
 * that tells a short press from a hold.
 */
#include "presentation/screens/editor/frame/frame_composer_view.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/field_editor/framing_overlays.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace velmora {

namespace {

// Alpha 0x99 is 153 of 255, or 60 percent black.
const QColor kDarkTranslucent(0, 0, 0, 0x99);

// A control of the action row: a dark translucent round icon button, a dark translucent text
// pill, or the filled confirm pill with a check (a spinner while busy).
class FrameButton : public QAbstractButton {
public:
    // The kind decides size, colours and content: icon paints the glyph alone, text the label
    // alone, and confirm a check or ring before the label.
    enum class Kind { icon, text, confirm };

    FrameButton(Kind kind, char32_t glyph, const QString& label, QWidget* parent)
        : QAbstractButton(parent)
        , m_kind(kind)
        , m_glyph(glyph)
    {
        // The text must be set before sizeHint() is called below, since the fixed width is
        // measured from it.
        setText(label);
        // An icon button does not paint its label, so the tooltip is where it can be read.
        if (kind == Kind::icon)
            setToolTip(label);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }
    void setGlyph(char32_t glyph)
    {
        m_glyph = glyph;
        update();
    }
    void setBusy(bool busy)
    {
        m_busy = busy;
        if (m_kind == Kind::confirm) {
            // The ring is made at the first busy state and then only shown or hidden, so repeated
            // commits reuse it.
            if (busy && !m_ring) {
                // Where the check stands: 20 px in, centred on the row.
                m_ring = new BusyRing(18, 2, this);
                m_ring->setColor(currentTheme().scheme.onPrimary);
                m_ring->setGeometry(20, (height() - 18) / 2, 18, 18);
            }
            if (m_ring)
                m_ring->setVisible(busy);
        }
        update();
    }
    char32_t glyph() const { return m_glyph; }
    QSize sizeHint() const override
    {
        if (m_kind == Kind::icon)
            return { 42, 42 }; // 18 px glyph, 12 px padding
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        const int textWidth = QFontMetrics(f).horizontalAdvance(text());
        // 20 px padding on each side, plus 26 for the 18 px check and its 8 px gap: a 60 px label
        // gives 100, or 126 for confirm. The font must match the one in paintEvent.
        return { textWidth + 40 + (m_kind == Kind::confirm ? 26 : 0), 42 };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = m_kind == Kind::confirm ? theme.scheme.primary : kDarkTranslucent;
        QColor ink = m_kind == Kind::confirm ? theme.scheme.onPrimary : QColor(Qt::white);
        // A busy confirm button is disabled too but keeps its full colours, so the ring stays
        // clear. Others fade to half: the dark fill goes from 60 to 30 percent.
        if (!isEnabled() && !m_busy) {
            fill.setAlphaF(fill.alphaF() * 0.5);
            ink.setAlphaF(0.5);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        if (m_kind == Kind::icon) {
            paintIcon(p, r, m_glyph, ink, 18);
            return;
        }
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(ink);
        QRectF textRect = r.adjusted(20, 0, -20, 0);
        if (m_kind == Kind::confirm) {
            const QRectF mark(textRect.left(), r.center().y() - 9, 18, 18);
            // While busy the turning ring stands in the check's place.
            if (!m_busy)
                paintIcon(p, mark, ShellIcons::check, ink, 18);
            textRect.setLeft(mark.right() + 8);
        }
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
    }

private:
    Kind m_kind;
    char32_t m_glyph;
    bool m_busy = false;
    BusyRing* m_ring = nullptr;
};

} // namespace

FrameComposerView::FrameComposerView(
    state::ProviderContainer& container, FrameComposer& composer, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_composer(&composer)
{
    setObjectName(QStringLiteral("frame_composer"));
    // The scrim lets the pointer through to the canvas; the row is a sibling that takes it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // Reads the composition directly, so the view may be created only while frame mode is on.
    m_scrim = new FrameComposerOverlay(*composer.composition(), composer.composeInsets(), this);
    m_row = new QWidget(parent);
    m_row->setObjectName(QStringLiteral("frame_action_row"));

    m_play = new FrameButton(
        FrameButton::Kind::icon, ShellIcons::playArrow, editorText("timeline.play"), m_row);
    m_play->setObjectName(QStringLiteral("frame_play"));
    m_rotate = new FrameButton(FrameButton::Kind::icon, ShellIcons::rotateRight,
        editorText("fieldEditor.rotateField"), m_row);
    m_rotate->setObjectName(QStringLiteral("frame_rotate"));
    m_fit = new FrameButton(
        FrameButton::Kind::icon, ShellIcons::fitScreen, editorText("fieldEditor.fitPlay"), m_row);
    m_fit->setObjectName(QStringLiteral("frame_fit"));
    m_cancel = new FrameButton(FrameButton::Kind::text, 0, editorText("general.cancel"), m_row);
    m_cancel->setObjectName(QStringLiteral("frame_cancel"));
    m_confirm = new FrameButton(
        FrameButton::Kind::confirm, ShellIcons::check, editorText("general.continueAction"), m_row);
    m_confirm->setObjectName(QStringLiteral("frame_confirm"));

    // The buttons' handlers hold this plain pointer, so the composer must outlive the row.
    FrameComposer* c = m_composer;
    QObject::connect(
        m_play, &QAbstractButton::clicked, m_play, [c] { c->togglePreviewPlayback(); });
    QObject::connect(
        m_rotate, &QAbstractButton::clicked, m_rotate, [c] { c->rotateAboutWindow(); });
    QObject::connect(m_cancel, &QAbstractButton::clicked, m_cancel, [c] { c->cancelFrameMode(); });
    // The handler reads and drops the task's error; continueFrameMode reports a failed save to the
    // user itself.
    QObject::connect(m_confirm, &QAbstractButton::clicked, m_confirm,
        [c] { c->continueFrameMode().then([](const Task<void>& done) { (void)done.error(); }); });
    // Fit: a press fits the play, a hold the whole field.
    m_fit->installEventFilter(this);
    // Shown once its buttons exist: children made after a show stay hidden.
    m_row->show();

    // Subscribed only after the buttons exist, because refresh uses all of them. The frame count
    // is watched as well, since it decides whether play is enabled.
    m_playing = container.listen(
        timelineControllerProvider, [this](const auto&, const auto&) { refresh(); });
    m_frames = container.listen(
        totalTimelineFramesProvider, [this](const auto&, const auto&) { refresh(); });
    refresh();
}

FrameComposerView::~FrameComposerView()
{
    // The pending hold captures this and must not fire after destruction.
    m_fitHold.cancel();
    // The row belongs to the parent widget, so it would otherwise stay on screen after this view
    // is gone.
    delete m_row;
}

QAbstractButton* FrameComposerView::button(const QString& id) const
{
    // Looks up by object name, such as frame_play; an unknown name gives null.
    return m_row->findChild<QAbstractButton*>(id);
}

bool FrameComposerView::eventFilter(QObject* watched, QEvent* event)
{
    // A disabled fit button starts no hold. A hold already running when a commit begins is
    // harmless, because fitField checks for the commit itself.
    if (watched != m_fit || !m_fit->isEnabled())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_fitHeld = false;
        FrameComposer* c = m_composer;
        // When the time is up with the button still down, the whole field is fitted at once,
        // without waiting for the release. The flag tells the release that the press has been
        // used.
        m_fitHold = Scheduler::current().singleShot(longPress, [this, c] {
            m_fitHeld = true;
            c->fitField();
        });
        // The press goes on to the button, so it can still show itself as pressed.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_fitHold.cancel();
        // A short press fits the play only if released inside the button; sliding off before
        // letting go cancels it.
        if (!m_fitHeld && m_fit->rect().contains(static_cast<QMouseEvent*>(event)->pos()))
            m_composer->fitPlay().then([](const Task<void>& done) { (void)done.error(); });
        m_fitHeld = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrameComposerView::refresh()
{
    const bool busy = m_composer->committingFrame();
    // If the providers cannot be read, these defaults stand: the play icon is shown and the button
    // is disabled, as with no frames.
    bool playing = false;
    int frames = 0;
    try {
        playing = m_container->read(timelineControllerProvider).playbackState()
            == TimelinePlaybackState::playing;
        frames = m_container->read(totalTimelineFramesProvider);
    } catch (...) {
    }
    auto* play = static_cast<FrameButton*>(m_play);
    play->setGlyph(playing ? ShellIcons::pause : ShellIcons::playArrow);
    play->setToolTip(editorText(playing ? "timeline.pause" : "timeline.play"));
    // A single frame has nothing to play, so at least two are needed.
    m_play->setEnabled(!busy && frames > 1);
    for (QAbstractButton* b : { m_rotate, m_fit, m_cancel, m_confirm })
        b->setEnabled(!busy);
    // Follows the disabling above; the busy flag is what keeps this button from being painted
    // faded.
    static_cast<FrameButton*>(m_confirm)->setBusy(busy);
    // Siblings made later (a canvas of a new load) stack above: keep the row on top.
    m_row->raise();
    update();
}

void FrameComposerView::resizeEvent(QResizeEvent*)
{
    m_scrim->setGeometry(rect());
    layoutRow();
}

void FrameComposerView::moveEvent(QMoveEvent*)
{
    // The row does not move along with its sibling, so a move of this view must place it again.
    layoutRow();
}

void FrameComposerView::layoutRow()
{
    struct Slot {
        QAbstractButton* button;
        int gapAfter;
    };
    const Slot slots[]
        = { { m_play, 12 }, { m_rotate, 12 }, { m_fit, 16 }, { m_cancel, 16 }, { m_confirm, 0 } };
    // The row is as wide as its buttons and gaps. The three icons take 126 and the gaps 56, so
    // pills of 90 and 126 px make 398.
    int width = 0;
    for (const Slot& s : slots)
        width += s.button->width() + s.gapAfter;
    const int height = 42;
    int x = 0;
    for (const Slot& s : slots) {
        s.button->move(x, (height - s.button->height()) / 2);
        x += s.button->width() + s.gapAfter;
    }
    // Given in the parent's coordinates, hence pos(). In a view 1000 px wide at x = 0, a row of
    // 398 starts at 301. The locals width and height hide the widget's methods, so those need
    // this->.
    m_row->setGeometry(pos().x() + (this->width() - width) / 2,
        pos().y() + this->height() - rowBottomGap - height, width, height);
    m_row->raise();
}

} // namespace velmora
