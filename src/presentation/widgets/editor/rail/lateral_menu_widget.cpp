/*
 * Builds the tool rail's widgets, marks the current and the hovered tool on them and carries out a
 * pick. buildLayout makes the header, the scrolled list of items and the two fade bands, or just a
 * handle while the rail is hidden; new items start unmarked, so rebuild has to follow it. rebuild
 * watches the tool providers and calls refreshMarks, which pushes their state into the items. A
 * pick arrives in selectTool, which writes those providers, and hover is kept as one id shared by
 * header and items. Work that finishes later checks a copy of m_alive before it touches the rail.
 */
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"

#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/chrome/tool_rail_header.h"
#include "presentation/widgets/foundation/icon_glyphs.h"

#include "presentation/field_editor/drawing_layer.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_panel_handle.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/editor/rail/rail_items.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/frameless_scroll_area.h"
#include "presentation/widgets/kept_label.h"
#include "presentation/widgets/parent_painted.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "domain/editor/selection_manager.h"

#include "core/network/error_text.h"
#include "core/platform/editor_ports.h"

#include "i18n/error_texts.h"
#include "i18n/locale_settings.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

constexpr char32_t mouseGlyph = 0xE323;
constexpr double fadeHeight = 24;

// The two tools that work on a selection; selectTool keeps what is selected when the user moves
// from one to the other.
bool isSelectionTool(const QString& id)
{
    return id == u"select" || id == u"multi_select";
}

// A band of accent colour that fades out towards the middle of the rail; the pointer passes.
class ScrollFade : public QWidget {
public:
    ScrollFade(bool atTop, QWidget* parent)
        : QWidget(parent)
        , m_atTop(atTop)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Starts hidden to match m_canScrollUp and m_canScrollDown, which buildLayout sets to
        // false; updateScrollFades shows a band only when its flag changes.
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The gradient starts at the band's outer edge, so the strongest colour lies at y = 0 for
        // the top band and at y = height() for the bottom one.
        QLinearGradient gradient(0, m_atTop ? 0 : height(), 0, m_atTop ? height() : 0);
        gradient.setColorAt(0, withAlpha(editorAccent(currentTheme()), 0.22));
        gradient.setColorAt(1, Qt::transparent);
        painter.fillRect(rect(), gradient);
    }

private:
    bool m_atTop;
};

// The 1 px separator of the collapsed rail.
class CollapsedSeparator : public QWidget {
public:
    CollapsedSeparator(const RailDimensions& d, QWidget* parent)
        : QWidget(parent)
        , m_d(d)
    {
        // The line plus 1.5 spacings above and below it: a spacing of 8 gives 25 px, with the line
        // drawn at y = 12.
        setFixedHeight(static_cast<int>(std::ceil(1 + 3 * d.spacing)));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintAccentRule(painter,
            QRectF(2 * m_d.spacing, 1.5 * m_d.spacing, width() - 4 * m_d.spacing, 1),
            editorAccent(currentTheme()));
    }

private:
    RailDimensions m_d;
};

// Gives the lesson's name for an object button, or an empty string for any other target, in which
// case addObjectTools leaves the object name unset.
QString targetKey(const RailTutorialKeys& keys, const QString& target)
{
    if (target == u"player_tool")
        return keys.playerTool;
    if (target == u"ball_tool")
        return keys.ballTool;
    if (target == u"grouped_tool")
        return keys.groupedTool;
    if (target == u"zone_tool")
        return keys.zoneTool;
    return {};
}

} // namespace

LateralMenuWidget::LateralMenuWidget(
    state::ProviderContainer& container, const Inputs& inputs, QWidget* parent)
    : HolderWidget(container, parent)
    , m_inputs(inputs)
{
    setAttribute(Qt::WA_Hover);
    tabFocusOnlyControls(this);
    buildLayout();
    rebuild();
}

// The popup is removed by hand because it lives over the window, not in the rail.
// onToolPopupClosed is not called from here.
LateralMenuWidget::~LateralMenuWidget()
{
    *m_alive = false;
    removePopup();
}

void LateralMenuWidget::setInputs(const Inputs& inputs)
{
    // Stored first, because layoutSource reads m_inputs. The marks are refreshed below even when
    // the layout stays.
    m_inputs = inputs;
    // The editor hands its inputs over at every change of its state, mostly the same: the
    // callbacks are read from m_inputs when used, so an unchanged layout stays as it is.
    if (m_builtFrom != layoutSource())
        buildLayout();
    rebuild();
}

// Takes a snapshot of what buildLayout reads, leaving out the callbacks, which cannot be compared.
// The translations are compared by address and not by content.
LateralMenuWidget::LayoutSource LateralMenuWidget::layoutSource() const
{
    return { .menuState = m_inputs.menuState,
        .isReadOnly = m_inputs.isReadOnly,
        .activityId = m_inputs.activityId,
        .isQuickReaction = m_inputs.isQuickReaction,
        .keys = m_inputs.keys,
        .dimensions = dimensions(),
        .texts = &i18n::LocaleSettings::instance().translations(),
        .accent = editorAccent(currentTheme()).rgba() };
}

// Measured from the window and not from the rail. Until the rail has a parent, window() is the
// rail itself, so the answer can change once it is placed; showEvent checks for that.
RailDimensions LateralMenuWidget::dimensions() const
{
    return railDimensionsFor(QSizeF(window()->size()));
}

QWidget* LateralMenuWidget::toolPopup() const
{
    return m_popup.data();
}

QSize LateralMenuWidget::sizeHint() const
{
    if (m_inputs.menuState == LateralMenuState::hidden)
        return QSize(32, 72); // the panel handle's zone
    // A spacing of 8 or more counts as large: the rail is then 200 wide expanded and 64 collapsed,
    // otherwise 170 and 56.
    const RailDimensions d = dimensions();
    const bool large = d.spacing >= 8;
    const int width = m_inputs.menuState == LateralMenuState::expanded ? (large ? 200 : 170)
                                                                       : (large ? 64 : 56);
    // The content's full height, not the visible part, so the hint does not shrink when the list
    // has to scroll.
    const int list = m_scroll && m_scroll->widget() ? m_scroll->widget()->sizeHint().height() : 0;
    return QSize(width, (m_header ? m_header->sizeHint().height() : 0) + list);
}

void LateralMenuWidget::addSection(
    QVBoxLayout* layout, const char* titleKey, const RailDimensions& d)
{
    // Painted with the rail on every playback step: its drawing is kept as pixels, in the
    // accent's readable shade (the application's label colour does not apply to it).
    auto* title = new KeptLabel(i18n::currentText(QString::fromLatin1(titleKey)),
        EditorChrome::editorPanelInk(currentTheme()));
    QFont font;
    font.setPixelSize(static_cast<int>(d.sectionFontSize));
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    title->setContentsMargins(static_cast<int>(d.padding * 0.85), 0, 0, 0);
    // The label was made without a parent; the layout hands it to the widget it is installed on,
    // which then owns it.
    layout->addWidget(title);
    layout->addSpacing(static_cast<int>(d.spacing));
}

// Makes an item with a single option and no category, so refreshMarks always shows index 0 for it.
void LateralMenuWidget::addFixedTool(QVBoxLayout* layout, const QString& id, char32_t glyph,
    const QString& label, const QString& key, bool collapsed)
{
    ToolOption option { id, IconGlyph { {}, glyph }, label, std::nullopt, nullptr };
    auto* item = new RailItem(this, { option }, false, collapsed, dimensions(), nullptr);
    if (!key.isEmpty())
        item->setObjectName(key);
    // With an alignment the item keeps its own width and is centred; without one it fills the row,
    // as the expanded rail needs.
    layout->addWidget(item, 0, collapsed ? Qt::AlignHCenter : Qt::Alignment());
    m_items.push_back(item);
}

void LateralMenuWidget::addObjectTools(QVBoxLayout* layout, bool collapsed)
{
    const RailDimensions d = dimensions();
    // An empty id becomes "no activity" here, so railObjectItems is never asked for an activity
    // with an empty name.
    const std::optional<QString> activityId = m_inputs.activityId.isEmpty()
        ? std::nullopt
        : std::optional<QString>(m_inputs.activityId);
    for (RailObjectItem& entry : railObjectItems(
             ActivityRegistry::instance(), activityId, m_inputs.isQuickReaction, collapsed)) {
        auto* item = new RailItem(this, entry.options, entry.isCategory, collapsed, d, nullptr);
        const QString key = targetKey(m_inputs.keys, entry.key);
        if (!key.isEmpty())
            item->setObjectName(key);
        layout->addWidget(item, 0, collapsed ? Qt::AlignHCenter : Qt::Alignment());
        m_items.push_back(item);
    }
}

// Throws the current widgets away and builds new ones from m_inputs. It can run while one of the
// old widgets is still handling an event, and it may be called any number of times.
void LateralMenuWidget::buildLayout()
{
    // Cleared before anything else: these are plain pointers to widgets about to be deleted, and
    // refreshMarks would follow them.
    m_items.clear();
    // A widget accepts no second layout, so the old one must go before the new one is made.
    // Deleting it leaves the child widgets alive for the loop below.
    delete layout();
    // Later, not at once: the chevron whose click asked for the new layout is still handling
    // that click.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The popup outlives a new layout. It can turn up among the direct children only when the
        // rail is itself the window.
        if (child == m_popup.data())
            continue;
        child->hide();
        // The old widget exists until the event loop runs again; without its name, a search by
        // object name finds the new element and not this one.
        child->setObjectName(QString());
        child->deleteLater();
    }
    // The hidden state returns early without setting the header, scroll area or fades, and the
    // sizing, painting and fade methods test for null.
    m_header = m_handle = m_topFade = m_bottomFade = nullptr;
    m_scroll = nullptr;
    // Two records for two checks: showEvent compares the window size, setInputs the whole source.
    m_builtFor = window()->size();
    m_builtFrom = layoutSource();
    const auto toggle = [this] {
        // A copy: the toggle hands the rail new inputs, which replace the one held.
        if (const std::function<void()> onToggle = m_inputs.onToggle)
            onToggle();
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    if (m_inputs.menuState == LateralMenuState::hidden) {
        // The same handle as the hidden properties panel's, pointing the other way.
        m_handle = new EditorPanelHandle(ShellIcons::chevronRight, toggle,
            i18n::currentText(QStringLiteral("fieldEditor.lateralMenu.showTools")),
            Qt::PointingHandCursor, this);
        outer->addWidget(m_handle);
        update();
        return;
    }

    const RailDimensions d = dimensions();
    const bool expanded = m_inputs.menuState == LateralMenuState::expanded;
    // The header reports hover under the id ":header" in the same variable as the tools, so the
    // header and a tool are never marked as hovered together.
    m_header = new ToolRailHeader(
        { .isExpanded = expanded,
            .title = i18n::currentText(QStringLiteral("fieldEditor.lateralMenu.title")),
            .tooltip
            = i18n::currentText(expanded ? QStringLiteral("fieldEditor.lateralMenu.hideNames")
                                         : QStringLiteral("fieldEditor.lateralMenu.showNames")),
            .shortcutLabel = QStringLiteral("Ctrl+B"),
            .onTap = toggle,
            .isHovered = false,
            .onHoverChanged =
                [this](bool hovered) {
                    if (hovered)
                        setHoveredTool(QStringLiteral(":header"));
                    else
                        clearHoveredTool(QStringLiteral(":header"));
                },
            .insets = expanded ? QMargins(d.spacing, 0, d.padding, 0) : QMargins(),
            .titleFontSize = d.fontSize },
        this);
    const QString headerKey
        = expanded ? m_inputs.keys.collapseChevron : m_inputs.keys.expandChevron;
    if (!headerKey.isEmpty())
        m_header->setObjectName(headerKey);
    outer->addWidget(m_header);

    m_scroll = new FramelessScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bar sits at the rail's left edge; the rows still read left to right.
    m_scroll->setLayoutDirection(Qt::RightToLeft);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new ChildPaintingWidget;
    content->setLayoutDirection(Qt::LeftToRight);
    content->setAutoFillBackground(false);
    auto* list = new QVBoxLayout(content);
    list->setSpacing(0);
    // Whole pixels, rounded down, because layout margins and spacings take integers.
    const int unit = static_cast<int>(d.spacing);
    if (expanded)
        list->setContentsMargins(unit, unit, unit, unit);
    else
        list->setContentsMargins(0, unit, 0, unit);

    const auto text = [](const char* key) { return i18n::currentText(QString::fromLatin1(key)); };
    if (expanded)
        addSection(list, "fieldEditor.lateralMenu.selection", d);
    addFixedTool(list, QStringLiteral("select"), mouseGlyph,
        text("fieldEditor.lateralMenu.selectTool"), m_inputs.keys.selectTool, !expanded);
    addFixedTool(list, QStringLiteral("multi_select"), ShellIcons::cropFree,
        text("fieldEditor.lateralMenu.multiSelect"), {}, !expanded);
    // The expanded rail parts its groups with titles and gaps. The collapsed one has no titles,
    // and draws its separator only when object tools precede it.
    if (expanded) {
        list->addSpacing(2 * unit);
        if (!m_inputs.isReadOnly) {
            addSection(list, "fieldEditor.lateralMenu.objects", d);
            addObjectTools(list, false);
        }
        list->addSpacing(2 * unit);
        addSection(list, "fieldEditor.lateralMenu.drawing", d);
    } else if (!m_inputs.isReadOnly) {
        addObjectTools(list, true);
        list->addWidget(new CollapsedSeparator(d, content));
    }
    addFixedTool(list, QStringLiteral("draw"), ShellIcons::brush,
        text("fieldEditor.lateralMenu.draw"), m_inputs.keys.drawTool, !expanded);
    addFixedTool(list, QStringLiteral("arrow"), ShellIcons::arrowForward,
        text("activities.tools.arrow"), m_inputs.keys.arrowTool, !expanded);
    addFixedTool(list, QStringLiteral("clear_drawings"), ShellIcons::inkEraserOff,
        text("fieldEditor.lateralMenu.clearTool"), m_inputs.keys.clearDrawingsTool, !expanded);
    // Set once the list is complete. The scroll area takes ownership of the content, and the
    // height read from it below covers every row.
    m_scroll->setWidget(content);
    // The scroll area fills its widget by default; the panel's own fill shows through.
    content->setAutoFillBackground(false);
    // As tall as the content, never taller than the space given.
    m_scroll->setMaximumHeight(content->sizeHint().height());
    // The list takes the free height up to its maximum; what is left goes to the empty stretch,
    // which keeps a short list at the top.
    outer->addWidget(m_scroll, 1);
    outer->addStretch(0);

    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
        [this] { updateScrollFades(); });
    // The range changes when the viewport or content is resized, which can start or end the need
    // to scroll without any change of the value.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this,
        [this] { updateScrollFades(); });
    m_topFade = new ScrollFade(true, this);
    m_bottomFade = new ScrollFade(false, this);
    // Must match the new, hidden bands. A true left from the old layout would look like "no
    // change" to updateScrollFades, and the new band would stay hidden.
    m_canScrollUp = m_canScrollDown = false;
    placeFades();
    update();
}

void LateralMenuWidget::rebuild()
{
    // Drops the earlier subscriptions first, so repeated calls do not pile them up.
    clearWatches();
    watch(currentToolProvider);
    watch(lastSelectedToolPerCategoryProvider);
    refreshMarks();
    // The scroll range is right only after the new rows have been laid out, so the fades wait for
    // the frame. The rail may be gone by then, hence the copied flag.
    Scheduler::current().addPostFrameCallback([this, alive = m_alive] {
        if (*alive)
            updateScrollFades();
    });
}

// Works out for each item which option it shows, whether it is active and whether it is hovered.
// Safe to repeat: it reads the state afresh and changes nothing but marks.
void LateralMenuWidget::refreshMarks()
{
    const QString current = container().read(currentToolProvider);
    const auto remembered = container().notifier(lastSelectedToolPerCategoryProvider);
    for (RailItem* item : m_items) {
        const auto& options = item->options();
        int index = 0;
        if (item->isCategory()) {
            // The first option's category stands for the whole item, so a category item must have
            // at least one option.
            const std::optional<QString> last = options.front().category
                ? remembered->getLastToolForCategory(*options.front().category)
                : std::nullopt;
            const ToolOption& shown = displayedOption(options, current, last);
            // displayedOption must return a reference into this same vector, not a copy: the index
            // is the distance from the first element, so the third option gives 2.
            index = static_cast<int>(&shown - options.data());
        }
        bool active = false;
        // A category is active when any of its options is the current tool, whichever one its
        // button shows.
        for (const ToolOption& option : options)
            active = active || option.id == current;
        const QString& shownId = options[static_cast<std::size_t>(index)].id;
        item->setMarks(index, active, !m_hoveredToolId.isEmpty() && m_hoveredToolId == shownId);
    }
    // The cast gives null while the rail is hidden and has no header. The fields are replaced only
    // when the hover really changed.
    if (auto* header = dynamic_cast<ToolRailHeader*>(m_header)) {
        const bool hovered = m_hoveredToolId == u":header";
        if (header->fields().isHovered != hovered) {
            ToolRailHeader::Fields fields = header->fields();
            fields.isHovered = hovered;
            header->setFields(std::move(fields));
        }
    }
}

void LateralMenuWidget::setHoveredTool(const QString& id)
{
    if (m_hoveredToolId == id)
        return;
    m_hoveredToolId = id;
    refreshMarks();
}

// Clears only the caller's own id. If the pointer goes from "draw" to "arrow" and arrow's enter is
// reported first, draw's late leave must not wipe out arrow's mark.
void LateralMenuWidget::clearHoveredTool(const QString& id)
{
    if (m_hoveredToolId != id)
        return;
    m_hoveredToolId.clear();
    refreshMarks();
}

// Drops whatever mark is left once the pointer is off the rail, even if the item itself never
// reported a leave.
void LateralMenuWidget::leaveEvent(QEvent* event)
{
    HolderWidget::leaveEvent(event);
    if (m_hoveredToolId.isEmpty())
        return;
    m_hoveredToolId.clear();
    refreshMarks();
}

// Carries out a pick: clears the selection if needed, remembers the tool for its category, makes
// it current and then tells the host.
void LateralMenuWidget::selectTool(const QString& toolId)
{
    if (!m_hoveredToolId.isEmpty() && m_hoveredToolId != toolId) {
        m_hoveredToolId.clear();
        refreshMarks();
    }
    // An action, not a tool: it returns before the selection, the current tool or the host's
    // callback is touched, so the user keeps the tool in hand.
    if (toolId == u"clear_drawings") {
        m_clearing = clearAllDrawings();
        return;
    }
    const QString current = container().read(currentToolProvider);
    // Going from "select" to "multi_select" keeps the selection; "select" to "draw" and "draw" to
    // "select" both clear it. The current tool must be read before setTool replaces it.
    if (!(isSelectionTool(current) && isSelectionTool(toolId)))
        container().notifier(selectionManagerProvider)->clearSelection();
    if (!m_inputs.activityId.isEmpty()) {
        if (const auto activity = ActivityRegistry::instance().tryGet(m_inputs.activityId)) {
            for (const ActivityTool& tool : activity->getAvailableTools()) {
                if (tool.id() != toolId)
                    continue;
                // A tool without a category has nothing to remember. The loop ends at the first
                // tool with this id either way.
                if (tool.category())
                    container()
                        .notifier(lastSelectedToolPerCategoryProvider)
                        ->setLastToolForCategory(*tool.category(), toolId);
                break;
            }
        }
    }
    container().notifier(currentToolProvider)->setTool(toolId);
    // Called after the provider is set, so a host that reads the current tool here gets the new
    // one.
    if (m_inputs.onToolSelected)
        m_inputs.onToolSelected(toolId);
}

// Runs on after the wait, when the rail may already be destroyed, so everything needed to check
// for that is copied into locals first. If the rail is gone or no longer shown, it ends without a
// message.
Task<void> LateralMenuWidget::clearAllDrawings()
{
    const StillShown shown = stillShown();
    // Captured now: the snack bar may have to show after the rail went.
    const AppSnack snack = AppSnack::of(this);
    const auto alive = m_alive;
    std::exception_ptr failure;
    try {
        co_await container().notifier(drawingLayerManagerProvider)->clearAllDrawings();
        if (!*alive || !shown)
            co_return;
        // The lesson's spotlight goes before it hears of the clear.
        try {
            // A failure here is swallowed on purpose by the inner handler: the drawings are
            // already cleared, and the lesson must still advance.
            if (container().read(tutorialGuidanceProvider))
                container().notifier(tutorialGuidanceProvider)->dismissHighlight();
        } catch (...) {
        }
        if (const auto ports = container().read(editorPortsProvider))
            ports->autoAdvance(QStringLiteral("drawingsCleared"));
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever was thrown is told, in words.
    if (failure && *alive && shown)
        AppSnack(snack).show(editorErrorColourLook(),
            i18n::currentText(
                QStringLiteral("fieldEditor.errorClearingDrawings"), userErrorText(failure)),
            {}, Scheduler::Milliseconds { 3000 });
}

void LateralMenuWidget::showToolPopup(RailItem* button)
{
    // Removes an open popup without reporting it closed, so moving straight from one category to
    // another gives the host a second "opened" with no "closed" between.
    removePopup();
    m_popup = new RailToolPopup(this, *button, window());
    if (m_inputs.onToolPopupOpened)
        m_inputs.onToolPopupOpened();
}

void LateralMenuWidget::removePopup()
{
    if (!m_popup)
        return;
    m_popup->hide();
    // Deleted later because the call can come from the popup's own event handler. m_popup is
    // emptied at once, so toolPopup() is null right away.
    m_popup->deleteLater();
    m_popup = nullptr;
}

void LateralMenuWidget::closeToolPopup()
{
    // With nothing open the host is not told, so repeated calls report one closing once.
    if (!m_popup)
        return;
    removePopup();
    if (m_inputs.onToolPopupClosed)
        m_inputs.onToolPopupClosed();
}

void LateralMenuWidget::updateScrollFades()
{
    if (!m_scroll)
        return;
    const QScrollBar* bar = m_scroll->verticalScrollBar();
    // Five pixels of slack at either end. With a maximum of 120 the top band shows from 6 on and
    // the bottom one up to 114; a list that fits has maximum 0 and shows neither.
    const bool up = bar->value() > 5;
    const bool down = bar->value() < bar->maximum() - 5;
    if (up != m_canScrollUp) {
        m_canScrollUp = up;
        m_topFade->setVisible(up);
    }
    if (down != m_canScrollDown) {
        m_canScrollDown = down;
        m_bottomFade->setVisible(down);
    }
    if (up || down)
        placeFades();
}

// The bands belong to no layout, so they are placed by hand over the list's two ends.
void LateralMenuWidget::placeFades()
{
    if (!m_scroll || !m_topFade)
        return;
    const int top = m_header ? m_header->sizeHint().height() : 0;
    // The list ends at the rail's bottom or at its own last row, whichever comes first: header 48,
    // list 200 and rail 400 give 248, so the lower band starts at 224.
    const int bottom = std::min(height(), top + m_scroll->maximumHeight());
    m_topFade->setGeometry(0, top, width(), static_cast<int>(fadeHeight));
    m_bottomFade->setGeometry(
        0, bottom - static_cast<int>(fadeHeight), width(), static_cast<int>(fadeHeight));
    m_topFade->raise();
    m_bottomFade->raise();
}

void LateralMenuWidget::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    placeFades();
}

void LateralMenuWidget::showEvent(QShowEvent* event)
{
    HolderWidget::showEvent(event);
    // The sizes follow the window; a rail built before it was placed builds again.
    if (window()->size() != m_builtFor
        && railDimensionsFor(QSizeF(window()->size())) != railDimensionsFor(QSizeF(m_builtFor))) {
        // Both calls are needed: the first makes unmarked items, the second marks them and
        // schedules the fades.
        buildLayout();
        rebuild();
    }
}

void LateralMenuWidget::paintEvent(QPaintEvent* event)
{
    if (m_inputs.menuState == LateralMenuState::hidden)
        return;
    // The height the panel would need unscrolled. It is part of the drawing's key because
    // paintPanel's result depends on it.
    const int content = (m_header ? m_header->sizeHint().height() : 0)
        + (m_scroll ? m_scroll->maximumHeight() : 0);
    // Painted with the window on every playback step; the header is painted over the panel.
    QPainter painter(this);
    m_drawing.paint(painter, size(), devicePixelRatioF(), lookKey(content),
        [this, content](QPainter& picture) { paintPanel(picture, content); });
    paintParentPainted(*this, painter, event->rect());
}

QRectF LateralMenuWidget::panelShape() const
{
    if (m_inputs.menuState == LateralMenuState::hidden)
        return {};
    const int content = (m_header ? m_header->sizeHint().height() : 0)
        + (m_scroll ? m_scroll->maximumHeight() : 0);
    // Must stay the same rectangle as the one paintPanel rounds, or the shadow would not fit the
    // panel. A rail 200 wide gives x from -16 to 200.
    return QRectF(-16, 0, width() + 16, std::min(height(), content));
}

void LateralMenuWidget::paintPanel(QPainter& painter, int content)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const int top = 0;
    const QRectF panel(0, top, width(), std::min(height(), content));
    QPainterPath path;
    // Rounded on the right only: the rail leans on the window's left edge.
    path.addRoundedRect(panel.adjusted(-16, 0, 0, 0), 16, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(EditorChrome::editorPanelColor(currentTheme()));
    // The rounded shape starts 16 px left of the rail with a radius of 16, so its left curves lie
    // wholly outside; cutting it to the panel leaves a straight left edge.
    painter.drawPath(path.intersected([&] {
        QPainterPath clip;
        clip.addRect(panel);
        return clip;
    }()));
}

} // namespace velmora
