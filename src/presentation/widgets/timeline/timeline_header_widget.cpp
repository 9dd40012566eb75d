/*
 * Runs a control bar that has two forms, a full-height scrolling row of buttons and a low compact
 * row, both built once in the constructor and both kept filled. State comes in through rebuild(),
 * which watches the container's providers and pushes colours, texts and tooltips into the two
 * rows. Clicks go out either to the timeline controller or to the owner's optional callbacks in
 * m_commands. Drags and taps, on the bar itself or on its buttons through eventFilter(), flip
 * m_headerState, and the animation this starts then sets the height and swaps the rows.
 */
#include "presentation/widgets/timeline/timeline_header_widget.h"

#include "core/platform/editor_ports.h"
#include "domain/animation/frame_tempo.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/field_editor/derived_state.h"
#include "presentation/field_editor/perspective_view_state.h"
#include "presentation/painting/tabular_digits.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/kept_tool_button.h"
#include "presentation/widgets/parent_painted.h"
#include "presentation/widgets/player/strategy_player_controls.h"
#include "presentation/widgets/timeline/branch_label.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"
#include "presentation/widgets/timeline/internal/timeline_facts.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

namespace Icons {
// These are private-use code points, so they show as icons only in a font that maps them, such as
// the one headerIconButton() sets.
constexpr char32_t skipNext = 0xE044;
constexpr char32_t fullscreen = 0xE5D0;
constexpr char32_t fullscreenExit = 0xE5D1;
} // namespace Icons

QString headerText(const char* key)
{
    return i18n::LocaleSettings::instance().translations()[QString::fromLatin1(key)].toText();
}

// The button is a fixed square 12 px larger than its glyph: size 22 gives 34 px in the expanded
// row and size 14 gives 26 px in the collapsed one. The caller still has to add it to a layout.
KeptToolButton* headerIconButton(char32_t icon, int size, const QString& name, QWidget* parent)
{
    auto* button = new KeptToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFont(iconFont(size));
    button->setText(glyphText(icon));
    button->setFixedSize(size + 12, size + 12);
    return button;
}

// Works on a copy of the button's own palette, so the roles other than the two text ones stay as
// they were.
void setIcon(KeptToolButton* button, char32_t icon, const QColor& color)
{
    button->setText(glyphText(icon));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::WindowText, color);
    button->setPalette(palette);
}

// The one-frame step's own icon (the player's), `size` pixels; drawn again only for a new colour.
void setOneFrameIcon(KeptToolButton* button, int size, const QColor& color)
{
    // The colour last drawn is kept as a property on the button itself, so a rebuild() with an
    // unchanged theme stops here. The size is not part of this test, so a button has to be given
    // the same size every time, as rebuild() does with 20 and 16.
    if (button->property("oneFrameColor").value<QColor>() == color && !button->icon().isNull())
        return;
    button->setProperty("oneFrameColor", color);
    // Clears the glyph that headerIconButton() put in as text; from here on the button shows only
    // its icon.
    button->setText(QString());
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(size, size));
    button->setIcon(playOneFrameIcon(size, color));
}

// An icon and a label in a rounded box; the branch chip and the play length use it.
class IconTextChip : public PaintedByParent<QAbstractButton> {
public:
    IconTextChip(bool boxed, bool compact, QWidget* parent)
        : PaintedByParent(parent)
        , m_boxed(boxed)
        , m_compact(compact)
    {
        setCursor(boxed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    // Set the text before calling this, as rebuild() does: the size and the drawing both depend on
    // it, and the two calls at the end ask for a new layout and a new picture.
    void setLook(char32_t icon, const QColor& color, bool strong)
    {
        m_icon = icon;
        m_color = color;
        m_strong = strong;
        updateGeometry();
        refresh();
    }
    QSize sizeHint() const override
    {
        // The label width is rounded up so that a fraction of a pixel is not cut off. A boxed,
        // compact chip with a label 30.2 px wide asks for 6 * 2 + 12 + 4 + 31 = 59 px.
        const int width = padding() * 2 + iconSize() + 4 + int(std::ceil(labelWidth()));
        return { width, m_compact ? 20 : 28 };
    }

    void paintContent(QPainter& painter, double ratio) override
    {
        // The key names what the picture depends on besides size and theme. m_boxed and m_compact
        // are left out because they are set only in the constructor; anything else that
        // paintChip() starts to read and that can change belongs in the key.
        m_drawing.paint(painter, size(), ratio, lookKey(m_icon, m_color, m_strong, text()),
            [this](QPainter& picture) { paintChip(picture); });
    }

private:
    void paintChip(QPainter& painter)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset centres the 1 px border on whole pixels and keeps it inside the
        // widget. A chip 28 px high gets a box 27 px high and a corner radius of 13.5, which makes
        // its ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_boxed) {
            QColor fill = m_color;
            // The fill strengths 0.18 and 0.08 are also the tints rebuild() uses to work out a
            // readable chip colour, so both places must change together.
            fill.setAlphaF(m_strong ? 0.18 : 0.08);
            QColor border = m_color;
            border.setAlphaF(m_strong ? 0.6 : 0.3);
            painter.setPen(QPen(border, 1.0));
            painter.setBrush(fill);
            painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        }
        const int size = iconSize();
        const QRectF iconRect(padding(), (height() - size) / 2.0, size, size);
        paintIcon(painter, iconRect, m_icon, m_color, size);
        painter.setPen(m_color);
        painter.setFont(labelFont());
        // The rectangle keeps the widget's full width and so runs past the right edge. With left
        // alignment only its left side places the text.
        const QRectF label(iconRect.right() + 4, 0, width(), height());
        if (m_boxed)
            painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
        else
            TabularDigits::draw(painter, label, Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // The unboxed chip is the play length, a figure that changes as frames are paced.
    double labelWidth() const
    {
        // Has to measure with the same method that paintChip() draws with, or the size hint and
        // the drawn text drift apart.
        return m_boxed ? QFontMetrics(labelFont()).horizontalAdvance(text())
                       : TabularDigits::width(labelFont(), text());
    }
    int iconSize() const { return m_compact ? 12 : 16; }
    int padding() const { return m_boxed ? (m_compact ? 6 : 10) : 2; }
    // Used for measuring as well as drawing, so the heavier weight of a boxed chip is already
    // counted in its width.
    QFont labelFont() const
    {
        QFont font = currentTheme().texts.labelSmall.font();
        if (m_boxed)
            font.setWeight(QFont::DemiBold);
        return font;
    }

    bool m_boxed;
    bool m_compact;
    bool m_strong = false;
    char32_t m_icon = 0;
    QColor m_color;
    KeptDrawing m_drawing;
};

// A 1 px line in the accent colour that fades out towards both ends.
class VerticalDivider : public PaintedByParent<QWidget> {
public:
    explicit VerticalDivider(QWidget* parent)
        : PaintedByParent(parent)
    {
        setObjectName(QStringLiteral("divider"));
        setFixedSize(1, 20);
    }

    void paintContent(QPainter& target, double ratio) override
    {
        // The key is empty because the line depends on nothing but its fixed size and the theme.
        m_drawing.paint(target, size(), ratio, {}, [this](QPainter& painter) {
            QColor accent = EditorChrome::accent(currentTheme().scheme);
            accent.setAlpha(255);
            QLinearGradient gradient(0, 0, 0, height());
            gradient.setColorAt(0, Qt::transparent);
            gradient.setColorAt(0.5, accent);
            gradient.setColorAt(1, Qt::transparent);
            painter.fillRect(rect(), gradient);
        });
    }

private:
    KeptDrawing m_drawing;
};

QWidget* verticalDivider(QWidget* parent)
{
    return new VerticalDivider(parent);
}

// The cast is unchecked, so pass only widgets that makeChips() created. It goes through
// QAbstractButton because findChild() is asked for that type; IconTextChip declares no Q_OBJECT of
// its own to search or cast by.
IconTextChip* chipOf(QWidget* widget)
{
    return static_cast<IconTextChip*>(static_cast<QAbstractButton*>(widget));
}

} // namespace

QString toString(TimelineHeaderState state)
{
    return state == TimelineHeaderState::expanded ? QStringLiteral("TimelineHeaderState.expanded")
                                                  : QStringLiteral("TimelineHeaderState.collapsed");
}

TimelineHeaderWidget::TimelineHeaderWidget(
    state::ProviderContainer& container, TimelineHeaderCommands commands, QWidget* parent)
    : HolderWidget(container, parent)
    , m_commands(std::move(commands))
{
    setObjectName(QStringLiteral("TimelineHeaderWidget"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The rows come first because resizeEvent(), onAnimation() and rebuild() use them without a
    // null check. Their order matters too: buildCollapsedRow() also connects buttons of the
    // expanded row.
    buildExpandedRow();
    buildCollapsedRow();
    m_animationListener = m_animation.addListener([this] { onAnimation(); });
    setFixedHeight(expandedHeight);
    // The bar's vertical drags count also when they start on one of its buttons.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        button->installEventFilter(this);
    // A click on a command leaves the keys with the canvas.
    tabFocusOnlyControls(this);
    rebuild();
    // The fades need the laid-out row.
    Scheduler::current().addPostFrameCallback([alive = stillShown(), this] {
        if (alive.widget())
            updateFades();
    });
}

// The height is the current one, so the hint follows the bar while it collapses or expands.
QSize TimelineHeaderWidget::sizeHint() const
{
    return { 640, height() };
}

void TimelineHeaderWidget::buildExpandedRow()
{
    // The ends that can still scroll glow in the accent colour.
    m_buttons.emplace(
        this, [] { return EditorChrome::accent(currentTheme().scheme); }, true);
    m_scroller = m_buttons->scroller();
    m_scroller->setObjectName(QStringLiteral("header_scroller"));
    m_scroller->setAttribute(Qt::WA_TranslucentBackground);
    // The bar paints its own rounded background under the row.
    m_scroller->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget, QWidget#expanded_row { background: transparent; }"));
    // Wheel events over the row arrive at the viewport, and eventFilter() offers them to
    // scrollRowByWheel() from there.
    m_scroller->viewport()->installEventFilter(this);
    m_expandedRow = m_buttons->row();
    // The style sheet above selects the row by this name; under another name the row would lose
    // its transparent background.
    m_expandedRow->setObjectName(QStringLiteral("expanded_row"));
    QHBoxLayout* row = m_buttons->layout();
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    m_expanded.play
        = headerIconButton(ShellIcons::playArrow, 22, QStringLiteral("play_button"), m_expandedRow);
    connect(m_expanded.play, &QToolButton::clicked, this, [this] { togglePlayback(); });
    row->addWidget(m_expanded.play);
    // This glyph lasts only until the first rebuild(), where setOneFrameIcon() replaces it with a
    // drawn icon.
    m_expanded.playOne
        = headerIconButton(Icons::skipNext, 22, QStringLiteral("play_one_frame"), m_expandedRow);
    m_expanded.playOne->setToolTip(headerText("timeline.playOneFrame"));
    connect(m_expanded.playOne, &QToolButton::clicked, this, [this] { playNextFrame(); });
    row->addWidget(m_expanded.playOne);
    // makeChips() creates both chips, but only the play length is placed here. The branch chip
    // already exists as a child of the row and is looked up by name further down, when its place
    // in the layout comes.
    row->addWidget(makeChips(false, m_expandedRow).first);
    row->addWidget(verticalDivider(m_expandedRow));
    // In read-only mode neither button is made. They exist together or not at all, which is why
    // rebuild() tests m_duplicate alone before it touches both.
    if (!m_commands.isReadOnly) {
        m_duplicate = headerIconButton(
            ShellIcons::contentCopy, 20, QStringLiteral("duplicate_frame"), m_expandedRow);
        connect(m_duplicate, &QToolButton::clicked, this, [this] {
            if (m_commands.onDuplicateFrame)
                m_commands.onDuplicateFrame();
        });
        m_delete = headerIconButton(
            ShellIcons::deleteIcon, 20, QStringLiteral("delete_frame"), m_expandedRow);
        connect(m_delete, &QToolButton::clicked, this, [this] {
            if (m_commands.onDeleteFrame)
                m_commands.onDeleteFrame();
        });
        row->addWidget(m_duplicate);
        row->addWidget(m_delete);
        row->addWidget(verticalDivider(m_expandedRow));
    }
    row->addWidget(m_expandedRow->findChild<QAbstractButton*>(QStringLiteral("branch_button")));
    row->addStretch(1);
    m_expanded.perspective = headerIconButton(
        ShellIcons::viewInAr, 22, QStringLiteral("perspective_button"), m_expandedRow);
    m_expanded.fullscreen = headerIconButton(
        Icons::fullscreen, 22, QStringLiteral("fullscreen_button"), m_expandedRow);
    row->addWidget(m_expanded.perspective);
    row->addWidget(m_expanded.fullscreen);
    // Both signals are needed: the value changes when the row is scrolled, while the range changes
    // when the row or the view gets another width without any scrolling.
    connect(m_scroller->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { updateFades(); });
    connect(m_scroller->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
        [this] { updateFades(); });
    m_leftFade = m_buttons->leftFade();
    m_leftFade->setObjectName(QStringLiteral("left_fade"));
    m_rightFade = m_buttons->rightFade();
    m_rightFade->setObjectName(QStringLiteral("right_fade"));
}

// Returns the play length first and the branch chip second, neither yet in a layout. Only the
// branch chip is connected to a click; the length just shows a figure. The object names are the
// same in both rows, so a lookup has to start at the row and not at the header.
std::pair<QAbstractButton*, QAbstractButton*> TimelineHeaderWidget::makeChips(
    bool compact, QWidget* row)
{
    auto* length = new IconTextChip(false, compact, row);
    length->setObjectName(QStringLiteral("play_length"));
    length->setToolTip(headerText("timeline.tempo.playLength"));
    auto* branch = new IconTextChip(true, compact, row);
    branch->setObjectName(QStringLiteral("branch_button"));
    connect(branch, &QAbstractButton::clicked, this, [this] {
        if (m_commands.onToggleBranchView)
            m_commands.onToggleBranchView();
    });
    return { length, branch };
}

void TimelineHeaderWidget::buildCollapsedRow()
{
    m_collapsedRow = new ChildPaintingWidget(this);
    m_collapsedRow->setObjectName(QStringLiteral("collapsed_row"));
    auto* row = new QHBoxLayout(m_collapsedRow);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    m_collapsed.play = headerIconButton(
        ShellIcons::playArrow, 14, QStringLiteral("collapsed_play"), m_collapsedRow);
    connect(m_collapsed.play, &QToolButton::clicked, this, [this] { togglePlayback(); });
    m_collapsed.playOne
        = headerIconButton(Icons::skipNext, 14, QStringLiteral("play_one_frame"), m_collapsedRow);
    m_collapsed.playOne->setToolTip(headerText("timeline.playOneFrame"));
    connect(m_collapsed.playOne, &QToolButton::clicked, this, [this] { playNextFrame(); });
    const auto [length, branch] = makeChips(true, m_collapsedRow);
    m_collapsed.perspective = headerIconButton(
        ShellIcons::viewInAr, 14, QStringLiteral("perspective_button"), m_collapsedRow);
    m_collapsed.fullscreen = headerIconButton(
        Icons::fullscreen, 14, QStringLiteral("fullscreen_button"), m_collapsedRow);
    row->addWidget(m_collapsed.play);
    row->addWidget(m_collapsed.playOne);
    row->addWidget(length);
    row->addWidget(branch);
    row->addStretch(1);
    row->addWidget(m_collapsed.perspective);
    row->addWidget(m_collapsed.fullscreen);
    // Connects the perspective and fullscreen buttons of both rows in one place, found by the
    // names they share. The chips are not QToolButtons and so are not visited. Inside the loop
    // `row` is the row widget and hides the layout of the same name.
    for (QWidget* row : { static_cast<QWidget*>(m_expandedRow), m_collapsedRow }) {
        for (QToolButton* button : row->findChildren<QToolButton*>()) {
            if (button->objectName() == QStringLiteral("perspective_button"))
                connect(button, &QToolButton::clicked, this, [this] {
                    if (m_commands.onTogglePerspective)
                        m_commands.onTogglePerspective();
                });
            else if (button->objectName() == QStringLiteral("fullscreen_button"))
                connect(button, &QToolButton::clicked, this, [this] {
                    if (m_commands.onToggleFullscreen)
                        m_commands.onToggleFullscreen();
                });
        }
    }
    // The bar starts at its expanded height, so this row stays hidden until onAnimation() passes
    // the halfway point.
    m_collapsedRow->hide();
}

// The flag lives in m_commands and not in a watched provider, so the icons and tooltips that
// depend on it need this explicit rebuild().
void TimelineHeaderWidget::setFullscreen(bool fullscreen)
{
    if (m_commands.isFullscreen == fullscreen)
        return;
    m_commands.isFullscreen = fullscreen;
    rebuild();
}

void TimelineHeaderWidget::rebuild()
{
    // Drops the watches of the previous run before the calls below take them again. All of them
    // are taken unconditionally, so the set is the same whichever branches the rest of the method
    // follows.
    clearWatches();
    const AppTheme& theme = currentTheme();
    // Accent icons and chips read on the timeline (translucent, over any canvas), the chips on
    // their own tint of the colour.
    const QColor timeline = EditorChrome::editorTimelineColor(theme);
    // Finds a form of `colour` that can be read on the bar whatever lies beneath it. The bar is
    // translucent, so its background is worked out for the two extremes, a black and a white
    // canvas, each then tinted with the colour itself as a chip's fill does. Plain icons have no
    // fill and pass a tint of 0.
    const auto inkOnTimeline = [&](const QColor& colour, double tint) {
        // The bar's alpha goes into the blend as its own argument, so the colour is made opaque
        // here to keep the alpha from counting twice.
        QColor opaque = timeline;
        opaque.setAlpha(255);
        const auto under = [&](const QColor& canvas) {
            return Tones::blend(colour, tint, Tones::blend(opaque, timeline.alphaF(), canvas));
        };
        return Tones::readableOn(colour, { under(Qt::black), under(Qt::white) });
    };
    const QColor accent = inkOnTimeline(EditorChrome::accent(theme.scheme), 0);
    const bool playing = watch(isTimelinePlayingProvider);
    const QString branchId = watch(activeBranchProvider);
    const std::optional<QString> name = watch(timeline_internal::activeBranchNameProvider);
    const int64_t lengthMs = watch(timeline_internal::activePlayLengthProvider);
    const bool showBranches = watch(timeline_internal::branchViewShownProvider);
    const bool presetActive = watch(visibilityPresetManagerProvider).has_value();
    const bool perspectiveOn = watch(perspectiveViewProvider).isEnabled;
    const bool playerSelected = watch(selectedPlayerIdProvider).has_value();

    const QString label = branchLabel(branchId, name, true);
    const QString lengthText = FrameTempo::formatTempoSeconds(lengthMs) + QStringLiteral(" s");

    const QColor iconColor = theme.scheme.onSurface;
    QColor unavailable = theme.scheme.onSurface;
    unavailable.setAlphaF(0.38);
    // There are three cases: 3D on gives the accent colour and the exit tip, 3D off with a player
    // selected gives the normal colour, and 3D off without a player gives 38% ink and a tip to
    // select one. Only the look and the tip change; the button stays enabled and a click still
    // runs onTogglePerspective.
    const bool available = perspectiveOn || playerSelected;
    const QColor perspectiveColor = perspectiveOn ? accent : (available ? iconColor : unavailable);
    const QString perspectiveTip = perspectiveOn ? QStringLiteral("Exit 3D View")
        : available                              ? QStringLiteral("3D Perspective")
                    : headerText("fieldEditor.perspective.selectPlayerFor3D");
    const QColor chipColor
        = inkOnTimeline(showBranches ? theme.scheme.primary : EditorChrome::accent(theme.scheme),
            showBranches ? 0.18 : 0.08);

    // The hidden row is filled as well, so it is already up to date when the animation swaps the
    // rows.
    for (Controls* controls : { &m_expanded, &m_collapsed }) {
        setIcon(controls->play, playing ? ShellIcons::pause : ShellIcons::playArrow, iconColor);
        controls->play->setToolTip(headerText(playing ? "timeline.pause" : "timeline.play"));
        setOneFrameIcon(controls->playOne, controls == &m_expanded ? 20 : 16, iconColor);
        setIcon(controls->perspective, ShellIcons::viewInAr, perspectiveColor);
        controls->perspective->setToolTip(perspectiveTip);
        setIcon(controls->fullscreen,
            m_commands.isFullscreen ? Icons::fullscreenExit : Icons::fullscreen, iconColor);
        controls->fullscreen->setToolTip(
            headerText(m_commands.isFullscreen ? "timeline.exitFullscreen"
                                               : "timeline.fullscreenAnimationView"));
        // While the 3D view is on, the fullscreen button is hidden and gives up its space in the
        // layout.
        controls->fullscreen->setVisible(!perspectiveOn);
    }
    // The search starts at each row because both hold chips with the same names; starting at the
    // header would not tell them apart.
    for (QWidget* row : { static_cast<QWidget*>(m_expandedRow), m_collapsedRow }) {
        IconTextChip* length
            = chipOf(row->findChild<QAbstractButton*>(QStringLiteral("play_length")));
        length->setText(lengthText);
        length->setLook(ShellIcons::timer, theme.scheme.onSurfaceVariant, false);
        IconTextChip* branch
            = chipOf(row->findChild<QAbstractButton*>(QStringLiteral("branch_button")));
        branch->setText(label);
        // The tree fills while the branch view is open.
        branch->setLook(showBranches ? ShellIcons::accountTree : outlined(ShellIcons::accountTree),
            chipColor, showBranches);
        branch->setToolTip(
            headerText(showBranches ? "timeline.hideBranches" : "timeline.showBranches"));
    }
    if (m_duplicate) {
        setIcon(m_duplicate, ShellIcons::contentCopy, presetActive ? unavailable : iconColor);
        setIcon(m_delete, ShellIcons::deleteIcon, presetActive ? unavailable : iconColor);
        m_duplicate->setEnabled(!presetActive);
        m_delete->setEnabled(!presetActive);
        m_duplicate->setToolTip(headerText(
            presetActive ? "timeline.cannotDuplicateWhilePreset" : "timeline.duplicateFrame"));
        m_delete->setToolTip(
            headerText(presetActive ? "timeline.cannotDeleteWhilePreset" : "timeline.deleteFrame"));
    }
    // New texts can change the width of the row, and the fades can be judged only after it has
    // been laid out again. The callback may run when the header is already gone, so the guard is
    // asked before any member is touched.
    Scheduler::current().addPostFrameCallback([alive = stillShown(), this] {
        if (alive.widget())
            updateFades();
    });
}

// The state flips at once and the animation follows, running towards 1 for collapsed and back
// towards 0 for expanded. A second call during the animation therefore turns it round. The
// controller is told as well, so that other code can read the state there.
void TimelineHeaderWidget::toggleHeaderVisibility()
{
    m_headerState = m_headerState == TimelineHeaderState::expanded ? TimelineHeaderState::collapsed
                                                                   : TimelineHeaderState::expanded;
    const bool collapsed = m_headerState == TimelineHeaderState::collapsed;
    container().notifier(timelineControllerProvider)->setHeaderCollapsed(collapsed);
    if (collapsed)
        m_animation.forward();
    else
        m_animation.reverse();
}

void TimelineHeaderWidget::togglePlayback()
{
    // Uses read() and not watch(): the click needs the value once, and rebuild() already watches
    // it for the icon.
    auto controller = container().notifier(timelineControllerProvider);
    if (container().read(isTimelinePlayingProvider))
        controller->pause();
    else
        controller->play();
}

void TimelineHeaderWidget::playNextFrame()
{
    container().notifier(timelineControllerProvider)->playNextFrame();
    // The editor ports may be absent. The step has been played by then, so only the notification
    // is skipped.
    if (const auto ports = container().read(editorPortsProvider))
        ports->autoAdvance(QStringLiteral("singleFramePlayed"));
}

// Height moves linearly from expandedHeight at 0 to collapsedHeight at 1, rounded to whole pixels.
// The rows swap once the value is above 0.5; at exactly 0.5 the expanded row still shows. The
// fades come last because both the height and the visible row have just changed.
void TimelineHeaderWidget::onAnimation()
{
    const double v = m_animation.value();
    setFixedHeight(int(std::round(expandedHeight - (expandedHeight - collapsedHeight) * v)));
    const bool collapsedRow = v > 0.5;
    m_collapsedRow->setVisible(collapsedRow);
    m_scroller->setVisible(!collapsedRow);
    placeFades();
}

// Runs after a layout and on every scroll bar change, since which ends can still scroll depends on
// both.
void TimelineHeaderWidget::updateFades()
{
    const ToolbarFades fades = m_buttons->fades();
    m_showLeftFade = fades.left;
    m_showRightFade = fades.right;
    placeFades();
}

// The fades belong to the scrolling row, so they are hidden whenever the collapsed row is the one
// on show.
void TimelineHeaderWidget::placeFades()
{
    m_buttons->placeFades(0, width(), 24, height());
    m_buttons->showFades(!showsCollapsedRow());
}

void TimelineHeaderWidget::paintEvent(QPaintEvent*)
{
    // Painted with the window on every playback step: the bar is drawn again only when its size
    // or the theme changes.
    // The panel shadow it casts upward over the canvas is drawn beneath it, by its owner.
    m_drawing.paint(*this, {}, [this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline(), EditorChrome::editorTimelineColor(currentTheme()));
    });
}

// Rounds only the two top corners, with a radius of 12, and leaves the bottom square. QRectF's
// right() and bottom() are the true edges, unlike QRect's: a bar 640 px wide is filled up to x =
// 640, not 639.
QPainterPath TimelineHeaderWidget::outline() const
{
    const QRectF box = rect();
    QPainterPath path;
    const double r = 12.0;
    path.moveTo(box.bottomLeft());
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.topLeft(), QPointF(box.left() + r, box.top()));
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.topRight(), QPointF(box.right(), box.top() + r));
    path.lineTo(box.bottomRight());
    path.closeSubpath();
    return path;
}

void TimelineHeaderWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    // The header has no layout of its own, so both rows are sized by hand, the hidden one
    // included; it then needs no placing when it appears.
    m_scroller->setGeometry(rect());
    m_collapsedRow->setGeometry(rect());
    placeFades();
}

void TimelineHeaderWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Two positions are kept: m_pressAt stays fixed and decides whether this was a tap, while
    // m_lastDrag moves along and gives the length of each step. They are set and cleared together,
    // so a test of one covers the other.
    m_pressAt = event->position();
    m_lastDrag = event->position();
    m_dragged = false;
    event->accept();
}

void TimelineHeaderWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastDrag || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // This is the step since the last move and not the whole distance, so a slow drag made of
    // steps within the threshold does not toggle the bar, however far it goes.
    const double dy = event->position().y() - m_lastDrag->y();
    m_lastDrag = event->position();
    // Measured from the press, in either direction: 2 px of movement still counts as a tap, 3 px
    // does not.
    if (std::abs(event->position().y() - m_pressAt->y()) > 2.0
        || std::abs(event->position().x() - m_pressAt->x()) > 2.0)
        m_dragged = true;
    const bool collapsed = m_headerState == TimelineHeaderState::collapsed;
    // Dragging up opens a collapsed bar and dragging down closes an expanded one. Because the
    // state flips at once, further steps in the same direction match neither condition and cannot
    // flip it back.
    if ((collapsed && dy < -dragThreshold) || (!collapsed && dy > dragThreshold))
        toggleHeaderVisibility();
    event->accept();
}

void TimelineHeaderWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressAt)
        return QWidget::mouseReleaseEvent(event);
    // A tap opens the collapsed bar and does nothing to an expanded one. m_dragged keeps the
    // release that ends a drag from counting as a tap and reopening a bar the drag has just
    // closed.
    const bool tap = !m_dragged;
    m_pressAt.reset();
    m_lastDrag.reset();
    if (tap && m_headerState == TimelineHeaderState::collapsed)
        toggleHeaderVisibility();
    event->accept();
}

// Sees the events of the row's viewport and of every button that existed when the constructor
// installed the filter. A button added later needs the filter installed too, or drags that start
// on it will not move the bar.
bool TimelineHeaderWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (timeline_internal::scrollRowByWheel(m_scroller, watched, event))
        return true;
    if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
        // The cast comes before the event type is known, so `mouse` may be read only after a check
        // that this is a mouse event. The conditions below test the type first for that reason.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Global coordinates are used because the button itself can move while the bar changes
            // height. The press is passed on, so the button still goes down as usual and an
            // ordinary click works.
            m_childDragY = mouse->globalPosition().y();
            m_childDragWon = false;
        } else if (event->type() == QEvent::MouseMove && m_childDragY
            && (mouse->buttons() & Qt::LeftButton)) {
            const double dy = mouse->globalPosition().y() - *m_childDragY;
            m_childDragY = mouse->globalPosition().y();
            const bool collapsed = m_headerState == TimelineHeaderState::collapsed;
            if ((collapsed && dy < -dragThreshold) || (!collapsed && dy > dragThreshold)) {
                m_childDragWon = true;
                toggleHeaderVisibility();
            }
            // The drag wins over the button's own tap.
            if (m_childDragWon) {
                // Once the drag has won, the button is released by hand and sees neither the
                // remaining moves nor the release, so it does not emit a click.
                button->setDown(false);
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_childDragY.reset();
            // Reads the flag and clears it in one step, so the next press starts clean. Without a
            // won drag the release goes on to the button and completes its click.
            if (std::exchange(m_childDragWon, false)) {
                button->setDown(false);
                return true;
            }
        }
    }
    return HolderWidget::eventFilter(watched, event);
}

} // namespace velmora
