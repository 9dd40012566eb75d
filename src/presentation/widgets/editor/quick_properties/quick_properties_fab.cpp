/*
 * Draws a small rounded bar of quick controls for the selected object or group and writes the
 * user's changes back through GroupUpdates and PropertyUpdates. The centre is rebuild(): it reads
 * the providers, sums up the needed set of controls in a key, recreates the widgets when that key
 * differs from the last one, and then runs the refreshers that put current values into them. Strip
 * is the shared state: refreshers and click handlers hold a reference to it, so they see what the
 * latest rebuild() stored and not what was there when they were connected. setFields() swaps the
 * selection and forces new controls. The same outline path serves the fill, the border and the
 * shadow, and its corner radii are animated.
 */
#include "presentation/widgets/editor/quick_properties/quick_properties_fab.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/editor/rail/panel_tones.h"

#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/chrome/tab_focus_controls.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/group_selection.h"
#include "presentation/widgets/editor/properties/object_reads.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/editor/properties/property_updates.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/object_property.h"
#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "core/platform/editor_ports.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace velmora {

namespace {

// The accent as an icon on the bar's surface.
QColor panelInk()
{
    // Looked up on each call, so a refresher that runs again takes the theme in force at that
    // moment.
    const AppTheme& theme = currentTheme();
    return Tones::readableOn(theme.scheme.primary, { theme.scheme.surface });
}

// One step of the cycle solid, dashed, dotted, solid. A string that is none of these also leads to
// solid, so the result is one of the three known names whatever comes in.
QString nextLineStyle(const QString& style)
{
    if (style == u"solid")
        return QStringLiteral("dashed");
    if (style == u"dashed")
        return QStringLiteral("dotted");
    return QStringLiteral("solid");
}

// Falls back to the glyph of a solid line for an unknown style, so the button has an icon whatever
// string the document holds.
char32_t lineStyleGlyph(const QString& style)
{
    if (style == u"dashed")
        return PropertyIcons::horizontalRule;
    if (style == u"dotted")
        return PropertyIcons::moreHoriz;
    return PropertyIcons::remove;
}

// Gives solid when the properties are not an object, or when lineStyle is missing or not a string.
// A string is passed on unchecked; lineStyleGlyph() and nextLineStyle() cope with unknown ones.
QString fabLineStyleOf(const StrategyObject& object)
{
    const Json& properties = object.properties().json();
    if (properties.is_object()) {
        const auto found = properties.find("lineStyle");
        if (found != properties.end() && found->is_string())
            return toQString(found->get<std::string>());
    }
    return QStringLiteral("solid");
}

// The vertical rule between groups of controls: transparent, accent at 30 %, transparent.
class FabDivider : public QWidget {
public:
    explicit FabDivider(double s)
    {
        setObjectName(QStringLiteral("divider"));
        // One pixel for the line plus 6 s of room on either side. At s = 1 the widget is 13 by 40,
        // at s = 1.5 it is 19 by 60.
        setFixedSize(
            static_cast<int>(std::lround(1 + 12 * s)), static_cast<int>(std::lround(40 * s)));
        m_s = s;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Centred across the width, with 8 s left free above and below: 8 + 24 + 8 makes up the 40
        // s of height.
        const QRectF line(width() / 2.0 - 0.5, 8 * m_s, 1, 24 * m_s);
        QLinearGradient gradient(line.topLeft(), line.bottomLeft());
        const QColor accent = editorAccent(currentTheme());
        gradient.setColorAt(0, withAlpha(accent, 0));
        gradient.setColorAt(0.5, withAlpha(accent, 0.3));
        gradient.setColorAt(1, withAlpha(accent, 0));
        painter.fillRect(line, gradient);
    }

private:
    double m_s = 1;
};

// A real widget and not a layout spacer, so controlOrder() lists it under its name. It is created
// without a parent; the add helper in rebuild() gives it one.
QWidget* gap(double s)
{
    auto* space = new QWidget;
    space->setObjectName(QStringLiteral("gap"));
    space->setFixedSize(static_cast<int>(std::lround(8 * s)), 1);
    return space;
}

// The solid shirt the icon font lacks, drawn as a small path.
class ShirtIcon : public QWidget {
public:
    explicit ShirtIcon(int size) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double w = width();
        const double h = height();
        QPainterPath shirt;
        // The outline starts at the left of the neck and runs down the left sleeve, along the hem
        // and up the right side. Points are fractions of the widget's size, so the shape scales
        // with it.
        shirt.moveTo(0.34 * w, 0.1 * h);
        shirt.lineTo(0.05 * w, 0.25 * h);
        shirt.lineTo(0.15 * w, 0.48 * h);
        shirt.lineTo(0.25 * w, 0.43 * h);
        shirt.lineTo(0.25 * w, 0.92 * h);
        shirt.lineTo(0.75 * w, 0.92 * h);
        shirt.lineTo(0.75 * w, 0.43 * h);
        shirt.lineTo(0.85 * w, 0.48 * h);
        shirt.lineTo(0.95 * w, 0.25 * h);
        shirt.lineTo(0.66 * w, 0.1 * h);
        // Closes the path with the neckline. The control point at 0.28 h pulls the curve down to
        // 0.19 h in the middle, about 3 pixels from the top of a 16 pixel icon.
        shirt.quadTo(0.5 * w, 0.28 * h, 0.34 * w, 0.1 * h);
        painter.fillPath(shirt, currentTheme().scheme.onSurface);
    }
};

// The round lamp between the two elevation arrows. The side space widens the box but not the
// circle: diameter 5 with space 1 gives a box of 7 by 5.
class StateDot : public QWidget {
public:
    StateDot(double diameter, double sideSpace)
        : m_diameter(diameter)
    {
        setObjectName(QStringLiteral("elevation.dot"));
        setFixedSize(static_cast<int>(std::lround(diameter + 2 * sideSpace)),
            static_cast<int>(std::lround(diameter)));
    }
    // Green for true, grey for false. The colour is kept in m_color and drawn at the next paint.
    void setLit(bool normal)
    {
        m_color = normal ? QColor(0xFF43A047) : QColor(0xFFBDBDBD);
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        // The conversion to QRectF matters: QRect::center() works in whole pixels and would give
        // (3, 2) for a box of 7 by 5, while the true middle is (3.5, 2.5).
        painter.drawEllipse(QRectF(rect()).center(), m_diameter / 2, m_diameter / 2);
    }

private:
    double m_diameter;
    // Not set by the constructor. rebuild() runs the refreshers right after creating the controls,
    // and they call setLit() before the dot is painted.
    QColor m_color;
};

// A line edit whose hint, while it is empty, is drawn in a font and colour of its own.
class HintedLineEdit : public QLineEdit {
public:
    HintedLineEdit(const QString& hint, const QFont& hintFont, QWidget* parent)
        : QLineEdit(parent)
        , m_hint(hint)
        , m_hintFont(hintFont)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the hint lies on top of the empty field's background.
        QLineEdit::paintEvent(event);
        if (!text().isEmpty())
            return;
        QPainter painter(this);
        painter.setFont(m_hintFont);
        painter.setPen(QColor(0xFF9E9E9E));
        // Uses the field's own alignment, so the hint sits where typed text will appear. It stays
        // visible while the field has focus, until the first character arrives.
        painter.drawText(rect(), static_cast<int>(alignment()), m_hint);
    }

private:
    QString m_hint;
    QFont m_hintFont;
};

// Reads one object out of the document map, or gives nullopt when the map is null, the objects are
// missing or the id is unknown. rebuild() turns that into an empty bar.
std::optional<StrategyObject> fabObject(const std::shared_ptr<Json>& document, const QString& id)
{
    // The contains() test must come before the index below: on a map that is not const, operator[]
    // would insert a null entry for a missing key and so change the document.
    if (!document || !document->is_object() || !document->contains("objects"))
        return std::nullopt;
    const Json& objects = (*document)["objects"];
    // Here the json is const, where operator[] with a missing key is undefined behaviour, so the
    // key is checked first.
    if (!objects.is_object() || !objects.contains(id.toStdString()))
        return std::nullopt;
    try {
        return *readStrategyObject(objects[id.toStdString()]);
    } catch (...) {
        // An object that cannot be read counts as absent, so the exception does not escape from
        // rebuild().
        return std::nullopt;
    }
}

} // namespace

// The controls of the current object or group; built again only when the set of controls
// changes, so that the jersey field keeps its focus and caret while the user types.
class QuickPropertiesFab::Strip {
public:
    QHBoxLayout* row = nullptr;
    // Names the set of controls now in the row. The keys rebuild() makes are never empty, so an
    // empty string here forces the controls to be created anew.
    QString key;
    // Owned by its parent widget. Set only while the bar shows a single player, and null
    // otherwise, so test it before use.
    QLineEdit* jersey = nullptr;
    // They hold plain pointers to widgets in the row, so they have to be cleared together with
    // those widgets.
    std::vector<std::function<void()>> refreshers;
    // This and the next two are emptied and filled again by each rebuild(). At most one of object
    // and group is set.
    std::optional<StrategyObject> object;
    // Can be empty although object is set, when there is no state for the object in this frame.
    // The handlers test for that.
    std::optional<ObjectState> state;
    std::optional<GroupSelectionInfo> group;
    int frame = 0;
};

// targetCorners() reads m_fields while m_corners is being initialised. Members are initialised in
// the order the class declares them, so m_fields has to be declared before m_corners.
QuickPropertiesFab::QuickPropertiesFab(
    state::ProviderContainer& container, Fields fields, QWidget* parent)
    : HolderWidget(container, parent)
    , m_strip(std::make_unique<Strip>())
    , m_fields(std::move(fields))
    , m_corners(targetCorners(), Scheduler::Milliseconds { 200 })
{
    setObjectName(QStringLiteral("quickProperties"));
    if (parent) {
        auto* shadow = new PanelShadow(this, parent, elevationShadow(8), 0);
        // The shadow asks for the outline through this callback, so it follows the animated
        // corners and not a copy made here.
        shadow->setOutline([this] { return outline(); });
        m_shadow = shadow;
    }
    // Runs as the corner radii change: the bar repaints and the shadow is brought along, otherwise
    // the two shapes would drift apart during the animation.
    m_corners.onChanged([this] {
        update();
        if (m_shadow)
            static_cast<PanelShadow*>(m_shadow.data())->follow();
    });
    // A click on the bar itself takes no keyboard focus; the jersey field inside can still have
    // it.
    setFocusPolicy(Qt::NoFocus);
    // paintEvent() fills only the rounded outline, so what lies outside the curves must let the
    // background through.
    setAttribute(Qt::WA_TranslucentBackground);
    m_strip->row = new QHBoxLayout(this);
    m_strip->row->setSpacing(0);
    tabFocusOnlyControls(this);
    // Watched once for the control's life, not again on every key.
    watch(currentStrategyProvider);
    watch(currentTimelineFrameProvider);
    watch(objectStateManagerProvider);
    // First filling. The row has to exist by now, and the key is still empty, so the controls are
    // created in any case.
    rebuild();
}

QuickPropertiesFab::~QuickPropertiesFab()
{
    // The shadow was created with the bar's parent, so it is deleted here along with the bar. For
    // a bar without a parent the pointer is null and delete does nothing.
    delete m_shadow.data();
}

// Takes a new selection, scale or corner. The controls are created again even when they look the
// same, so a jersey field being edited is replaced and loses its focus.
void QuickPropertiesFab::setFields(Fields fields)
{
    m_fields = std::move(fields);
    // The handlers hold copies of the selected ids, and a group's key does not contain ids. Going
    // from one pair of objects to another pair with the same flags would give an equal key, and
    // the old buttons would go on changing the old pair.
    m_strip->key.clear();
    m_corners.animateTo(targetCorners());
    rebuild();
}

QuickPropertiesFab::Corners QuickPropertiesFab::targetCorners() const
{
    return { cornerRadius(FabCornerPosition::topLeft), cornerRadius(FabCornerPosition::topRight),
        cornerRadius(FabCornerPosition::bottomLeft), cornerRadius(FabCornerPosition::bottomRight) };
}

// Blends the four radii separately, so a corner that is equal in both stays still while others
// move. A corner going from 24 to 0 is at 18 when t is 0.25.
QuickPropertiesFab::Corners lerp(
    const QuickPropertiesFab::Corners& a, const QuickPropertiesFab::Corners& b, double t)
{
    return { lerpDouble(a.topLeft, b.topLeft, t), lerpDouble(a.topRight, b.topRight, t),
        lerpDouble(a.bottomLeft, b.bottomLeft, t), lerpDouble(a.bottomRight, b.bottomRight, t) };
}

// Runs clockwise from the top left. A corner is a quadratic curve with the box's corner as control
// point; with radius 0 its ends meet there and the corner is square. It uses the animated radii,
// not the target ones.
QPainterPath QuickPropertiesFab::outline() const
{
    const QRectF box = QRectF(rect());
    const Corners radii = m_corners.value();
    const double tl = radii.topLeft;
    const double tr = radii.topRight;
    const double bl = radii.bottomLeft;
    const double br = radii.bottomRight;
    QPainterPath shape;
    shape.moveTo(box.left() + tl, box.top());
    shape.lineTo(box.right() - tr, box.top());
    shape.quadTo(box.topRight(), QPointF(box.right(), box.top() + tr));
    shape.lineTo(box.right(), box.bottom() - br);
    shape.quadTo(box.bottomRight(), QPointF(box.right() - br, box.bottom()));
    shape.lineTo(box.left() + bl, box.bottom());
    shape.quadTo(box.bottomLeft(), QPointF(box.left(), box.bottom() - bl));
    shape.lineTo(box.left(), box.top() + tl);
    shape.quadTo(box.topLeft(), QPointF(box.left() + tl, box.top()));
    return shape;
}

// Needs at least two ids; a selection of one is handled through objectId instead. A true result
// also guarantees that selectedIds is set, which rebuild() relies on when it dereferences it.
bool QuickPropertiesFab::isGroupMode() const
{
    return m_fields.selectedIds && m_fields.selectedIds->size() > 1;
}

// Object names from left to right, dividers and gaps included. Only direct items of the row count,
// so a player's number appears as jersey, not as jerseyField.
QStringList QuickPropertiesFab::controlOrder() const
{
    QStringList names;
    for (int i = 0; i < m_strip->row->count(); ++i)
        if (QWidget* widget = m_strip->row->itemAt(i)->widget())
            names << widget->objectName();
    return names;
}

// Null unless a single player is shown. The field is replaced when the controls are created again,
// so do not keep the pointer across a rebuild().
QLineEdit* QuickPropertiesFab::jerseyField() const
{
    return m_strip->jersey;
}

// The corner named by cornerPosition is square. The others get 24 s, half of the bar's height of
// 48 s, so two rounded corners on one side meet in a half circle-like end.
double QuickPropertiesFab::cornerRadius(FabCornerPosition corner) const
{
    return corner == m_fields.cornerPosition ? 0 : 24 * m_fields.scaleFactor;
}

// Works in three steps: read the providers into the strip, derive the key, then create controls if
// the key is new. The refreshers run at the end in either case, so a mere change of value touches
// no widget's lifetime.
void QuickPropertiesFab::rebuild()
{
    const double s = m_fields.scaleFactor;
    const auto document = container().read(currentStrategyProvider);
    const int frame = container().read(currentTimelineFrameProvider);
    const std::shared_ptr<Json> map = container().notifier(currentStrategyProvider)->documentMap();
    const auto states = container().read(objectStateManagerProvider);
    // The handlers below capture this reference and use it long after this call. That works
    // because the strip lives on the heap for as long as the bar owns it.
    Strip& strip = *m_strip;
    strip.frame = frame;
    strip.object.reset();
    strip.group.reset();
    strip.state.reset();

    // Holds what decides which controls exist and whom they act on, not their values. A new colour
    // leaves it unchanged, so existing widgets are just refreshed.
    QString key;
    std::shared_ptr<const Activity> activity;
    // Nothing while the document loads, after an error or without one.
    if (!map || document.isLoading() || document.hasError() || !document.hasValue()) {
        key = QStringLiteral("nothing");
    } else if (isGroupMode()) {
        // Static, so the reference below stays valid when the document has no objects, and neither
        // branch copies any json.
        static const Json noObjects = Json::object();
        const Json& objects = map->contains("objects") ? (*map)["objects"] : noObjects;
        strip.group = GroupSelectionHelper::analyze(frame, *states, objects, *m_fields.selectedIds);
        // The flags print as 1 or 0: a group with elevation and visibility but no line style gives
        // group|110|1 at scale 1. No result from the analysis means an empty bar.
        key = strip.group ? QStringLiteral("group|%1%2%3|")
                                .arg(strip.group->showElevation())
                                .arg(strip.group->showVisibility())
                                .arg(strip.group->showLineStyle())
                          : QStringLiteral("nothing");
    } else if (m_fields.objectId && (strip.object = fabObject(map, *m_fields.objectId))) {
        // May give no state. Visibility then counts as shown, and clicks on the elevation arrows
        // do nothing.
        strip.state = states->getObjectState(strip.object->id(), frame);
        QString activityId = QStringLiteral("rugby");
        if (map->contains("activityId") && (*map)["activityId"].is_string())
            activityId = toQString((*map)["activityId"].get<std::string>());
        // May be null for an id the registry does not know; the toggle buttons are then left out.
        activity = ActivityRegistry::instance().tryGet(activityId);
        // The id is part of the key because handlers capture it, the type because it picks the
        // controls, and the activity because it supplies the toggles.
        key = QStringLiteral("single|%1|%2|%3")
                  .arg(strip.object->id(), enumName(strip.object->type()), activityId);
    } else {
        key = QStringLiteral("nothing");
    }
    // Sizes are worked out once, when a widget is created, so another scale needs new widgets.
    key += QString::number(s);

    if (key != strip.key) {
        strip.key = key;
        // Goes first: the refreshers point at widgets about to be removed, and those left in the
        // list would run again at the end of this call.
        strip.refreshers.clear();
        // Keeps eventFilter() and the key handlers away from a field that is waiting for deletion.
        strip.jersey = nullptr;
        while (QLayoutItem* item = strip.row->takeAt(0)) {
            if (QWidget* widget = item->widget()) {
                // Hidden at once but deleted later, so that a control whose own signal led here
                // can still finish. The layout item does not own the widget; takeAt() hands over
                // the item, which is deleted separately.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        const int margin = static_cast<int>(std::lround(8 * s));
        strip.row->setContentsMargins(margin, 0, margin, 0);
        // Gives the widget to the bar, which then owns it, and appends it to the row. The order of
        // these calls is the order on screen.
        const auto add = [&](QWidget* widget) {
            widget->setParent(this);
            strip.row->addWidget(widget, 0, Qt::AlignVCenter);
            return widget;
        };
        // Size and inset are given for scale 1: 18 and 4 become 27 and 6 at s = 1.5.
        const auto glyphButton = [&](const char* name, char32_t glyph, double size, double inset,
                                     const QString& tooltip) {
            auto* button = new GlyphButton(glyph, static_cast<int>(std::lround(size * s)),
                static_cast<int>(std::lround(inset * s)), tooltip);
            button->setObjectName(QString::fromLatin1(name));
            add(button);
            return button;
        };
        const auto colorButton = [&]() {
            auto* swatch = new ColorSwatchButton(static_cast<int>(std::lround(32 * s)), 16 * s);
            swatch->setObjectName(QStringLiteral("color"));
            add(swatch);
            return swatch;
        };
        const auto divider = [&] { add(new FabDivider(s)); };
        const auto paddedDivider = [&] {
            add(gap(s));
            divider();
            add(gap(s));
        };
        // Takes the failure that a group update returns as an exception_ptr and drops it, so the
        // bar reports nothing.
        const auto ignoring = [](const std::exception_ptr&) {};
        // Elevation: ground button, state dot, air button; `current` reads the shown state.
        const auto elevation = [&](std::function<std::optional<ElevationState>()> current,
                                   std::function<void(ElevationState)> apply, bool single) {
            auto* ground = glyphButton("elevation.onGround", PropertyIcons::arrowDown, 18, 4, {});
            // At s = 1 the single bar has a dot of 5 with 1 free on either side, the group bar one
            // of 6 with none.
            auto* dot = new StateDot((single ? 5 : 6) * s, single ? s : 0);
            add(dot);
            auto* air = glyphButton(
                single ? inAirButtonKey : "elevation.inAir", PropertyIcons::arrowUp, 18, 4, {});
            strip.refreshers.push_back([ground, dot, air, current, single] {
                const std::optional<ElevationState> now = current();
                // An empty optional equals neither value, so without a common or known state both
                // arrows turn grey.
                const bool onGround = now == ElevationState::onGround;
                const bool inAir = now == ElevationState::inAir;
                const QColor grey(0xFF9E9E9E);
                ground->setGlyphColor(onGround ? QColor(0xFFD32F2F) : grey);
                air->setGlyphColor(inAir ? QColor(0xFF2196F3) : grey);
                // The single bar's dot is green unless the object is off the ground, also
                // without a state; the group's only when every member is normal.
                dot->setLit(single ? !onGround && !inAir : now == ElevationState::normal);
                ground->setProperty("lit", onGround);
                air->setProperty("lit", inAir);
                // The tooltip names what the next click does, not the present state. The group's
                // arrows keep their empty tooltip.
                if (single) {
                    ground->setToolTip(editorText(onGround ? "fieldEditor.properties.standUp"
                                                           : "fieldEditor.properties.putOnGround"));
                    air->setToolTip(editorText(
                        inAir ? "fieldEditor.properties.land" : "fieldEditor.properties.takeOff"));
                }
            });
            // The state is read at the moment of the click. A lit arrow leads back to normal, an
            // unlit one straight to its own state, so going from air to ground takes one click.
            QObject::connect(ground, &QAbstractButton::clicked, this, [current, apply] {
                apply(current() == ElevationState::onGround ? ElevationState::normal
                                                            : ElevationState::onGround);
            });
            QObject::connect(air, &QAbstractButton::clicked, this, [current, apply] {
                apply(current() == ElevationState::inAir ? ElevationState::normal
                                                         : ElevationState::inAir);
            });
        };
        const auto close = [&](double inset, bool withTooltip) {
            auto* button = glyphButton("close", PropertyIcons::close, 18, inset,
                withTooltip ? editorText("general.close") : QString());
            button->setGlyphColor(QColor(0xFF9E9E9E));
            QObject::connect(button, &QAbstractButton::clicked, this, [this] {
                // Calling an empty std::function would throw, so an unset callback makes the
                // button do nothing.
                if (m_fields.onClose)
                    m_fields.onClose();
            });
        };

        if (strip.group) {
            // Copied, because the handlers outlive this call and m_fields can be replaced.
            const std::vector<QString> ids = *m_fields.selectedIds;
            auto* swatch = colorButton();
            swatch->setToolTip(editorText("fieldEditor.properties.color"));
            swatch->setGlyphLook(Qt::white, 14 * s);
            // With one colour in common the swatch shows it; otherwise it is grey with the
            // sparkles glyph. commonColor is dereferenced on the strength of hasUniformColor.
            strip.refreshers.push_back([swatch, &strip] {
                const bool uniform = strip.group->hasUniformColor;
                swatch->setSwatch(uniform
                        ? QColor::fromRgba(static_cast<QRgb>(*strip.group->commonColor))
                        : QColor(0xFF9E9E9E),
                    uniform ? 0 : PropertyIcons::sparkles, Qt::white);
            });
            // The dialog starts from the shared colour, or from 0xFF2196F3 when there is none.
            QObject::connect(swatch, &QAbstractButton::clicked, this, [this, ids, &strip] {
                openSwatchDialog(
                    groupColors(),
                    strip.group && strip.group->commonColor ? *strip.group->commonColor
                                                            : 0xFF2196F3,
                    500, true,
                    [container = &container(), ids](int64_t argb) {
                        // The callback holds the container and the ids, not the bar, so it needs
                        // nothing from the bar when a colour is picked.
                        GroupUpdates(*container).updateGroupObjectColor(ids, argb);
                    },
                    this);
            });
            // Every optional part brings its own divider in front, so leaving one out never puts
            // two dividers side by side.
            if (strip.group->showElevation()) {
                divider();
                elevation([&strip] { return strip.group->commonElevation; },
                    [this, ids, ignoring](ElevationState target) {
                        ignoring(GroupUpdates(container()).setGroupElevationState(ids, target));
                    },
                    false);
            }
            if (strip.group->showVisibility()) {
                divider();
                auto* eye = glyphButton("visibility", PropertyIcons::visibility, 18, 4, {});
                strip.refreshers.push_back([eye, &strip] {
                    // The open eye needs all members to agree on being visible; a mixed group gets
                    // the crossed-out, grey one.
                    const bool shown = strip.group->hasUniformVisibility
                        && strip.group->commonVisibility.value_or(true);
                    eye->setGlyph(shown ? PropertyIcons::visibility : PropertyIcons::visibilityOff);
                    eye->setGlyphColor(shown ? panelInk() : QColor(0xFF9E9E9E));
                });
                QObject::connect(eye, &QAbstractButton::clicked, this, [this, ids, &strip] {
                    // A visible or mixed group is hidden, a hidden one shown.
                    const bool value = strip.group->commonVisibility.value_or(true);
                    GroupUpdates(container()).updateGroupVisibility(ids, !value);
                });
            }
            if (strip.group->showLineStyle()) {
                divider();
                auto* style = glyphButton("lineStyle", PropertyIcons::remove, 18, 4, {});
                strip.refreshers.push_back([style, &strip] {
                    style->setGlyph(lineStyleGlyph(
                        strip.group->commonLineStyle.value_or(QStringLiteral("solid"))));
                    style->setGlyphColor(
                        strip.group->hasUniformLineStyle ? panelInk() : QColor(0xFF9E9E9E));
                });
                // Without a common style the cycle starts from solid, so the first click sets
                // dashed for the whole group.
                QObject::connect(style, &QAbstractButton::clicked, this, [this, ids, &strip] {
                    const QString next = nextLineStyle(
                        strip.group->commonLineStyle.value_or(QStringLiteral("solid")));
                    GroupUpdates(container())
                        .updateGroupObjectProperty(ids, QStringLiteral("lineStyle"), toJson(next));
                });
            }
            divider();
            close(4, false);
        } else if (strip.object) {
            // Copied for the handlers, since strip.object is emptied and filled again by each
            // rebuild().
            const QString id = strip.object->id();
            const StrategyObjectType type = strip.object->type();
            // Property writes as the panel's, but a failure is dropped.
            const auto writeProperty = [this, id](const QString& name, const Json& value) {
                try {
                    // The update class wants a fingerprint to work with. Nothing here reads it
                    // afterwards, so a local one per write is enough.
                    SyncFingerprint unused;
                    PropertyUpdates(container(), unused).updateObjectProperty(id, name, value);
                } catch (...) {
                }
            };
            auto* swatch = colorButton();
            swatch->setToolTip(editorText("fieldEditor.properties.changeColor"));
            swatch->setBorderWidth(2 * s);
            strip.refreshers.push_back([swatch, &strip] {
                // The colour is held as a wider integer; the cast keeps the low 32 bits, read as
                // alpha, red, green and blue.
                swatch->setSwatch(QColor::fromRgba(static_cast<QRgb>(strip.object->color())), 0,
                    QColor(255, 255, 255, 128));
            });
            QObject::connect(swatch, &QAbstractButton::clicked, this, [this, id, &strip] {
                openSwatchDialog(
                    singleObjectColors(), strip.object ? strip.object->color() : 0, 400, true,
                    [container = &container(), id](int64_t argb) {
                        // A single object takes the same path as a group, as a list of one id.
                        GroupUpdates(*container).updateGroupObjectColor({ id }, argb);
                    },
                    this);
            });
            const auto singleElevation = [&] {
                elevation(
                    [&strip]() -> std::optional<ElevationState> {
                        if (!strip.state)
                            return std::nullopt; // neither lit without a state
                        return elevationOf(strip.state);
                    },
                    [this, id, &strip](ElevationState target) {
                        if (!strip.state)
                            return;
                        // A null exception_ptr means success. Only then are the ports, if there
                        // are any, told of the new elevation by name.
                        if (!GroupUpdates(container()).setGroupElevationState({ id }, target))
                            if (const auto ports = container().read(editorPortsProvider))
                                ports->autoAdvance(QStringLiteral("elevationChanged"),
                                    QString::fromLatin1(elevationName(target)));
                    },
                    true);
            };
            const auto visibility = [&] {
                auto* eye = glyphButton("visibility", PropertyIcons::visibility, 20, 4, {});
                strip.refreshers.push_back([eye, &strip] {
                    // A missing state counts as visible, here and in the click handler, so the
                    // first click on such an object hides it.
                    const bool shown = !strip.state || strip.state->isVisible();
                    eye->setGlyph(shown ? PropertyIcons::visibility : PropertyIcons::visibilityOff);
                    eye->setToolTip(editorText(shown ? "fieldEditor.properties.hideInFrame"
                                                     : "fieldEditor.properties.showInFrame"));
                });
                QObject::connect(eye, &QAbstractButton::clicked, this, [this, id, &strip] {
                    const bool shown = !strip.state || strip.state->isVisible();
                    GroupUpdates(container()).updateGroupVisibility({ id }, !shown);
                });
            };
            // Picks the middle part of the bar. The colour swatch before it and the close button
            // after it are common to all types; a type without a case gets just those.
            switch (type) {
            case StrategyObjectType::player: {
                divider();
                auto* box = new QWidget;
                box->setObjectName(QStringLiteral("jersey"));
                box->setToolTip(editorText("fieldEditor.properties.jerseyNumber"));
                auto* layout = new QHBoxLayout(box);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->setSpacing(static_cast<int>(std::lround(6 * s)));
                layout->addWidget(new ShirtIcon(static_cast<int>(std::lround(16 * s))));
                QFont hintFont = box->font();
                hintFont.setPixelSize(static_cast<int>(std::lround(12 * s)));
                strip.jersey = new HintedLineEdit(QStringLiteral("###"), hintFont, box);
                strip.jersey->setObjectName(QStringLiteral("jerseyField"));
                strip.jersey->setFixedWidth(static_cast<int>(std::lround(50 * s)));
                strip.jersey->setAlignment(Qt::AlignCenter);
                strip.jersey->setFrame(false);
                strip.jersey->setMaxLength(3);
                QFont font = strip.jersey->font();
                font.setPixelSize(static_cast<int>(std::lround(14 * s)));
                font.setWeight(QFont::DemiBold);
                strip.jersey->setFont(font);
                strip.jersey->setStyleSheet(QStringLiteral(
                    "QLineEdit { border: none; background: transparent; padding: 0; }"));
                // Routes the field's events through eventFilter(), which keeps the editor's
                // shortcuts away while a number is typed.
                strip.jersey->installEventFilter(this);
                // Matches one character, not the whole text: letters, digits, plus and minus. It
                // is static, so the pattern is built once.
                static const QRegularExpression allowed(QStringLiteral("[a-zA-Z0-9+\\-]"));
                TextInputFix::attach(strip.jersey,
                    { .allowedCharacters = allowed,
                        .maxLength = 3,
                        .onChanged =
                            [writeProperty](const QString& text) {
                                // Runs as the text changes, so the document follows the typing.
                                // The number is written as a string, which is also the only form
                                // the refresher below reads back.
                                writeProperty(QStringLiteral("jerseyNumber"), toJson(text));
                            },
                        .refocusTarget = canvasFocusTarget(container()) });
                layout->addWidget(strip.jersey);
                add(box);
                QLineEdit* field = strip.jersey;
                // A number that is missing or not a string becomes an empty text, and the field
                // then shows its ### hint.
                strip.refreshers.push_back([field, &strip] {
                    const Json& properties = strip.object->properties().json();
                    QString number;
                    if (properties.is_object() && properties.contains("jerseyNumber")
                        && properties["jerseyNumber"].is_string())
                        number = toQString(properties["jerseyNumber"].get<std::string>());
                    // While the user types, the document does not overwrite the field.
                    if (field->text() != number && !field->hasFocus()) {
                        // Without the blocker, setText() would report a change and the value just
                        // read would be written back to the document.
                        const QSignalBlocker block(field);
                        field->setText(number);
                    }
                });
                if (activity) {
                    // One button per toggle property, in the order the activity lists them;
                    // properties of other types are passed over.
                    for (const ObjectPropertyPtr& property : activity->getObjectProperties(type)) {
                        if (property->type() != ObjectPropertyType::toggle)
                            continue;
                        divider();
                        const QString name = property->key();
                        const char32_t glyph = name == u"hasTacklingShield" ? PropertyIcons::shield
                            : name == u"isCaptain"                          ? PropertyIcons::star
                            : name == u"isGoalkeeper" ? PropertyIcons::handball
                                                      : PropertyIcons::toggle;
                        // The helper takes the name as a plain C string, so it gets an empty one
                        // and the property's key is set as object name on the next line.
                        auto* button = glyphButton("", glyph, 20, 6, property->label());
                        button->setObjectName(name);
                        strip.refreshers.push_back([button, property, &strip] {
                            const bool on = property->toggleValue(strip.object->properties());
                            button->setGlyphColor(on ? QColor(0xFF2196F3) : QColor(0xFF9E9E9E));
                            button->setProperty("on", on);
                        });
                        QObject::connect(button, &QAbstractButton::clicked, this,
                            [writeProperty, property, &strip] {
                                // Read again at the click from the latest object, so the value
                                // written is the opposite of the current one and not of the one at
                                // creation.
                                const bool on = property->toggleValue(strip.object->properties());
                                writeProperty(property->key(), Json(!on));
                            });
                    }
                }
                divider();
                singleElevation();
                break;
            }
            case StrategyObjectType::ball:
                paddedDivider();
                singleElevation();
                break;
            case StrategyObjectType::annotation:
            case StrategyObjectType::areaHighlight:
            case StrategyObjectType::polygonAnnotation:
                paddedDivider();
                visibility();
                break;
            case StrategyObjectType::lining:
            case StrategyObjectType::measure: {
                paddedDivider();
                auto* style = glyphButton("lineStyle", PropertyIcons::remove, 20, 4, {});
                strip.refreshers.push_back([style, &strip] {
                    const QString current = fabLineStyleOf(*strip.object);
                    style->setGlyph(lineStyleGlyph(current));
                    const char* label = current == u"dashed" ? "fieldEditor.properties.dashed"
                        : current == u"dotted"               ? "fieldEditor.properties.dotted"
                                                             : "fieldEditor.properties.solid";
                    style->setToolTip(editorText(
                        "fieldEditor.properties.tapToChange", { { "label", editorText(label) } }));
                });
                QObject::connect(style, &QAbstractButton::clicked, this, [writeProperty, &strip] {
                    writeProperty(QStringLiteral("lineStyle"),
                        toJson(nextLineStyle(fabLineStyleOf(*strip.object))));
                });
                paddedDivider();
                visibility();
                break;
            }
            default:
                break;
            }
            add(gap(s));
            divider();
            close(6, true);
        }
        // Exactly as wide as the controls, 48 s high; nothing at all while it shows nothing.
        if (strip.row->count() == 0)
            setFixedSize(0, 0);
        else
            setFixedSize(strip.row->sizeHint().width(), static_cast<int>(std::lround(48 * s)));
    }
    // Also needed right after creation, since the refreshers give the new controls their first
    // colours, glyphs and tooltips. They may dereference the object or group unchecked: when
    // either is gone the key has changed, and the old refreshers were cleared above.
    for (const auto& refresh : strip.refreshers)
        refresh();
    update();
}

void QuickPropertiesFab::paintEvent(QPaintEvent*)
{
    // An empty row means a bar of size zero, so there is no outline to draw.
    if (m_strip->row->count() == 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = outline();
    const AppTheme& theme = currentTheme();
    painter.fillPath(shape, theme.scheme.surface);
    // The pen is centred on the widget's edge, so the outer half of the line is cut off and about
    // half a pixel of it remains inside.
    painter.strokePath(shape, QPen(withAlpha(theme.scheme.outlineVariant, 0.8), 1));
}

bool QuickPropertiesFab::eventFilter(QObject* watched, QEvent* event)
{
    // While typing a number, the editor's shortcuts (Delete, tool letters) must not fire.
    if (watched == m_strip->jersey && event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of a
        // shortcut. Returning false still lets the field handle the event itself.
        event->accept();
        return false;
    }
    return HolderWidget::eventFilter(watched, event);
}

// Qt passes a key up to the parent when the focused child ignores it. With the focus elsewhere the
// bar ignores it too, so it goes on to the bar's parent.
void QuickPropertiesFab::keyPressEvent(QKeyEvent* event)
{
    // Keys the jersey field leaves travel no further than the bar.
    if (m_strip->jersey && m_strip->jersey->hasFocus())
        event->accept();
    else
        event->ignore();
}

// A press on the bar between its controls is the bar's, not a tap on the canvas under it.
void QuickPropertiesFab::mousePressEvent(QMouseEvent* event)
{
    // The default handler ignores the press, which would send it on to the parent widget.
    event->accept();
}

// Accepted like the press, so the parent does not receive a release without the press that belongs
// to it.
void QuickPropertiesFab::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// Follows the same rule as keyPressEvent(), so that press and release of a key end at the same
// place while the field keeps its focus.
void QuickPropertiesFab::keyReleaseEvent(QKeyEvent* event)
{
    if (m_strip->jersey && m_strip->jersey->hasFocus())
        event->accept();
    else
        event->ignore();
}

} // namespace velmora
