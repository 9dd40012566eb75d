/*
 * Shows how a shared play will look on the receiver's screen: a device mock painted at any size,
 * either from a still or from a hidden running player. The panel embeds a small still and reports
 * clicks. The sheet shows the large mock with a device selector and starts the player only after
 * settle(). One sheet serves two entry points: showViewerPreviewSheet runs a callback after it
 * closes, while checkFrameBeforeSending turns its exit into a decision for the sender. Device
 * geometry is worked out in the mocked screen's own units and scaled once, in paintEvent. Whether
 * the introduction has been seen is stored per user.
 */
#include "presentation/widgets/sharing/viewer_preview.h"

#include "data/models/strategy.h"
#include "data/providers/auth_provider.h"
#include "data/providers/storage_providers.h"
#include "data/repositories/box/box_metadata_repository.h"
#include "data/repositories/storage/storage_repository.h"
#include "presentation/painting/strategy_playback_painter.h"
#include "presentation/painting/study_board_layout.h"
#include "presentation/painting/study_framing.h"
#include "presentation/routing/navigation_helpers.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_lines.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include "data/services/sharing/strategy_codec.h"

#include "core/async/scheduler.h"
#include "core/state/provider_container.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The link surface's scrim is the player's darker one; the study surface's is lighter.
int64_t scrimColorOf(PreviewDestination destination)
{
    // The leading byte is the alpha over black: 0x99 is 153 of 255, or 60 %, and 0x59 is 89, about
    // 35 %.
    return destination == PreviewDestination::link ? 0x99000000 : 0x59000000;
}

constexpr char32_t cropIcon = 0xE3BE;
constexpr char32_t autoFix = 0xE663;

} // namespace

QString ViewerPreviewIntroSeen::keyFor(const std::optional<QString>& userId)
{
    // A missing and an empty user id both share the guest entry. For the id "u42" the key is
    // "viewer_preview_intro_seen_u42".
    return QStringLiteral("viewer_preview_intro_seen_")
        + (userId && !userId->isEmpty() ? *userId : QStringLiteral("guest"));
}

Task<bool> ViewerPreviewIntroSeen::build()
{
    // Watched rather than read, so a change of user rebuilds this state and looks up the flag
    // under the new user's key.
    const QString key = keyFor(ref().watch(currentUserIdProvider));
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(storageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        // Storage that cannot be used counts as seen, and so does an exception below: without a
        // place to remember the answer, the introduction would come back on every send.
        if (!storage || !storage->isInitialized())
            co_return true;
        Task<std::optional<bool>> reading = storage->metadata().getValue<bool>(key);
        const std::optional<bool> seen = co_await reading;
        // Nothing stored yet means this user has not had the introduction.
        co_return seen.value_or(false);
    } catch (...) {
        co_return true;
    }
}

Task<void> ViewerPreviewIntroSeen::markSeen()
{
    // Does nothing while the flag is still loading or failed to load, and nothing when it is
    // already true, so a repeated call does not write again.
    if (!state().hasValue() || *state().value())
        co_return;
    // Set ahead of the write, so a second send started meanwhile already finds the flag true. A
    // failed write does not take it back.
    setState(state::AsyncValue<bool>::data(true));
    const auto alive = keepAlive();
    // Taken before the first wait: if the user changes while the storage opens, the flag is still
    // stored for the one who saw the sheet.
    const QString key = keyFor(ref().read(currentUserIdProvider));
    try {
        Task<std::shared_ptr<StorageRepository>> opening
            = ref().readFuture(storageRepositoryProvider);
        const std::shared_ptr<StorageRepository> storage = co_await opening;
        if (storage && storage->isInitialized()) {
            Task<void> writing = storage->metadata().setValue(key, true);
            co_await writing;
        }
    } catch (...) {
        // Seen for this run all the same.
    }
}

const state::AsyncNotifierProvider<ViewerPreviewIntroSeen> viewerPreviewIntroSeenProvider {
    state::Lifetime::kept
};

bool frameGateNeeded(FrameFit fit, bool introduce, bool seen)
{
    // A frame that clips asks on each send, whatever has been seen. Any other frame asks only to
    // introduce the preview: with introduce true and seen true the answer is false, and the send
    // goes ahead without a sheet.
    return fit == FrameFit::clips || (introduce && !seen);
}

// Lists the buttons in the order they are shown, with the one main button last. With clipping and
// both options the row is send anyway, automatic, adjust (main). With clipping and only a reset it
// is automatic, send anyway (main). Without clipping it is adjust if allowed, then the caller's
// send label (main).
std::vector<GateButton> gateButtons(
    bool clipping, const QString& sendLabel, bool canAdjust, bool canReset)
{
    const QString adjust = SharingParts::text("sharing.viewerPreviewAdjustFraming");
    const QString automatic = SharingParts::text("sharing.viewerPreviewAutomaticFraming");
    const QString anyway = SharingParts::text("sharing.viewerPreviewSendAnyway");
    // Automatic framing only undoes a frame that cuts something off.
    const bool reset = canReset && clipping;
    std::vector<GateButton> buttons;
    // Adjusting is promoted to the main action here, so sending a frame that cuts something off
    // takes the less prominent button.
    if (clipping && canAdjust) {
        buttons.push_back({ PreviewExit::send, anyway, false });
        if (reset)
            buttons.push_back({ PreviewExit::reset, automatic, false });
        buttons.push_back({ PreviewExit::adjust, adjust, true });
        return buttons;
    }
    if (reset)
        buttons.push_back({ PreviewExit::reset, automatic, false });
    if (canAdjust)
        buttons.push_back({ PreviewExit::adjust, adjust, false });
    buttons.push_back({ PreviewExit::send, clipping ? anyway : sendLabel, true });
    return buttons;
}

QSizeF previewDeviceSize(PreviewDevice device)
{
    // Sizes are in the device's logical pixels. The phone is exactly half as wide as it is high,
    // which stillPhone relies on. Desktop shares the return after the switch, which also catches a
    // value outside the enum.
    switch (device) {
    case PreviewDevice::phone:
        return { 390, 780 };
    case PreviewDevice::tablet:
        return { 768, 1024 };
    case PreviewDevice::desktop:
        break;
    }
    return { 1280, 720 };
}

QString previewDeviceLabel(PreviewDevice device)
{
    switch (device) {
    case PreviewDevice::phone:
        return SharingParts::text("sharing.viewerPreviewDevicePhone");
    case PreviewDevice::tablet:
        return SharingParts::text("sharing.viewerPreviewDeviceTablet");
    case PreviewDevice::desktop:
        break;
    }
    return SharingParts::text("sharing.viewerPreviewDeviceDesktop");
}

// ---- the still

PreviewStill::PreviewStill(const Strategy& strategy)
    : m_strategy(std::make_shared<const Strategy>(strategy))
{
    // Only the branch named "main" is decoded, and it is decoded here once, so painting the still
    // again and again does not repeat the work.
    std::vector<TimelineFrame> frames;
    for (const FrameData& keyframe :
        StrategyCodec::decodeFramesForBranch(strategy, QStringLiteral("main")))
        frames.push_back(keyframe.toTimelineFrame());
    // Kept behind a shared pointer to const, so each paint hands the same frames to the painter.
    // It has to be filled before the bounds below, which read through it.
    m_keyframes = std::make_shared<const std::vector<TimelineFrame>>(std::move(frames));
    m_contentBounds = StudyFraming::contentBounds(
        *m_keyframes, strategy.objects(), FrameFits::canvasOf(strategy.fieldConfiguration()));
}

void PreviewStill::paint(
    QPainter& canvas, const QRectF& target, PlayerFraming framing, QMarginsF insets) const
{
    StrategyPlaybackPainter::Config config;
    config.strategy = *m_strategy;
    config.activityId = m_strategy->activityId();
    config.keyframes = m_keyframes;
    config.framing = framing;
    config.safeInsets = insets;
    config.study = StudyFramingContext { m_contentBounds, insets, false };
    // The painter draws from the origin into a given size, so the canvas is moved to the target's
    // corner and clipped to its size. The matching restore gives the caller back its transform,
    // clip and render hints.
    canvas.save();
    canvas.translate(target.topLeft());
    canvas.setClipRect(QRectF(QPointF(0, 0), target.size()));
    canvas.setRenderHint(QPainter::Antialiasing);
    StrategyPlaybackPainter(std::move(config)).paint(canvas, target.size());
    canvas.restore();
}

// ---- the device mock

namespace {

constexpr int64_t stageColor = StrategyPlaybackPainter::backgroundColor;
// The link page's bar under the play, and the study card's.
constexpr double linkTitleHeight = 56;
constexpr double linkButtonsHeight = 64;

QRectF screenRectOf(QSizeF box, PreviewDevice device)
{
    // The bezel is 6 logical units on each side, scaled like the rest. A phone box of 195 by 390
    // has a scale of 0.5, so the bezel is 3 and the screen is 189 by 384 at (3, 3).
    const double s = box.width() / previewDeviceSize(device).width();
    const double bezel = 6 * s;
    return QRectF(bezel, bezel, box.width() - 2 * bezel, box.height() - 2 * bezel);
}

void placeholder(QPainter& canvas, const QRectF& rect, const QColor& color, double radius)
{
    // The pen and brush stay changed on the canvas afterwards, so whatever is drawn next has to
    // set its own, as paintName does with its pen.
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(color);
    canvas.drawRoundedRect(rect, radius, radius);
}

// The play's name in two whole lines at most, the second cut with "…".
void paintName(QPainter& canvas, const QRectF& rect, const QString& name, const QColor& color,
    Qt::Alignment align)
{
    // The size is in the mocked device's units, so the name shrinks with the mock. The lines are
    // broken for the same font and width that they are drawn with; measuring with another font
    // would put the cut in the wrong place.
    QFont font = canvas.font();
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    canvas.setFont(font);
    canvas.setPen(color);
    canvas.drawText(rect, int(align), elidedLines(name, font, int(rect.width()), 2));
}

void paintScrim(QPainter& canvas, const QRectF& area, double height, const QColor& scrim)
{
    // The band hangs from the area's bottom edge. It fades in over its first 45 % and then stays
    // even: with a height of 48 it reaches full strength 21.6 down and keeps it for the remaining
    // 26.4.
    QLinearGradient band(QPointF(0, area.bottom() - height), QPointF(0, area.bottom()));
    band.setColorAt(0, Qt::transparent);
    band.setColorAt(0.45, scrim);
    band.setColorAt(1, scrim);
    canvas.fillRect(QRectF(area.left(), area.bottom() - height, area.width(), height), band);
}

} // namespace

// A caller that already has a still for this strategy passes it in and saves decoding the frames
// again. Without one it is built from m_strategy rather than from the parameter, which has been
// moved from by then, so m_strategy must be declared before m_still.
ViewerPreview::ViewerPreview(Strategy strategy, PreviewDestination destination,
    PreviewDevice device, bool animate, QWidget* parent, std::shared_ptr<const PreviewStill> still)
    : QWidget(parent)
    , m_strategy(std::move(strategy))
    , m_still(still ? std::move(still) : std::make_shared<const PreviewStill>(m_strategy))
    , m_destination(destination)
    , m_device(device)
{
    setObjectName(QStringLiteral("viewer_preview"));
    // The mock seldom fills the widget, and the margins around it are not painted here, so the
    // parent has to show through them.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAnimate(animate);
}

ViewerPreview::~ViewerPreview()
{
    // Stops the ticker, which would otherwise go on ticking for a preview that no longer exists.
    m_frames.cancel();
}

void ViewerPreview::setDevice(PreviewDevice device)
{
    if (m_device == device)
        return;
    // A running player is resized and given a new configuration, not rebuilt. The device must be
    // stored first, because placePlayer reads it.
    m_device = device;
    placePlayer();
    update();
}

void ViewerPreview::setAnimate(bool animate)
{
    if (m_animate == animate)
        return;
    m_animate = animate;
    // The old ticker and player go first in both directions, so turning the animation off ends
    // here with the still, and turning it on starts from a clean slate.
    m_frames.cancel();
    m_player.reset();
    if (animate) {
        StrategyPlayerConfig config;
        config.showOverlay = false;
        config.framing = m_destination == PreviewDestination::link ? PlayerFraming::authorViewport
                                                                   : PlayerFraming::study;
        config.scrimHeight = m_destination == PreviewDestination::link ? 48 : 72;
        config.scrimColor = scrimColorOf(m_destination);
        // Laid out at the receiving screen's full size, never shown itself: the mock paints it
        // scaled, its transport bar with the rest.
        auto player = std::make_unique<StrategyPlayer>(m_strategy, m_strategy.activityId(), config);
        player->setObjectName(QStringLiteral("viewer_preview_player"));
        player->setAttribute(Qt::WA_DontShowOnScreen);
        player->setActive(true);
        // The player gets no parent widget; this member owns it. The configuration above lacks the
        // insets, which placePlayer adds for the current device.
        m_player = std::move(player);
        placePlayer();
        const QPointer<ViewerPreview> self(this);
        // The hidden player cannot refresh this widget by itself, so the mock is repainted on each
        // tick to pick up the player's latest frame. The guarded pointer covers a tick that
        // arrives after the preview is gone.
        m_frames = Scheduler::current().startTicker([self](Scheduler::Microseconds) {
            if (self)
                self->update();
        });
    }
    update();
}

QSizeF ViewerPreview::boxWithin(PreviewDevice device, QSizeF area)
{
    // Finds the largest box with the device's proportions that fits. In an area of 400 by 400 a
    // phone is limited by the height and gets 200 by 400, while a desktop is limited by the width
    // and gets 400 by 225. An area without width or height gives an empty size, on which
    // paintEvent draws nothing.
    const QSizeF logical = previewDeviceSize(device);
    const double aspect = logical.width() / logical.height();
    if (area.width() <= 0 || area.height() <= 0)
        return {};
    if (area.width() / area.height() > aspect)
        return { area.height() * aspect, area.height() };
    return { area.width(), area.width() / aspect };
}

QRectF ViewerPreview::playAreaOf(PreviewDestination destination, QSizeF screen)
{
    // The link page keeps 56 for the title above the play and 64 for the buttons below it, so a
    // phone of 390 by 780 leaves 390 by 660 starting at y 56. The clamp stops a very low screen
    // from giving a negative height. For a study the board is centred on the screen.
    if (destination == PreviewDestination::link)
        return QRectF(0, linkTitleHeight, screen.width(),
            std::max(0.0, screen.height() - linkTitleHeight - linkButtonsHeight));
    const QSizeF board = StudyBoardLayout::boardSize(screen);
    return QRectF((screen.width() - board.width()) / 2, (screen.height() - board.height()) / 2,
        board.width(), board.height());
}

QMarginsF ViewerPreview::playInsetsOf(PreviewDestination destination, QSizeF screen)
{
    if (destination == PreviewDestination::link)
        return QMarginsF(0, 0, 0, 48);
    const QSizeF board = StudyBoardLayout::boardSize(screen);
    return StudyBoardLayout::safeInsets(board.height() < 500, false, false, {});
}

void ViewerPreview::placePlayer()
{
    if (!m_player)
        return;
    const QSizeF logical = previewDeviceSize(m_device);
    const QRectF area = playAreaOf(m_destination, logical);
    // Sized in the mocked device's units, not in this widget's pixels: the player lays itself out
    // as on the real screen, and only the painting scales it down.
    m_player->resize(area.size().toSize());
    StrategyPlayerConfig config;
    config.showOverlay = false;
    config.insets = playInsetsOf(m_destination, logical);
    config.framing = m_destination == PreviewDestination::link ? PlayerFraming::authorViewport
                                                               : PlayerFraming::study;
    config.scrimHeight = m_destination == PreviewDestination::link ? 48 : 72;
    config.scrimColor = scrimColorOf(m_destination);
    // A whole configuration is sent each time because the insets depend on the device. Framing and
    // scrim repeat what setAnimate chose, so a change to either belongs in both places.
    m_player->setConfig(config);
}

void ViewerPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePlayer();
}

void ViewerPreview::paintPlayer(QPainter& canvas, const QRectF& area) const
{
    canvas.save();
    canvas.translate(area.topLeft());
    // Only DrawChildren is passed, which leaves out the window background that a plain render
    // would paint under the player. The offset is zero because the canvas has already been moved
    // to the area.
    m_player->render(&canvas, QPoint(), QRegion(), QWidget::DrawChildren);
    canvas.restore();
}

void ViewerPreview::paintEvent(QPaintEvent*)
{
    const QSizeF box = boxWithin(m_device, QSizeF(size()));
    if (box.isEmpty())
        return;
    QPainter canvas(this);
    canvas.setRenderHint(QPainter::Antialiasing);
    // Centres the box. Up to the scaling further down, coordinates are this widget's pixels with
    // the box's corner as origin, which is why the radii are multiplied by s.
    canvas.translate((width() - box.width()) / 2, (height() - box.height()) / 2);
    const QSizeF logical = previewDeviceSize(m_device);
    const double s = box.width() / logical.width();
    const QColor stage = QColor::fromRgba(QRgb(stageColor));
    placeholder(canvas, QRectF(QPointF(0, 0), box), stage, 28 * s);
    const QRectF screen = screenRectOf(box, m_device);
    QPainterPath corners;
    // The body's corner radius of 28 less the bezel of 6 gives 22, so the inner and outer curves
    // run parallel.
    corners.addRoundedRect(screen, 22 * s, 22 * s);
    // Set before the canvas is moved to the screen's corner and scaled, because the path is given
    // in the box's coordinates.
    canvas.setClipPath(corners);
    canvas.translate(screen.topLeft());
    // From here on one unit is one logical pixel of the device. The factors differ slightly
    // because the bezel takes the same amount off both directions: for a phone box of 195 by 390
    // they are 189/390, about 0.485, and 384/780, about 0.492.
    canvas.scale(screen.width() / logical.width(), screen.height() / logical.height());
    const ColorScheme& scheme = currentTheme().scheme;
    const QRectF area = playAreaOf(m_destination, logical);
    const QMarginsF insets = playInsetsOf(m_destination, logical);
    const QColor scrim(0, 0, 0, 153);
    if (m_destination == PreviewDestination::link) {
        canvas.fillRect(QRectF(QPointF(0, 0), logical), scheme.surface);
        // The strip is 44 high, from 8 to 52 within the title's 56, with 16 left free on either
        // side.
        paintName(canvas, QRectF(16, 8, logical.width() - 32, linkTitleHeight - 12),
            m_strategy.name(), scheme.onSurface, Qt::AlignCenter);
        if (!m_player) {
            m_still->paint(canvas, area, PlayerFraming::authorViewport, insets);
            paintScrim(canvas, area, 48, scrim);
        } else {
            paintPlayer(canvas, area);
        }
        // The buttons are 36 high in a row of 64, so 14 above them centres them. Each is 124 wide
        // with a gap of 16 between: on a phone they run from 63 to 187 and from 203 to 327.
        const double y = area.bottom() + 14;
        const QColor button = scheme.surfaceContainerHighest;
        placeholder(canvas, QRectF(logical.width() / 2 - 132, y, 124, 36), button, 18);
        placeholder(canvas, QRectF(logical.width() / 2 + 8, y, 124, 36), button, 18);
        return;
    }
    canvas.fillRect(QRectF(QPointF(0, 0), logical), stage);
    if (!m_player) {
        m_still->paint(canvas, area, PlayerFraming::study, insets);
        paintScrim(canvas, area, 72, scrim);
    } else {
        paintPlayer(canvas, area);
    }
    // The study card's header over a dark gradient, and its action rail.
    QLinearGradient header(area.topLeft(), QPointF(area.left(), area.top() + 124));
    // The darkening is strongest at the top edge and gone 124 further down, which covers the badge
    // and both lines of the name below it.
    header.setColorAt(0, QColor(0, 0, 0, 170));
    header.setColorAt(1, Qt::transparent);
    canvas.fillRect(QRectF(area.left(), area.top(), area.width(), 124), header);
    placeholder(
        canvas, QRectF(area.left() + 16, area.top() + 16, 88, 24), QColor(255, 255, 255, 60), 12);
    paintName(canvas, QRectF(area.left() + 16, area.top() + 48, area.width() - 104, 60),
        m_strategy.name(), Qt::white, Qt::AlignLeft | Qt::AlignTop);
    // Four circles are stacked upwards, 60 apart and 16 from the right edge. The lowest ends 76
    // above the board's bottom, just clear of the scrim's 72.
    for (int i = 0; i < 4; ++i)
        placeholder(canvas, QRectF(area.right() - 60, area.bottom() - 120 - i * 60, 44, 44),
            QColor(255, 255, 255, 60), 22);
}

// ---- the panel

namespace {

QString captionOf(FrameFit fit)
{
    switch (fit) {
    case FrameFit::automatic:
        return SharingParts::text("sharing.viewerPreviewCaptionAutomatic");
    case FrameFit::holds:
        return SharingParts::text("sharing.viewerPreviewCaptionAuthored");
    case FrameFit::clips:
        break;
    }
    return SharingParts::text("sharing.viewerPreviewClips");
}

ViewerPreview* stillPhone(const Strategy& strategy, PreviewDestination destination, int height,
    std::shared_ptr<const PreviewStill> made, QWidget* parent)
{
    auto* still = new ViewerPreview(
        strategy, destination, PreviewDevice::phone, false, parent, std::move(made));
    // Half the height is exactly the phone's proportion, so the mock fills the widget without
    // margins: 96 high gives 48 wide.
    still->setFixedSize(height / 2, height);
    // Clicks on the still pass through to the widget underneath, so the panel can treat its whole
    // row as one target.
    still->setAttribute(Qt::WA_TransparentForMouseEvents);
    return still;
}

} // namespace

QWidget* frameFitActions(
    std::function<void()> onAdjust, std::function<void()> onReset, QWidget* parent)
{
    // With neither callback there is no row at all, and callers have to test for null before
    // adding it to a layout.
    if (!onAdjust && !onReset)
        return nullptr;
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so the buttons sit at the end of the line, with the reset before
    // the adjustment when both are there.
    row->addStretch(1);
    if (onReset) {
        QPushButton* reset = SharingParts::textButton(
            SharingParts::text("sharing.viewerPreviewAutomaticFraming"), autoFix, box);
        QObject::connect(reset, &QPushButton::clicked, box, [onReset] { onReset(); });
        row->addWidget(reset);
    }
    if (onAdjust) {
        QPushButton* adjust = SharingParts::textButton(
            SharingParts::text("sharing.viewerPreviewAdjustFraming"), cropIcon, box);
        QObject::connect(adjust, &QPushButton::clicked, box, [onAdjust] { onAdjust(); });
        row->addWidget(adjust);
    }
    return box;
}

// Takes one of two forms for good when it is built: a card when no trailing widget is given,
// otherwise an inline link beside that widget. The fit is worked out from the strategy only if the
// caller has not supplied it. It decides the colours, the caption and whether the framing actions
// appear, so a changed frame needs a new panel.
ViewerPreviewPanel::ViewerPreviewPanel(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_fit(m_inputs.fit ? *m_inputs.fit : FrameFits::ofStrategy(m_inputs.strategy))
{
    setObjectName(QStringLiteral("viewer_preview_panel"));
    const ColorScheme& scheme = currentTheme().scheme;
    const bool clipping = m_fit == FrameFit::clips;
    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    setCursor(Qt::PointingHandCursor);
    if (!m_inputs.trailing) {
        // The card form.
        setAttribute(Qt::WA_StyledBackground);
        // Outlined in red while it clips, else as the theme's cards are (high contrast only).
        const QString border = clipping
            ? QStringLiteral(" border: 1px solid %1;").arg(scheme.error.name())
            : cardBorderRule();
        // The border rule is inserted after "border: none" because the later declaration wins; an
        // empty rule leaves the card without an outline. Selecting by object name keeps the ground
        // and outline off the widgets inside.
        setStyleSheet(QStringLiteral("#viewer_preview_panel { background: %1; border-radius: 12px;"
                                     " border: none;%2 }")
                          .arg(clipping ? SharingParts::tinted(scheme.error, 0.1)
                                        : scheme.surfaceContainerHigh.name(),
                              border));
        raiseContrastCard(this);
        column->setContentsMargins(12, 12, 12, 12);
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(
            stillPhone(m_inputs.strategy, m_inputs.destination, 96, m_inputs.still, this));
        auto* words = new QVBoxLayout;
        words->addStretch(1);
        words->addWidget(SharingParts::label(
            SharingParts::text("sharing.viewerPreviewLabel"), scheme.onSurface, 14, 600, this));
        words->addWidget(SharingParts::label(captionOf(m_fit),
            clipping ? scheme.error : scheme.onSurfaceVariant, 12, clipping ? 600 : 400, this));
        words->addStretch(1);
        row->addLayout(words, 1);
        auto* chevron = new IconLabel(ShellIcons::chevronRight, 20, this);
        chevron->setColor(scheme.onSurfaceVariant);
        row->addWidget(chevron, 0, Qt::AlignVCenter);
        column->addLayout(row);
        // The framing actions are offered only while something is cut off, even if the caller
        // passed callbacks for them.
        if (clipping)
            if (QWidget* actions = frameFitActions(m_inputs.onAdjust, m_inputs.onReset, this))
                column->addWidget(actions);
        return;
    }
    // The inline form: the link at the start, the caller's button at the end of the line, or
    // under the link where both do not fit.
    column->setContentsMargins(0, 0, 0, 0);
    auto* line = new QWidget(this);
    auto* wrap = new WrapLayout(line, 8, 6);
    wrap->setSpaceBetween(true);
    wrap->setCentredOnLines(true);
    auto* link = new QWidget(line);
    // Covers the still, the label and the chevron inside as well, so a click on any of them ends
    // up in the panel's mouseReleaseEvent.
    link->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(link);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(stillPhone(m_inputs.strategy, m_inputs.destination, 36, m_inputs.still, link));
    row->addWidget(SharingParts::label(SharingParts::text("sharing.viewerPreviewLabel"),
        currentTheme().accentText(), 13, 600, link));
    auto* chevron = new IconLabel(ShellIcons::chevronRight, 16, link);
    chevron->setColor(currentTheme().accentText());
    row->addWidget(chevron);
    wrap->addWidget(link);
    // Kept for the hit test on release. The card form leaves it unset, and that is how the handler
    // tells the two forms apart.
    m_link = link;
    // The line becomes the button's parent and owner. The button stays outside the link, so it
    // keeps receiving its own clicks.
    m_inputs.trailing->setParent(line);
    wrap->addWidget(m_inputs.trailing);
    column->addWidget(line);
    if (clipping) {
        auto* warning = new QWidget(this);
        warning->setObjectName(QStringLiteral("viewer_preview_clip_box"));
        warning->setAttribute(Qt::WA_StyledBackground);
        warning->setStyleSheet(
            QStringLiteral("#viewer_preview_clip_box { background: %1; border: 1px solid %2;"
                           " border-radius: 8px; }")
                .arg(SharingParts::tinted(scheme.error, 0.1), scheme.error.name()));
        auto* inside = new QVBoxLayout(warning);
        inside->addWidget(SharingParts::label(
            SharingParts::text("sharing.viewerPreviewClips"), scheme.error, 12, 600, warning));
        if (QWidget* actions = frameFitActions(m_inputs.onAdjust, m_inputs.onReset, warning))
            inside->addWidget(actions);
        column->addWidget(warning);
    }
}

void ViewerPreviewPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A press that is dragged off the panel before release does nothing, as with an ordinary
    // button.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QPoint at = event->position().toPoint();
    // Only the link, or the card's row with the still, opens the sheet, not the framing actions
    // beneath.
    if (m_link && !QRect(m_link->mapTo(this, QPoint()), m_link->size()).contains(at))
        return;
    // In the card the still is 96 high below a margin of 12, so a row no taller than the still
    // ends at 108. Releases further down than 120 are left to the actions. Without clipping there
    // are no actions, and the whole card opens the sheet.
    if (!m_link && m_fit == FrameFit::clips && at.y() > 120)
        return;
    if (m_inputs.onOpen)
        m_inputs.onOpen();
}

// ---- the sheet

namespace {

// The sheet's scrolling content: it asks for the content's whole height, so the sheet is as tall
// as it needs where the window has the room, and scrolls only where it has not.
class BodyScroll final : public QScrollArea {
public:
    explicit BodyScroll(QWidget* parent)
        : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("viewer_preview_scroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }
    QSize sizeHint() const override
    {
        const QWidget* body = widget();
        if (!body)
            return QScrollArea::sizeHint();
        // The viewport may still be very narrow before the first layout, and wrapped labels would
        // then ask for a huge height. Assuming at least 320 keeps the estimate reasonable.
        const int width = std::max(320, viewport()->width());
        const int height
            = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
        return { width, height };
    }
    // Lets the sheet squeeze the content down to a height of 120 when the window is low; the rest
    // is then reached by scrolling.
    QSize minimumSizeHint() const override { return { 0, 120 }; }
};

// The sheet's column: it lays the wrapping actions out by their height at its width, but tells
// the sheet around it no height for a width, so that the sheet keeps it to the room there is
// and the content scrolls inside it instead of the whole column.
class SheetColumn final : public QVBoxLayout {
public:
    explicit SheetColumn(QWidget* parent)
        : QVBoxLayout(parent)
    {
    }
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

// A send label turns the sheet into a gate before sending: the warning or the introduction stands
// on top, and the actions always include a way to send. Without a label it is a plain preview,
// with the warning under the explanation and at most the framing actions. The sheet does not close
// itself; a button only reports its exit through onExit.
ViewerPreviewSheet::ViewerPreviewSheet(Strategy strategy, PreviewDestination destination,
    bool canAdjust, bool canReset, std::optional<QString> sendLabel,
    std::function<void(PreviewExit)> onExit, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("viewer_preview_sheet"));
    const ColorScheme& scheme = currentTheme().scheme;
    const FrameFit fit = FrameFits::ofStrategy(strategy);
    const bool clipping = fit == FrameFit::clips;
    const bool gate = sendLabel.has_value();
    auto* outer = new SheetColumn(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The content scrolls; the actions stay under it, in view.
    auto* scroll = new BodyScroll(this);
    auto* body = new QWidget(scroll);
    // The sheet's own surface shows through the scrolled content.
    body->setObjectName(QStringLiteral("viewer_preview_body"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                         " #viewer_preview_body { background: transparent; }"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 4, 24, 12);
    column->setSpacing(12);
    scroll->setWidget(body);
    // Only the scrolling part stretches, so spare or missing height is taken up there and the
    // actions added later keep their own.
    outer->addWidget(scroll, 1);
    column->addWidget(SharingParts::label(
        SharingParts::text("sharing.viewerPreviewLabel"), scheme.onSurface, 18, 700, body));
    if (gate) {
        if (clipping)
            column->addWidget(SharingParts::label(
                SharingParts::text("sharing.viewerPreviewClips"), scheme.error, 14, 600, body));
        else
            column->addWidget(SharingParts::label(
                SharingParts::text("sharing.viewerPreviewIntro"), scheme.onSurface, 14, 400, body));
    }
    // The device selector: exactly one segment on.
    auto* segments = new QWidget(body);
    segments->setObjectName(QStringLiteral("viewer_preview_devices"));
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const char32_t deviceIcons[] = { 0xE32C, 0xE32F, 0xE30C };
    const PreviewDevice devices[]
        = { PreviewDevice::phone, PreviewDevice::tablet, PreviewDevice::desktop };
    // The lambda is copied into each button's connection. The list of buttons sits behind a shared
    // pointer so that all the copies see the same three. It is called with a button while the row
    // is being built, and with none when only the selection changes.
    const auto paintSegments = [buttons = std::make_shared<std::vector<QPushButton*>>(), scheme,
                                   deviceIcons](std::optional<QPushButton*> add, int selected) {
        if (add)
            buttons->push_back(*add);
        for (int i = 0; i < int(buttons->size()); ++i) {
            const bool on = i == selected;
            QPushButton* button = (*buttons)[size_t(i)];
            // A click on a checkable button toggles it, so clicking the active segment would
            // switch it off. Setting the state from the index puts it back and keeps one segment
            // on.
            button->setChecked(on);
            button->setIcon(SharingParts::glyphIcon(deviceIcons[i], scheme.onSurface));
            button->setStyleSheet(
                QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                               " padding: 6px 12px; font-weight: 600; }")
                    .arg(on ? SharingParts::tinted(scheme.primary, 0.16)
                            : QStringLiteral("transparent"),
                        scheme.onSurface.name(), scheme.outline.name()));
        }
    };
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(previewDeviceLabel(devices[i]), segments);
        button->setCheckable(true);
        button->setMinimumHeight(36);
        row->addWidget(button, 1);
        // Index 0 is the phone, the device the preview below starts with; the two must agree.
        paintSegments(button, 0);
    }
    column->addWidget(segments);
    m_preview = new ViewerPreview(strategy, destination, PreviewDevice::phone, false, body);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double screenHeight = screen ? screen->availableGeometry().height() : 800;
    // Half the screen's height, kept between 220 and 520: 800 gives 400, while 1080 would give 540
    // and is held at 520. openSheet replaces this with a height based on the window.
    m_preview->setFixedHeight(int(std::clamp(0.5 * screenHeight, 220.0, 520.0)));
    column->addWidget(m_preview);
    // The buttons come back in the order they were created, which is also the order of the
    // devices, so the same index serves both. Another push button inside this row would shift that
    // pairing.
    const QList<QPushButton*> made = segments->findChildren<QPushButton*>();
    for (int i = 0; i < int(made.size()); ++i) {
        QObject::connect(
            made[i], &QPushButton::clicked, this, [this, i, paintSegments, device = devices[i]] {
                m_preview->setDevice(device);
                paintSegments(std::nullopt, i);
            });
    }
    const bool automatic = fit == FrameFit::automatic;
    const bool link = destination == PreviewDestination::link;
    const char* explain = link ? (automatic ? "sharing.viewerPreviewExplainAutomaticLink"
                                            : "sharing.viewerPreviewExplainLink")
                               : (automatic ? "sharing.viewerPreviewExplainAutomaticStudy"
                                            : "sharing.viewerPreviewExplainStudy");
    column->addWidget(
        SharingParts::label(SharingParts::text(explain), scheme.onSurfaceVariant, 13, 400, body));
    if (!gate && clipping)
        column->addWidget(SharingParts::label(
            SharingParts::text("sharing.viewerPreviewClips"), scheme.error, 14, 600, body));
    // Makes a click handler for a given exit. Each handler holds its own copy of onExit, and an
    // empty one makes the click do nothing.
    const auto closeWith = [onExit](PreviewExit exit) {
        return [onExit, exit] {
            if (onExit)
                onExit(exit);
        };
    };
    if (gate) {
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("viewer_preview_gate_actions"));
        auto* margins = new QVBoxLayout(box);
        margins->setContentsMargins(24, 8, 24, 4);
        auto* lines = new QWidget(box);
        margins->addWidget(lines);
        auto* actions = new WrapLayout(lines, 8, 8);
        actions->setAlignEnd(true);
        // Only the main button is filled; the others are flat. Sending gets code point 0 and so
        // shows no icon.
        for (const GateButton& button : gateButtons(clipping, *sendLabel, canAdjust, canReset)) {
            const char32_t icon = button.exit == PreviewExit::adjust ? cropIcon
                : button.exit == PreviewExit::reset                  ? autoFix
                                                                     : 0;
            QPushButton* shown = button.main ? SharingParts::filledButton(button.label, icon, lines)
                                             : SharingParts::textButton(button.label, icon, lines);
            QObject::connect(shown, &QPushButton::clicked, this, closeWith(button.exit));
            actions->addWidget(shown);
        }
        outer->addWidget(box);
        return;
    }
    // A function left empty tells frameFitActions to leave that button out. Resetting needs both
    // permission and a frame that clips, the same rule the gate's buttons follow.
    std::function<void()> adjust;
    std::function<void()> reset;
    if (canAdjust)
        adjust = closeWith(PreviewExit::adjust);
    if (canReset && clipping)
        reset = closeWith(PreviewExit::reset);
    if (QWidget* actions = frameFitActions(adjust, reset, this)) {
        // The row's layout has no margins of its own, so they are set on the widget to line the
        // actions up with the content above.
        actions->setContentsMargins(24, 8, 24, 4);
        outer->addWidget(actions);
    }
}

void ViewerPreviewSheet::settle()
{
    // Called once the sheet has stopped moving; a second call changes nothing, since the preview
    // ignores a state it already has.
    m_preview->setAnimate(true);
}

namespace {

// The sheet over whatever asks; inside the share dialog when that asks, so that it stands above
// it. Completes with how it closed, none when dismissed.
Task<std::optional<PreviewExit>> openSheet(QWidget* context, Strategy strategy,
    PreviewDestination destination, bool canAdjust, bool canReset, std::optional<QString> sendLabel)
{
    // The exit callback is needed to construct the sheet but has to refer to it, so both share
    // this holder, which is filled right after construction. It empties itself when the sheet is
    // destroyed, and a late click then does nothing.
    const auto shownSheet = std::make_shared<QPointer<ViewerPreviewSheet>>();
    auto* sheet = new ViewerPreviewSheet(std::move(strategy), destination, canAdjust, canReset,
        std::move(sendLabel), [shownSheet](PreviewExit exit) {
            if (*shownSheet)
                popModalOf(shownSheet->data(), exit);
        });
    *shownSheet = sheet;
    // The preview's height follows the window the sheet opens over (its "screen" here).
    if (const QWidget* over = context->window(); over && over->height() > 0)
        sheet->preview()->setFixedHeight(int(std::clamp(0.5 * over->height(), 220.0, 520.0)));
    Task<std::any> asking = showAppSheet(context, sheet);
    // The preview runs once the sheet's entrance has settled; until then, and for good when it
    // closes first, a still.
    routeSettled(sheet).then([shownSheet](const Task<bool>& settled) {
        // A failed or cut short entrance, or a sheet already destroyed or hidden, leaves the still
        // in place. The error is tested first, so the result of a failed task is not read.
        if (!settled.error() && settled.result() && *shownSheet && (*shownSheet)->isVisible())
            (*shownSheet)->settle();
    });
    const std::any chosen = co_await asking;
    // The pointer form of the cast gives null instead of throwing when the result is empty or of
    // another type, so a dismissed sheet ends up as no choice.
    if (const auto* exit = std::any_cast<PreviewExit>(&chosen))
        co_return *exit;
    co_return std::nullopt;
}

} // namespace

void showOnceUp(QWidget* dialog, std::function<void()> show)
{
    // The dialog may be closed before the next frame is done. The guarded pointer and the
    // visibility test then drop the call; it is not tried again later.
    const QPointer<QWidget> shown(dialog);
    Scheduler::current().addPostFrameCallback([shown, show = std::move(show)] {
        if (shown && shown->isVisible())
            show();
    });
}

Task<void> showViewerPreviewSheet(QWidget* context, PreviewDestination destination,
    std::function<void()> onAdjust, std::function<void()> onReset, Strategy strategy)
{
    if (!context)
        co_return;
    // No send label is passed, so this is the plain preview. Whether each callback is set decides
    // whether its action may appear.
    Task<std::optional<PreviewExit>> showing = openSheet(
        context, std::move(strategy), destination, bool(onAdjust), bool(onReset), std::nullopt);
    const std::optional<PreviewExit> exit = co_await showing;
    // The callbacks run after the sheet has closed, so what they open does not stack on top of it.
    // A dismissed sheet matches neither case and nothing runs.
    if (exit == PreviewExit::adjust && onAdjust)
        onAdjust();
    else if (exit == PreviewExit::reset && onReset)
        onReset();
}

// Decides whether a send may go on. No sheet is needed when the frame fits and there is nothing to
// introduce; otherwise the user's choice is returned, and an empty result means nothing was
// decided. The container is taken by reference and used after both waits, so it must outlive the
// task.
Task<std::optional<FrameGate>> checkFrameBeforeSending(QWidget* context,
    state::ProviderContainer& container, bool canAdjust, PreviewDestination destination,
    QString sendLabel, Strategy strategy, bool introduce)
{
    // Reading the flag can suspend this coroutine, and the widget may be destroyed meanwhile. It
    // is tested again before a sheet is opened over it.
    const QPointer<QWidget> shownFrom(context);
    const FrameFit fit = FrameFits::ofStrategy(strategy);
    // Stays true when no introduction is wanted, in which case the stored flag is not read at all.
    // A failed read counts as seen too, so only a clipping frame can then hold up the send.
    bool seen = true;
    if (introduce) {
        try {
            Task<bool> reading = container.readFuture(viewerPreviewIntroSeenProvider);
            seen = co_await reading;
        } catch (...) {
            seen = true;
        }
    }
    if (!frameGateNeeded(fit, introduce, seen))
        co_return FrameGate::proceed;
    if (!shownFrom)
        co_return std::nullopt;
    // The one permission covers both framing actions: whoever may adjust the frame may also return
    // it to automatic.
    Task<std::optional<PreviewExit>> asking
        = openSheet(shownFrom, std::move(strategy), destination, canAdjust, canAdjust, sendLabel);
    const std::optional<PreviewExit> chosen = co_await asking;
    // Marked however the sheet was closed, dismissal included. The task is not awaited, so the
    // sender's answer does not wait for the storage.
    container.notifier(viewerPreviewIntroSeenProvider)->markSeen().then([](const Task<void>& done) {
        (void)done.error();
    });
    if (!chosen)
        co_return std::nullopt;
    switch (*chosen) {
    case PreviewExit::adjust:
        co_return FrameGate::adjust;
    case PreviewExit::reset:
        co_return FrameGate::reset;
    // Choosing to send gives the same result as a frame that needed no question, so the caller has
    // a single case for going on.
    case PreviewExit::send:
        break;
    }
    co_return FrameGate::proceed;
}

} // namespace velmora
