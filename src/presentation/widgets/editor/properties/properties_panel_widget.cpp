/*
 * Builds the editor's tabbed side panel and the global size control that heads its first tab.
 * State comes from the container's providers: a watched change leads to `rebuild`, which settles
 * the tab set from the window width, the read-only flag and the video reference, and then refills
 * the properties tab. That refill condenses selection, frame and activity into a text key; a
 * changed key replaces the content widget, an equal one refreshes it in place. User input goes the
 * other way, into the providers, the editor session or the trajectory actions. Signals that come
 * from building the tabs or from setting the slider in code are held back, so they are not taken
 * for user input.
 */
#include "presentation/widgets/editor/properties/properties_panel_widget.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/history/history_panel.h"
#include "presentation/widgets/editor/layers/layers_panel.h"
#include "presentation/widgets/editor/properties/group_properties_section.h"
#include "presentation/widgets/editor/properties/object_properties_card.h"
#include "presentation/widgets/editor/properties/object_reads.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/ui_text.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/video/video_panel_widget.h"
#include "presentation/widgets/video/video_readonly_panel_widget.h"

#include "domain/document/live_document.h"
#include "domain/editor/editor_session_controller.h"
#include "domain/editor/global_object_scale.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/editor/trajectory_actions.h"
#include "domain/neighbours/video_transport.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/strategy_object.h"

#include "core/errors/error_handler.h"
#include "core/platform/editor_ports.h"

#include "i18n/error_texts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// A lesson points at a tab, which is no widget of its own: this stand-in lies over the tab in
// the bar, carries the tab's target name and lets the pointer through to the bar.
class TabTarget final : public QWidget {
public:
    // The bar is the parent, so it deletes this widget. `index` is fixed for life: when the set of
    // tabs changes, `rebuildTabs` discards the old targets and makes new ones instead of
    // renumbering them.
    TabTarget(QTabBar* bar, int index, const char* name)
        : QWidget(bar)
        , m_bar(bar)
        , m_index(index)
    {
        setObjectName(QString::fromLatin1(name));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->installEventFilter(this);
        follow();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_bar
            && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest
                || event->type() == QEvent::Show))
            follow();
        // The filter just observes; returning false lets the bar handle its own resize, layout and
        // show events.
        return false;
    }

private:
    // `tabRect` answers in the bar's coordinates, which are also this child's parent coordinates,
    // so no mapping is needed.
    void follow() { setGeometry(m_bar->tabRect(m_index)); }

    QTabBar* m_bar;
    int m_index;
};

constexpr char32_t tuneGlyph = 0xE429;
constexpr char32_t layersGlyph = 0xE53B;
constexpr char32_t historyGlyph = 0xE889;

// Each tab draws its icon above its label: four labels side by side already fill the narrow
// panel, so the icon takes height, not width.
class StackedTabBar final : public QTabBar {
public:
    static constexpr int iconSize = 18;
    static constexpr int iconGap = 2;

    using QTabBar::QTabBar;

    // The glyph is kept as the tab's data, so it stays with its tab when a removal shifts the
    // indexes. A tab with no data reads back as 0.
    void setGlyph(int index, char32_t glyph) { setTabData(index, static_cast<uint>(glyph)); }
    char32_t glyph(int index) const { return tabData(index).toUInt(); }

protected:
    QSize tabSizeHint(int index) const override
    {
        // Adds 18 + 2 = 20 px of height and no width; `paintEvent` spends the same 20 px on icon
        // and gap, so the two must change together.
        return QTabBar::tabSizeHint(index) + QSize(0, iconSize + iconGap);
    }
    // The minimum needs the same extra height as the normal hint, or a tab squeezed to its minimum
    // would have no room for the icon row.
    QSize minimumTabSizeHint(int index) const override
    {
        return QTabBar::minimumTabSizeHint(index) + QSize(0, iconSize + iconGap);
    }

    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        const AppTheme& theme = currentTheme();
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab option;
            initStyleOption(&option, i);
            const QString label = option.text;
            // The style draws the tab's ground and its selection line; the content is ours.
            option.text.clear();
            option.icon = QIcon();
            painter.drawControl(QStyle::CE_TabBarTabShape, option);
            // The style option already knows which tab is current; the same flag picks the accent
            // colour and the heavier label font.
            const bool selected = option.state & QStyle::State_Selected;
            const QColor color = selected ? editorAccent(theme) : theme.scheme.onSurfaceVariant;
            // The content starts 6 px inside the tab: the icon row covers the first 18 px, and
            // after the 2 px gap the label begins 26 px below the tab's top edge. The style sheet
            // set in the panel's constructor pads the tabs by the same 6 px, which is where the
            // size hints get this room from.
            const QRect inner = option.rect.adjusted(6, 6, -6, -6);
            painter.setPen(color);
            painter.setFont(iconFont(iconSize));
            painter.drawText(QRect(inner.left(), inner.top(), inner.width(), iconSize),
                Qt::AlignCenter, glyphText(glyph(i)));
            QFont font = this->font();
            font.setPixelSize(12);
            font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
            painter.setFont(font);
            // The label may use the tab's whole width: a selected label grows semi-bold.
            const QRect text = inner.adjusted(-3, iconSize + iconGap, 3, 0);
            // The text is shortened with the metrics of the very font it is painted in. For a tab
            // 80 px wide, `inner` is 68 px and the label may take 74 px before it is elided.
            painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                QFontMetrics(font).elidedText(label, Qt::ElideRight, text.width()));
        }
    }
};

// A tab widget on the stacked bar (the bar can be set only from within).
class StackedTabs final : public QTabWidget {
public:
    explicit StackedTabs(QWidget* parent)
        : QTabWidget(parent)
    {
        // Qt requires a custom bar to be set before the first tab is added, hence in the
        // constructor.
        setTabBar(new StackedTabBar(this));
    }
    // Hides the non-virtual `QTabWidget::addTab`, so a call through a plain `QTabWidget` pointer
    // would leave the tab without its glyph; `rebuildTabs` casts back to this class for that
    // reason. The cast to `StackedTabBar` holds because the constructor installed that bar.
    int addTab(QWidget* page, const QString& label, char32_t glyph)
    {
        const int index = QTabWidget::addTab(page, label);
        static_cast<StackedTabBar*>(tabBar())->setGlyph(index, glyph);
        return index;
    }
};

// In the window's width, not the panel's. The comparison is strict, so a window of exactly 600 px
// still counts as wide.
constexpr int narrowWidth = 600;
constexpr char32_t photoSizeGlyph = 0xE3F4;
constexpr char32_t trendingFlatGlyph = 0xE8E4;

// The label comes back without a parent; the caller has to put it into a layout or set a parent,
// which then owns it. The colour is written with its alpha, so the half-transparent tones of the
// no-selection state survive the style sheet.
QLabel* panelLabel(const QString& content, int pixelSize, int weight, const QColor& color)
{
    auto* shown = new QLabel(content);
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    shown->setFont(font);
    shown->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return shown;
}

// The wheel's vertical delta in the sense of scrolling: positive when scrolling down.
double scrollDeltaY(const QWheelEvent& event)
{
    // Touchpads may report exact pixels, while an ordinary wheel reports just an angle, so the
    // angle is the fallback. Qt counts turning away from the user as positive: one notch up, 120,
    // comes out as -120. The two units differ in size, so callers should rely on the sign.
    const QPoint pixels = event.pixelDelta();
    return -(pixels.isNull() ? event.angleDelta().y() : pixels.y());
}

// The one object the selection names, read from the live document; none for any other
// selection or an entry that cannot be read.
std::optional<StrategyObject> selectedObject(
    const std::vector<QString>& ids, const std::shared_ptr<Json>& document)
{
    // Two or more ids give no object here; `fillPropertiesTab` handles them as a group.
    if (ids.size() != 1 || !document || !document->is_object())
        return std::nullopt;
    const auto objects = document->find("objects");
    if (objects == document->end() || !objects->is_object())
        return std::nullopt;
    const auto entry = objects->find(ids.front().toStdString());
    if (entry == objects->end())
        return std::nullopt;
    // A failed read counts as no object. With one such id selected, `fillPropertiesTab` arrives at
    // the key "none" and shows the no-selection state instead of letting the exception out of a
    // rebuild.
    try {
        return *readStrategyObject(*entry);
    } catch (...) {
        return std::nullopt;
    }
}

// The card that holds the selection's actions; shown empty when none applies.
class ActionsCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { paintPanelCard(*this); }
};

} // namespace

// Plain pointers to widgets that Qt's parent chain owns; destroying `Parts` deletes none of them.
// The constructor fills them all before its first `rebuild`, which uses them without a null check.
class GlobalScaleControl::Parts {
public:
    QWidget* header = nullptr;
    QLabel* percent = nullptr;
    QSlider* slider = nullptr;
    // The percentage over the handle while it is held.
    QLabel* valueLabel = nullptr;
};

GlobalScaleControl::GlobalScaleControl(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
    , m_parts(std::make_unique<Parts>())
{
    setObjectName(QString::fromLatin1(PropertiesPanelWidget::globalSizeKey));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    m_parts->header = new QWidget(this);
    auto* row = new QHBoxLayout(m_parts->header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new IconLabel(photoSizeGlyph, 16, m_parts->header);
    icon->setColor(editorAccent(theme));
    row->addWidget(icon);
    auto* title
        = panelLabel(uiText("fieldEditor.properties.globalSize"), 13, 600, theme.scheme.onSurface);
    // A small minimum lets the title be cut off in a narrow panel instead of its full text width
    // forcing the panel wider.
    title->setMinimumWidth(10);
    row->addWidget(title, 1);
    m_parts->percent = panelLabel({}, 13, 600, editorAccent(theme));
    row->addWidget(m_parts->percent);
    column->addWidget(m_parts->header);
    m_parts->slider = new QSlider(Qt::Horizontal, this);
    // The slider counts tenths: step 3 is a scale of 0.3, shown as 30%. Starting at 1 keeps the
    // scale from reaching zero. Setting the range moves the slider from its initial 0 to 1 and
    // emits `valueChanged`, so the handler that writes the provider has to be connected after this
    // line.
    m_parts->slider->setRange(1, 10);
    m_parts->slider->setPageStep(1);
    column->addWidget(m_parts->slider);
    connect(m_parts->slider, &QSlider::valueChanged, this, [this](int step) {
        this->container().notifier(globalObjectScaleProvider)->set(step / 10.0);
    });
    m_parts->valueLabel = panelLabel({}, 12, 600, theme.scheme.onPrimary);
    // The label is a child of the whole control and sits in no layout, so `placeValueLabel` can
    // move it freely, even over the header.
    m_parts->valueLabel->setParent(this);
    m_parts->valueLabel->setObjectName(QStringLiteral("globalSizeValue"));
    m_parts->valueLabel->setAlignment(Qt::AlignCenter);
    m_parts->valueLabel->setAutoFillBackground(true);
    QPalette bubble = m_parts->valueLabel->palette();
    bubble.setColor(QPalette::Window, editorAccent(theme));
    m_parts->valueLabel->setPalette(bubble);
    m_parts->valueLabel->hide();
    // The press has its own connection because holding the handle still emits no `sliderMoved`;
    // the label should appear before the first movement.
    connect(m_parts->slider, &QSlider::sliderPressed, this, [this] { placeValueLabel(); });
    connect(m_parts->slider, &QSlider::sliderMoved, this, [this] { placeValueLabel(); });
    connect(
        m_parts->slider, &QSlider::sliderReleased, this, [this] { m_parts->valueLabel->hide(); });
    // Sets the first percentage and handle position and registers the watch on the scale.
    rebuild();
}

// Defined here because `Parts` is complete only in this file, and the `unique_ptr` needs the full
// type to delete it.
GlobalScaleControl::~GlobalScaleControl() = default;

QString GlobalScaleControl::percentText() const
{
    return m_parts->percent->text();
}

bool GlobalScaleControl::isHeaderShown() const
{
    // Asks for the header's own hidden flag, so the answer holds even while the control as a whole
    // is not on screen.
    return !m_parts->header->isHidden();
}

void GlobalScaleControl::rebuild()
{
    // The watch below is made again on every run, so the one from the run before is dropped first.
    clearWatches();
    // A stored scale outside the slider's range is shown as the nearest end and left as it is in
    // the provider: 1.4 reads 100% with the handle at step 10.
    const double scale = std::clamp(watch(globalObjectScaleProvider), 0.1, 1.0);
    const QString percent = QString::number(std::lround(scale * 100)) + u'%';
    m_parts->percent->setText(percent);
    m_parts->valueLabel->setText(percent);
    if (m_parts->slider->isSliderDown())
        placeValueLabel();
    // Without the block, `setValue` would emit `valueChanged` and write the rounded step back. A
    // scale of 0.34 shows 34% with the handle at step 3; unblocked, merely showing it would turn
    // it into 0.3.
    const QSignalBlocker block(m_parts->slider);
    m_parts->slider->setValue(static_cast<int>(std::lround(scale * 10)));
}

QString GlobalScaleControl::shownValueLabel() const
{
    return m_parts->valueLabel->isVisible() ? m_parts->valueLabel->text() : QString();
}

// Asks the style where the handle is and centres the label above it, so the result follows
// whatever handle size the style uses. Called on press, on every move and from `rebuild` while the
// slider is held.
void GlobalScaleControl::placeValueLabel()
{
    QLabel& label = *m_parts->valueLabel;
    QSlider& slider = *m_parts->slider;
    // `QSlider::initStyleOption` is protected, so the fields that decide the handle's place are
    // filled in by hand.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    const QRect handle = slider.style()->subControlRect(
        QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
    // Uses the position under the pointer, so step 7 reads 70%. The text is set before
    // `adjustSize`, because the label's size, and from it the placement, depends on the text.
    label.setText(QString::number(slider.sliderPosition() * 10) + u'%');
    label.adjustSize();
    label.resize(label.width() + 12, label.height() + 4);
    const QPoint centre = slider.mapTo(this, handle.center());
    const int top = slider.mapTo(this, handle.topLeft()).y() - label.height() - 2;
    // Keeps the label inside the control. With a width of 200, a label of 40 and a handle centre
    // at 10, the wanted left edge of -10 becomes 0; the rightmost is 160. The inner `max` keeps
    // the upper bound from falling below 0 when the label is wider than the control, since
    // `std::clamp` needs ordered bounds.
    label.move(std::clamp(centre.x() - label.width() / 2, 0, std::max(0, width() - label.width())),
        std::max(0, top));
    label.show();
    label.raise();
}

void GlobalScaleControl::wheelEvent(QWheelEvent* event)
{
    const double dy = scrollDeltaY(*event);
    // Accepted even when there is no vertical movement, so that the surrounding scroll area does
    // not scroll with the same wheel event.
    event->accept();
    if (dy == 0)
        return;
    // Scrolling down shrinks and scrolling up grows, one step per event however large its delta.
    // The sum is rounded to a tenth, so an odd start lands on a mark: from 0.34, up gives 0.4 and
    // down gives 0.2. At 1.0 a further step up stays at 1.0.
    const double scale = container().read(globalObjectScaleProvider);
    // Whole steps of a tenth, so that repeated steps never drift off the slider's marks.
    const double next = std::clamp(std::round((scale + (dy > 0 ? -0.1 : 0.1)) * 10) / 10, 0.1, 1.0);
    container().notifier(globalObjectScaleProvider)->set(next);
}

void GlobalScaleControl::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    // The header needs more than 100 px inside the box.
    m_parts->header->setVisible(contentsRect().width() - 24 > 100);
}

void GlobalScaleControl::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel line is centred on its path, so the rectangle is drawn half a pixel inside the
    // widget to keep the border sharp and unclipped.
    painter.setPen(QPen(withAlpha(editorAccent(theme), 0.3), 1));
    painter.setBrush(withAlpha(editorAccent(theme), 0.06));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

PropertiesPanelWidget::PropertiesPanelWidget(
    state::ProviderContainer& container, bool isReadOnly, bool isTemplate, QWidget* parent)
    : HolderWidget(container, parent)
    , m_isReadOnly(isReadOnly)
    , m_isTemplate(isTemplate)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_tabs = new StackedTabs(this);
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(true);
    // Four tabs share a narrow panel: long labels are shortened rather than scrolled.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setElideMode(Qt::ElideRight);
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { font-weight: 400; font-size: 12px; padding: 6px 6px; } "
                       "QTabBar::tab:selected { font-weight: 600; }"));
    outer->addWidget(m_tabs);
    // Connected before the first `rebuild`, so `tabChanged` also hears the changes caused by
    // building the tabs; `m_building` is what tells those apart from a user's choice.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
    tabFocusOnlyControls(this);
    // Watched once for the panel's life: a watch made afresh on every key costs more than the
    // card's refresh.
    watch(selectionManagerProvider);
    // The watched values are ignored here; `rebuild` and `fillPropertiesTab` fetch them with
    // `read`. Unlike the size control, this class must not call `clearWatches` in `rebuild`, since
    // nothing would set these watches up again.
    watch(currentStrategyProvider);
    watch(objectStateManagerProvider);
    watch(currentTimelineFrameProvider);
    watch(videoReferenceProvider);
    rebuild();
}

PropertiesPanelWidget::~PropertiesPanelWidget()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

bool PropertiesPanelWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Crossing 600 px of window width adds or removes the Video tab.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize)
        rebuild();
    return false;
}

void PropertiesPanelWidget::rebuild()
{
    const auto video = container().read(videoReferenceProvider);
    // The top-level window changes when the panel is placed into another one; without a parent it
    // is the panel itself. Each run therefore compares it and moves the resize filter along, so
    // that the width is followed on the right window.
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    const bool narrow = window()->width() < narrowWidth;
    const bool showVideo = !narrow && (!m_isReadOnly || video.has_value());
    // The read-only flag is fixed, so the number of tabs tells the tabs.
    const qsizetype tabCount = 2 + (m_isReadOnly ? 0 : 1) + (showVideo ? 1 : 0);
    // Editing gives 4 tabs in a wide window and 3 in a narrow one; read-only gives 3 or 2,
    // depending on the video. On the first run `m_tabIds` is empty, so the tabs are certain to be
    // built. An equal count leaves the pages alone and keeps their scroll position and input.
    if (tabCount != m_tabIds.size()) {
        QStringList ids { QStringLiteral("properties"), QStringLiteral("layers") };
        if (!m_isReadOnly)
            ids << QStringLiteral("history");
        if (showVideo)
            ids << QStringLiteral("video");
        rebuildTabs(ids);
        m_tabIds = ids;
    }
    fillPropertiesTab();
}

void PropertiesPanelWidget::rebuildTabs(const QStringList& ids)
{
    // Removing and adding tabs makes the tab widget emit `currentChanged`. While the flag is set,
    // `tabChanged` neither overwrites the remembered index nor reports a selection.
    m_building = true;
    // By its type: the bar's own children (its scroll buttons) stay.
    for (QWidget* child : m_tabs->tabBar()->findChildren<QWidget*>()) {
        if (auto* stale = dynamic_cast<TabTarget*>(child)) {
            stale->hide();
            // `deleteLater` leaves the old target alive until control returns to the event loop.
            // Clearing its name at once keeps a search by name from finding it beside its
            // replacement.
            stale->setObjectName(QString());
            stale->deleteLater();
        }
    }
    // `removeTab` does not delete the page, so that is done here, and the remaining tabs move
    // down, so index 0 is the next one. Deletion is deferred because the rebuild may have been set
    // off from inside a widget on that page.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    auto* tabs = static_cast<StackedTabs*>(m_tabs);
    for (const QString& id : ids) {
        if (id == u"properties") {
            // `setWidget` below gives this page to the scroll area, so it goes away with its tab.
            // The new pointer is also the sign by which `fillPropertiesTab` sees that the column
            // has to be filled from scratch.
            m_propertiesPage = new QWidget;
            auto* scroll = new QScrollArea;
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidgetResizable(true);
            scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            scroll->setWidget(m_propertiesPage);
            m_propertiesColumn = new QVBoxLayout(m_propertiesPage);
            m_propertiesColumn->setContentsMargins(12, 12, 12, 12);
            m_propertiesColumn->setSpacing(10);
            tabs->addTab(scroll, uiText("fieldEditor.properties.objectProperties"), tuneGlyph);
        } else if (id == u"layers") {
            auto* layers = new LayersPanel(container(), m_isTemplate);
            // The target takes the index that `addTab` returns, so the tab is in the bar before
            // the target first measures it.
            new TabTarget(m_tabs->tabBar(),
                tabs->addTab(layers, uiText("fieldEditor.properties.layers"), layersGlyph),
                layersTabKey);
        } else if (id == u"history") {
            tabs->addTab(new HistoryPanel(container()), uiText("fieldEditor.properties.history"),
                historyGlyph);
        } else {
            QWidget* video = m_isReadOnly
                ? static_cast<QWidget*>(new VideoReadonlyPanelWidget(container()))
                : new VideoPanelWidget(container());
            new TabTarget(m_tabs->tabBar(),
                tabs->addTab(video, uiText("fieldEditor.properties.video"), ShellIcons::videocam),
                videoTabKey);
        }
    }
    const int remembered
        = container().notifier(editorSessionControllerProvider)->propertiesTabIndex();
    // A remembered 3 (Video) with three tabs selects index 2. Because `m_building` is still set,
    // the session keeps the 3, and a window made wide again returns to Video unless another tab
    // was chosen meanwhile.
    m_tabs->setCurrentIndex(std::clamp(remembered, 0, static_cast<int>(ids.size()) - 1));
    m_building = false;
}

void PropertiesPanelWidget::fillPropertiesTab()
{
    // Null until `rebuildTabs` has made the properties page.
    if (!m_propertiesColumn)
        return;
    const auto selection = container().read(selectionManagerProvider);
    const std::vector<QString> ids
        = selection ? selection->selectedObjectIds() : std::vector<QString> {};
    const std::shared_ptr<Json> document
        = container().notifier(currentStrategyProvider)->document();
    const auto object = selectedObject(ids, document);
    const int frame = container().read(currentTimelineFrameProvider);
    const auto states = container().read(objectStateManagerProvider);
    const std::optional<ObjectState> state
        = object ? states->getObjectState(object->id(), frame) : std::nullopt;

    // `m_filledPage` is compared and not dereferenced, so it may point at a page that has since
    // been deleted.
    if (m_filledPage != m_propertiesPage) {
        // A new page: its column is empty.
        m_filledPage = m_propertiesPage;
        // The old content belonged to the old page and is deleted with it, so the pointer is just
        // dropped. An empty key matches none of the keys formed below, which forces new content.
        // The size control takes slot 0, the actions slot 1 and the stretch stays last, which is
        // why content is inserted at 2.
        m_content = nullptr;
        m_contentKey.clear();
        m_propertiesColumn->addWidget(new GlobalScaleControl(container(), m_propertiesPage));
        buildSelectionActions();
        m_propertiesColumn->addWidget(m_actions);
        m_propertiesColumn->addStretch(1);
    }
    refreshSelectionActions(ids, state && state->trajectoryIn().has_value());

    QString key;
    std::optional<GroupSelectionInfo> group;
    // The key names what the content is built for. Moving an object within frame 3 keeps the key
    // and refreshes its card; going to frame 4, or changing the activity, changes the key and
    // makes a new card. An object without a state in this frame, or one in read-only mode, gets
    // "nothing" and no content.
    if (object && state && !m_isReadOnly) {
        const QString activity
            = document && document->contains("activityId") && (*document)["activityId"].is_string()
            ? toQString((*document)["activityId"].get<std::string>())
            : QString();
        key = QStringLiteral("single|%1|%2|%3|%4")
                  .arg(object->id(), enumName(object->type()))
                  .arg(frame)
                  .arg(activity);
    } else if (ids.size() > 1 && !m_isReadOnly) {
        // `objects` is a reference, so the empty fallback must outlive the expression; being
        // static, it does, and the document's objects need no copy.
        static const Json noObjects = Json::object();
        const Json& objects
            = document && document->contains("objects") ? (*document)["objects"] : noObjects;
        group = GroupSelectionHelper::analyze(frame, *states, objects, ids);
        key = group ? QStringLiteral("group|") + GroupPropertiesSection::rowsKey(*group)
                    : QStringLiteral("nothing");
    } else if (!object) {
        key = QStringLiteral("none");
    } else {
        key = QStringLiteral("nothing");
    }

    if (key != m_contentKey) {
        // Stored before the content is made, so a later run with the same key takes the refresh
        // branch.
        m_contentKey = key;
        if (m_content) {
            // Hidden at once, so it takes no space beside its successor until the deferred
            // deletion. Deferring matters when the change came from a control inside this very
            // widget.
            m_content->hide();
            m_content->deleteLater();
            m_content = nullptr;
        }
        // A "single|" key is formed only when both object and state exist, so `*object` is valid
        // here and in the refresh below. "nothing" matches no branch and leaves `m_content` null.
        if (key.startsWith(u"single|"))
            m_content = new ObjectPropertiesCard(
                container(), m_fingerprint, *object, state, frame, m_propertiesPage);
        else if (group)
            m_content = new GroupPropertiesSection(container(), *group, m_propertiesPage);
        else if (key == u"none")
            m_content = noSelectionState();
        if (m_content)
            m_propertiesColumn->insertWidget(2, m_content);
    } else if (auto* card = dynamic_cast<ObjectPropertiesCard*>(m_content)) {
        card->refresh(*object, state);
    } else if (auto* section = dynamic_cast<GroupPropertiesSection*>(m_content)) {
        // An equal group key means `group` was set in this run too, so it can be dereferenced.
        section->refresh(*group);
    }

    // The text fields follow the document unless the change is the panel's own write.
    if (!object) {
        // Forgetting the last object makes the next one selected count as changed, even if it is
        // the same object again, so its text fields are filled.
        m_fingerprint = {};
        return;
    }
    const QString properties = object->properties().toString();
    // All three parts must match to skip the refill; another object, another modification time or
    // other properties each bring the texts up to date.
    if (m_fingerprint.objectId == object->id() && m_fingerprint.modifiedAt == object->modifiedAt()
        && m_fingerprint.properties == properties)
        return;
    m_fingerprint = { object->id(), object->modifiedAt(), properties };
    if (auto* card = dynamic_cast<ObjectPropertiesCard*>(m_content))
        card->fillTexts(*object);
}

void PropertiesPanelWidget::buildSelectionActions()
{
    m_actions = new ActionsCard(m_propertiesPage);
    m_actions->setObjectName(QStringLiteral("selectionActions"));
    auto* inside = new QVBoxLayout(m_actions);
    inside->setContentsMargins(12, 12, 12, 12);
    auto* buttons = new QWidget(m_actions);
    inside->addWidget(buttons);
    auto* row = new WrapLayout(buttons, 8, 8);
    const QColor accent = editorAccent(currentTheme());
    // Makes one outlined button and adds it to the wrapping row; the name is the object name by
    // which the button can be found.
    const auto button = [&](char32_t glyph, const QString& label, const char* name) {
        auto* shown = new QPushButton(glyphIcon(glyph, accent, 16), label, buttons);
        shown->setObjectName(QString::fromLatin1(name));
        shown->setProperty("buttonKind", QStringLiteral("outlined"));
        shown->setCursor(Qt::PointingHandCursor);
        shown->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; border-radius: 8px; "
                                            "border: 1px solid %1; font-size: 12px; }")
                                 .arg(withAlpha(accent, 0.6).name(QColor::HexArgb)));
        row->addWidget(shown);
        return shown;
    };
    // These texts have no entry in the language files.
    m_straighten = button(trendingFlatGlyph, QStringLiteral("Straighten trajectory"), "straighten");
    m_reset = button(ShellIcons::restartAlt, QStringLiteral("Reset position"), "resetPosition");
    // Each press acts on the selection as the card last showed it, inside the press.
    connect(m_straighten, &QPushButton::clicked, this, [this] {
        if (m_actionIds.size() != 1)
            return;
        // Qt does not support exceptions leaving a slot, so a failure is passed to the error
        // handler here. The reset button does the same.
        try {
            straightenTrajectory(container(), m_actionIds.front());
        } catch (...) {
            ErrorHandler::handleError(std::current_exception());
        }
    });
    connect(m_reset, &QPushButton::clicked, this, [this] {
        try {
            resetObjectsToPreviousKeyframe(container(), m_actionIds);
        } catch (...) {
            ErrorHandler::handleError(std::current_exception());
        }
    });
}

void PropertiesPanelWidget::refreshSelectionActions(
    const std::vector<QString>& ids, bool hasIncomingPath)
{
    // Copied before the visibility is decided, so the ids match what the buttons show when they
    // are pressed.
    m_actionIds = ids;
    const bool shown = !ids.empty() && !m_isReadOnly;
    // Stays false for an empty selection, in read-only mode and when the check throws, and the
    // reset button is then hidden.
    bool canReset = false;
    if (shown) {
        try {
            canReset = canResetObjectsToPreviousKeyframe(container(), ids);
        } catch (...) {
            // Keyframes that cannot be read offer no reset.
        }
    }
    m_straighten->setVisible(shown && ids.size() == 1 && hasIncomingPath);
    m_reset->setVisible(canReset);
    m_actions->setVisible(shown);
}

// Returns a new widget on the properties page; `fillPropertiesTab` keeps it as the content and
// deletes it when the key changes.
QWidget* PropertiesPanelWidget::noSelectionState()
{
    auto* box = new QWidget(m_propertiesPage);
    box->setObjectName(QStringLiteral("noSelection"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 40, 0, 0);
    const AppTheme& theme = currentTheme();
    const QColor dimmed = withAlpha(theme.scheme.onSurface, 0.6);
    auto* icon = new IconLabel(ShellIcons::touchApp, 48, box);
    icon->setColor(withAlpha(theme.scheme.onSurface, 0.25));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addWidget(
        panelLabel(uiText("fieldEditor.properties.noObjectsSelected"), 15, 600, dimmed), 0,
        Qt::AlignHCenter);
    auto* hint = panelLabel(uiText("fieldEditor.properties.selectObjectToView"), 12, 400, dimmed);
    // Wrapping lets the hint use several lines in the narrow panel rather than widen it.
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    return box;
}

void PropertiesPanelWidget::tabChanged(int index)
{
    // Qt reports -1 once the last tab has been removed, as happens at the start of a rebuild.
    if (index < 0)
        return;
    // Remembered by position, so index 2 is History when editing and Video in read-only mode.
    if (!m_building)
        container().notifier(editorSessionControllerProvider)->setPropertiesTabIndex(index);
    // `m_tabIds` is assigned after `rebuildTabs` returns, so during a build it may not describe
    // the tabs in the bar; the bounds check guards the lookup below. A click on the second tab
    // stores 1 and reports "layers".
    if (m_building || index >= m_tabIds.size())
        return;
    if (const auto ports = container().read(editorPortsProvider))
        ports->autoAdvance(QStringLiteral("tabSelected"), m_tabIds[index]);
}

} // namespace velmora
