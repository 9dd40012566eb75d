/*
 * Lists the document's objects by kind, with eye buttons, selection on a tap and the visibility
 * presets, and does as little as it can per edit. rebuild is the hub: it calls refreshDecoded,
 * which updates a cache of decoded objects and returns a key of what else the layout depends on.
 * refreshDecoded tries readNamedObjects for the objects an edit named and falls back to
 * readAllObjects. With the same key and no changed row, renameChangedRows only corrects label
 * texts; otherwise the list is built anew from decodedGroups. m_rows holds indexes into m_lines
 * and m_widgets, so all three are cleared and filled together.
 */
#include "presentation/widgets/editor/layers/layers_panel.h"

#include "presentation/widgets/foundation/lines_label.h"

#include "presentation/dialogs/dialog_task.h"
#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/editor_snack_look.h"
#include "presentation/widgets/editor/properties/object_reads.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/confirm.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/ui_text.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/icon_view.h"
#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"
#include "domain/editor/selection_manager.h"

#include "data/models/visibility_preset.h"

#include "core/json.h"
#include "core/platform/editor_ports.h"

#include "i18n/error_texts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace velmora {

namespace {

constexpr char32_t personGlyph = 0xE7FD;
constexpr char32_t cropSquareGlyph = 0xE3C1;
constexpr char32_t pentagonGlyph = 0xEB50;
constexpr char32_t horizontalRuleGlyph = 0xF108;
constexpr char32_t placeGlyph = 0xE55F;
constexpr char32_t textFieldsGlyph = 0xE262;
constexpr char32_t trafficGlyph = 0xE565;
constexpr char32_t changeHistoryGlyph = 0xE86B;
constexpr char32_t layersClearGlyph = 0xE53C;
// Presets beyond this number are only counted: with 7 presets, 5 get a row and the line below them
// reports 2.
constexpr int maxShownPresets = 5;

// Falls back to the enum's own name when there is no translation. addGroup also uses the title as
// the key of a group's folded state, so titles have to differ between groups.
QString typeTitle(StrategyObjectType type)
{
    const QString name = enumName(type);
    const QString title = i18n::currentText(QStringLiteral("fieldEditor.layers.typeNames.") + name);
    return title.isEmpty() ? name : title;
}

// A property that is a string; anything else reads as absent.
std::optional<QString> stringProperty(const StrategyObject& object, const char* key)
{
    const Json& properties = object.properties().json();
    if (!properties.is_object())
        return std::nullopt;
    const auto found = properties.find(key);
    if (found == properties.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Reads a number through a double, so whole and fractional values are both accepted and the
// fraction is cut: 7.9 gives 7. A 32-bit colour such as 4294967295 passes through exactly.
std::optional<int64_t> integerProperty(const StrategyObject& object, const char* key)
{
    const Json& properties = object.properties().json();
    if (!properties.is_object())
        return std::nullopt;
    const auto found = properties.find(key);
    if (found == properties.end() || !found->is_number())
        return std::nullopt;
    const double value = found->get<double>();
    // Converting an infinity or a NaN to an integer is undefined in C++, so such a value reads as
    // absent.
    if (!std::isfinite(value))
        return std::nullopt;
    return static_cast<int64_t>(value);
}

// A label coloured by its role through the panel's one style sheet (a style sheet per label
// costs a polish each, and rows are many).
template<class Label> Label* styled(Label* shown, int pixelSize, int weight, const char* role)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    shown->setFont(font);
    // The selectors of roleStyleSheet match this property. It is set before the label enters the
    // panel; Qt does not restyle a widget by itself when a dynamic property changes later.
    shown->setProperty("role", QString::fromLatin1(role));
    return shown;
}

QLabel* layerLabel(const QString& content, int pixelSize, int weight, const char* role)
{
    return styled(new QLabel(content), pixelSize, weight, role);
}

// The same in at most `maxLines` lines cut with "…" at the label's own width.
LinesLabel* layerLines(
    const QString& content, int maxLines, int pixelSize, int weight, const char* role)
{
    return styled(new LinesLabel(maxLines, content), pixelSize, weight, role);
}

// Holds the colours of the five roles: normal, dim, muted, accent and badge. A label with another
// role gets no colour from here, so a new role needs its own rule. The accent fills place 4, which
// serves both as the accent text and as the badge's background.
QString roleStyleSheet(const AppTheme& theme)
{
    const QColor onSurface = theme.scheme.onSurface;
    const auto rgba = [](const QColor& c) { return c.name(QColor::HexArgb); };
    return QStringLiteral(
        "QLabel[role=\"normal\"] { color: %1; } QLabel[role=\"dim\"] { color: %2; } "
        "QLabel[role=\"muted\"] { color: %3; } QLabel[role=\"accent\"] { color: %4; } "
        "QLabel[role=\"badge\"] { color: %5; background: %4; border-radius: 6px; "
        "padding: 1px 6px; }")
        .arg(rgba(onSurface), rgba(withAlpha(onSurface, 0.4)), rgba(withAlpha(onSurface, 0.6)),
            rgba(editorAccent(theme)), rgba(theme.scheme.onPrimary));
}

QToolButton* layerIconButton(
    char32_t glyph, const QColor& color, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(glyphIcon(glyph, color));
    button->setIconSize(QSize(18, 18));
    button->setToolTip(tip);
    button->setMinimumSize(32, 32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A row that reacts to a tap anywhere outside its buttons.
class LayerTapRow : public QWidget {
public:
    // Serves the group headers, object rows and preset rows. A button inside the row takes its own
    // clicks, so pressing an eye does not also run `onTap`.
    LayerTapRow(std::function<void()> onTap, QColor fill, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
        , m_fill(fill)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Most rows pass a transparent fill and need no painting; the active preset is the one
        // with a tint.
        if (m_fill.alpha() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release has to be inside the row, so dragging off it cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    QColor m_fill;
};

// The small picture of one object: a disc, a tinted square or a bare glyph.
class RowIcon : public QWidget {
public:
    // Keeps its own copy of the object, so repainting does not depend on the cache or on the
    // document. A change to what is drawn therefore needs a new icon, which is why rowKeyOf covers
    // the values read here.
    RowIcon(const StrategyObject& object, IconGlyph ballIcon)
        : m_object(object)
        , m_ball(std::move(ballIcon))
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is kept as a wider integer; the cast takes its lower 32 bits as 0xAARRGGBB.
        const QColor color = QColor::fromRgba(static_cast<QRgb>(m_object.color()));
        const QColor contrast = AppColors::getContrastingTextColor(color);
        const QRectF box(2, 2, 20, 20);
        // Glyph 0 means a bare disc, on which the player's number or the bag's cylinder is then
        // drawn.
        const auto disc = [&](char32_t glyph) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(box);
            if (glyph)
                paintIcon(painter, box, glyph, contrast, 13);
        };
        const auto tinted = [&](char32_t glyph) {
            painter.setPen(QPen(color, 1.5));
            painter.setBrush(withAlpha(color, 0.3));
            painter.drawRoundedRect(box, 4, 4);
            paintIcon(painter, box, glyph, color, 13);
        };
        switch (m_object.type()) {
        case StrategyObjectType::player: {
            disc(0);
            QFont font;
            font.setPixelSize(10);
            font.setBold(true);
            painter.setFont(font);
            const auto numberColor = integerProperty(m_object, "numberColor");
            // Without a usable number colour the number is white, and without a number it reads
            // "0".
            painter.setPen(numberColor ? QColor::fromRgba(static_cast<QRgb>(*numberColor))
                                       : QColor(Qt::white));
            painter.drawText(box, Qt::AlignCenter,
                stringProperty(m_object, "jerseyNumber").value_or(QStringLiteral("0")));
            break;
        }
        case StrategyObjectType::ball:
            disc(m_ball.codePoint);
            break;
        case StrategyObjectType::drawing: {
            painter.setPen(QPen(color, 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 4, 4);
            const double w = box.width();
            const double h = box.height();
            const QPointF o = box.topLeft();
            // The curve is given in fractions of the 20 px box, which starts at (2, 2): it begins
            // at (6, 16), passes through (14, 12), where the two arcs meet, and ends at (18, 10).
            QPainterPath squiggle(o + QPointF(0.2 * w, 0.7 * h));
            squiggle.quadTo(o + QPointF(0.4 * w, 0.3 * h), o + QPointF(0.6 * w, 0.5 * h));
            squiggle.quadTo(o + QPointF(0.7 * w, 0.6 * h), o + QPointF(0.8 * w, 0.4 * h));
            painter.setPen(QPen(color, 2));
            painter.drawPath(squiggle);
            break;
        }
        case StrategyObjectType::annotation:
            disc(textFieldsGlyph);
            break;
        case StrategyObjectType::marker:
            // An absent marker type compares unequal to "cone" and so gets the place glyph.
            disc(stringProperty(m_object, "markerType") == QStringLiteral("cone") ? trafficGlyph
                                                                                  : placeGlyph);
            break;
        case StrategyObjectType::cone:
        case StrategyObjectType::crossMark:
            disc(trafficGlyph);
            break;
        case StrategyObjectType::areaHighlight:
            tinted(cropSquareGlyph);
            break;
        case StrategyObjectType::polygonAnnotation:
            tinted(pentagonGlyph);
            break;
        case StrategyObjectType::tacklingBag: {
            disc(0);
            const CylinderIcon cylinder(18, static_cast<int64_t>(contrast.rgba()));
            // The box's centre is (12, 12), so the 18 px cylinder starts at (3, 3) and sits in the
            // middle of the disc.
            painter.translate(box.center() - QPointF(9, 9));
            cylinder.paint(painter, IconContext {});
            break;
        }
        case StrategyObjectType::triangleCone:
            disc(changeHistoryGlyph);
            break;
        case StrategyObjectType::lining:
            paintIcon(painter, box, horizontalRuleGlyph, color, 18);
            break;
        case StrategyObjectType::measure:
            paintIcon(painter, box, ShellIcons::straighten, color, 18);
            break;
        }
    }

private:
    StrategyObject m_object;
    IconGlyph m_ball;
};

// Finds the ball glyph of the document's activity. A document without a string "activityId" counts
// as rugby; with no document at all, or an activity the registry does not have, the fixed rugby
// icon is used.
IconGlyph ballIconOf(const Json* document)
{
    QString activityId = QStringLiteral("rugby");
    if (document && document->is_object()) {
        const auto found = document->find("activityId");
        if (found != document->end() && found->is_string())
            activityId = QString::fromStdString(found->get<std::string>());
    }
    if (document) {
        if (const auto activity = ActivityRegistry::instance().tryGet(activityId))
            return activity->icon();
    }
    return IconGlyph { QStringLiteral("sports_rugby"), ShellIcons::sportsRugby };
}

// The document's presets, newest first; entries that cannot be read are left out.
std::vector<VisibilityPreset> presetsOf(const Json* document)
{
    std::vector<VisibilityPreset> presets;
    if (!document || !document->is_object())
        return presets;
    const auto found = document->find("visibilityPresets");
    if (found == document->end() || !found->is_object())
        return presets;
    for (const auto& [id, entry] : found->items()) {
        // Each entry has its own try, so one bad preset does not cost the others.
        try {
            presets.push_back(VisibilityPreset::fromJson(entry));
        } catch (...) {
        }
    }
    // The sort is stable: presets made at the same moment keep the order they have in the
    // document.
    std::stable_sort(presets.begin(), presets.end(), [](const auto& a, const auto& b) {
        return a.createdAt().microsecondsSinceEpoch > b.createdAt().microsecondsSinceEpoch;
    });
    return presets;
}

} // namespace

// Shortens a text to one line for a row. "Press high" followed by a second line gives "Press
// high...", a single line of 35 characters gives its first 30 and "...", and one of exactly 30
// stays whole.
QString LayersPanel::layerTitle(const QString& source)
{
    const QString trimmed = source.trimmed();
    QString line = trimmed.section(u'\n', 0, 0);
    // The first line can still end in blanks or in the carriage return of a Windows line break.
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    if (line.size() > 30) {
        qsizetype cut = 30;
        // A cut between the two halves of a surrogate pair would leave half a character.
        if (line.at(cut - 1).isHighSurrogate())
            --cut;
        line.truncate(cut);
    }
    // Comparing with the whole trimmed text covers both reasons for the dots, a cut line and
    // dropped further lines.
    return line.size() < trimmed.size() ? line + QStringLiteral("...") : line;
}

// Gives the label of a row. A player named Wing with number 9 reads "Wing (#9)", and one without a
// name gets the translated fallback with the number. Annotations, areas and polygons show their
// text, and the remaining kinds show the object's own name.
QString LayersPanel::displayName(const StrategyObject& object)
{
    // A text that is missing or only blanks gives the translated fallback, so the row does not end
    // up without a label.
    const auto textOr = [&](const char* key, const char* fallbackKey) {
        const auto value = stringProperty(object, key);
        if (value && !value->trimmed().isEmpty())
            return layerTitle(*value);
        return uiText(fallbackKey);
    };
    switch (object.type()) {
    case StrategyObjectType::player: {
        const QString number = stringProperty(object, "jerseyNumber").value_or(QStringLiteral("0"));
        const auto name = stringProperty(object, "playerName");
        if (name && !name->isEmpty())
            return *name + QStringLiteral(" (#") + number + QLatin1Char(')');
        return uiText("fieldEditor.layers.playerFallback", number);
    }
    case StrategyObjectType::annotation:
        return textOr("annotationText", "fieldEditor.layers.textFallback");
    case StrategyObjectType::areaHighlight:
        return textOr("labelText", "fieldEditor.layers.areaFallback");
    case StrategyObjectType::polygonAnnotation:
        return textOr("labelText", "fieldEditor.layers.polygonFallback");
    default:
        return object.name();
    }
}

// One object of the document as last read. `source` is a copy of the JSON it was read from, and
// comparing against that copy decides whether it has to be read again. An unreadable entry is kept
// too, with a null object, so it is not tried again until its JSON changes.
struct LayersPanel::DecodedEntry {
    Json source;
    std::shared_ptr<const StrategyObject> object; // none: the entry cannot be read
    QString id;
    QString shown; // the row label
    QString rowKey; // what the row shows apart from its label, and what it is sorted by
    bool isVisible = true;
    // The number of the last full read that met this entry; one with an older number has left the
    // document and is erased.
    unsigned pass = 0;
    std::size_t at = 0; // the place among the document's objects
};

// What the panel remembers between rebuilds, made on the first one. `order` and `reread` point
// into `byId`, so an entry may only be erased once no list that will be followed still points to
// it.
struct LayersPanel::DecodedObjects {
    // Node-based: the pointers below stay valid while other entries come and go.
    std::unordered_map<std::string, DecodedEntry> byId;
    // This pass: the readable entries in document order, and those read again.
    std::vector<DecodedEntry*> order;
    std::vector<DecodedEntry*> reread;
    // The rows as the last pass built them, and whether this pass changed any.
    std::vector<DecodedEntry*> lastOrder;
    bool rowsChanged = true;
    unsigned pass = 0;
    bool hasPresets = false;
    // The JSON that `presets` was read from, kept so that an equal one is not decoded again.
    Json presetSource;
    std::vector<VisibilityPreset> presets;
    // The part of the structure key the presets make, kept with them.
    QString presetsKey;
    // The map this was read from, and the flags then.
    DocumentStamp readFrom;
    OrderedMap<QString, bool> flags;
};

namespace {

// The result points into the document and is valid only while that document lives unchanged; null
// means there is no object map to walk.
const Json* objectsOf(const Json* document)
{
    if (!document || !document->is_object())
        return nullptr;
    const auto objects = document->find("objects");
    return objects != document->end() && objects->is_object() ? &*objects : nullptr;
}

// Turns a failed read into a null pointer, which the callers treat as an entry without a row.
std::shared_ptr<const StrategyObject> layerObject(const Json& entry)
{
    try {
        return std::make_shared<const StrategyObject>(StrategyObject::fromJson(entry));
    } catch (...) {
        return nullptr;
    }
}

// Sorts each group by colour, then by name. The colours are compared as unsigned 32-bit values, so
// 0xFF2196F3 comes before 0xFFF44336. Objects alike in both keep their document order, which keeps
// rows from changing places between rebuilds.
void sortGroups(std::map<StrategyObjectType, std::vector<ObjectListItem>>& groups)
{
    for (auto& [type, items] : groups) {
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            const auto ca = static_cast<uint32_t>(a.object->color());
            const auto cb = static_cast<uint32_t>(b.object->color());
            if (ca != cb)
                return ca < cb;
            return QString::compare(a.object->name(), b.object->name()) < 0;
        });
    }
}

// The row icon reads the kind, the colour, the number and its colour and the marker type; the
// order within a group follows the colour and the name.
QString rowKeyOf(const QString& id, const StrategyObject& object)
{
    // The object's name is part of the key because it can move the row within its group. A
    // player's "playerName" is not: editing it changes only the label, which renameChangedRows can
    // handle without building rows.
    QString key = id + u'|' + enumName(object.type()) + u'|' + QString::number(object.color())
        + u'|' + object.name();
    const Json& p = object.properties().json();
    if (p.is_object()) {
        for (const char* name : { "jerseyNumber", "numberColor", "markerType" }) {
            key += u'/';
            const auto found = p.find(name);
            // The dump keeps the JSON type apart: the text "7" is written with quotes and the
            // number 7 without.
            if (found != p.end())
                key += QString::fromStdString(found->dump());
        }
    }
    return key;
}

} // namespace

// Groups straight from a document, without the panel's cache. Unreadable entries are left out, and
// an object without a flag counts as visible.
std::map<StrategyObjectType, std::vector<ObjectListItem>> LayersPanel::groupObjects(
    const Json* document, const OrderedMap<QString, bool>& visibility)
{
    std::map<StrategyObjectType, std::vector<ObjectListItem>> groups;
    const Json* objects = objectsOf(document);
    if (!objects)
        return groups;
    for (const auto& [key, entry] : objects->items()) {
        std::shared_ptr<const StrategyObject> object = layerObject(entry);
        if (!object)
            continue;
        const QString id = QString::fromStdString(key);
        // Read before the object is moved into its group, since the pointer is empty after that.
        const StrategyObjectType type = object->type();
        groups[type].push_back({ id, std::move(object), visibility.valueOr(id, true) });
    }
    sortGroups(groups);
    return groups;
}

namespace {

// The flag of the object at `at` in the document: found at its own place, and hashed only when
// the orders differ.
bool flagOf(const OrderedMap<QString, bool>& visibility, std::size_t at, const QString& id)
{
    // Example: when the third flag belongs to the third object, comparing that one id is enough.
    // An object with no flag at all is visible.
    const auto& flags = visibility.entries();
    return at < flags.size() && flags[at].first == id ? flags[at].second
                                                      : visibility.valueOr(id, true);
}

std::shared_ptr<const StrategyObject> readShared(const Json& entry)
{
    // The panels that show the same object share one read of it.
    try {
        return readStrategyObject(entry);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

// Stores a new read in a cache entry and reports through `rowsChanged` whether the row has to be
// built again. The flag is only ever raised here, so one call cannot undo what an earlier one
// found. `known.id` must be set beforehand, as the row key contains it.
void LayersPanel::takeRead(DecodedEntry& known, const Json& entry,
    std::shared_ptr<const StrategyObject> object, bool& rowsChanged)
{
    known.source = entry;
    known.object = std::move(object);
    // An unreadable entry keeps its old label and row key. That its row goes, or later comes back,
    // is seen by other means: by the order in readAllObjects, and by the early return in
    // readNamedObjects.
    if (!known.object)
        return;
    known.shown = displayName(*known.object);
    QString rowKey = rowKeyOf(known.id, *known.object);
    rowsChanged = rowsChanged || rowKey != known.rowKey;
    known.rowKey = std::move(rowKey);
}

// Walks the whole document and brings every cache entry up to date: new ones are read, changed
// ones are read again, and those not met are erased. It serves the first build and any change that
// cannot be narrowed down to known objects.
void LayersPanel::readAllObjects(const Json* document, const OrderedMap<QString, bool>& visibility)
{
    DecodedObjects& d = *m_decoded;
    ++d.pass;
    // Sets the previous order aside for the comparison at the end and reuses the memory of both
    // lists.
    std::swap(d.order, d.lastOrder);
    d.order.clear();
    d.reread.clear();
    bool rowsChanged = false;
    std::size_t at = 0;
    if (const Json* objects = objectsOf(document)) {
        for (const auto& [key, entry] : objects->items()) {
            // Finds or adds the entry in one lookup; `added` tells which of the two happened.
            auto [found, added] = d.byId.try_emplace(key);
            DecodedEntry& known = found->second;
            // Comparing an entry costs far less than reading and naming it again.
            if (added) {
                known.id = QString::fromStdString(key);
                takeRead(known, entry, layerObject(entry), rowsChanged);
                // A new entry that cannot be read has no row, so by itself it changes nothing on
                // screen.
                rowsChanged = rowsChanged || known.object;
            } else if (!(known.source == entry)) {
                takeRead(known, entry, readShared(entry), rowsChanged);
                d.reread.push_back(&known);
            }
            // Marks the entry as still present. Without this the erase below would drop it.
            known.pass = d.pass;
            known.at = at;
            const bool visible = flagOf(visibility, at, known.id);
            rowsChanged = rowsChanged || visible != known.isVisible;
            known.isVisible = visible;
            // Unreadable entries count too, because `at` is the place among all the document's
            // objects and not among the rows.
            ++at;
            if (known.object)
                d.order.push_back(&known);
        }
    }
    // Entries that went or came, and rows that moved, show in the order of the readable ones.
    std::erase_if(d.byId, [&](const auto& entry) { return entry.second.pass != d.pass; });
    // Pointers of erased entries may still stand in lastOrder, but they are only compared and
    // never followed. Erasing comes after all insertions, so a new entry cannot have taken the
    // address of an old one. With B gone, A, C differs from A, B, C and the rows are rebuilt.
    d.rowsChanged = rowsChanged || d.order != d.lastOrder;
    // Kept so that readNamedObjects can tell whether the flags differ from this read.
    d.flags = visibility;
}

// Updates only the objects an edit named. It works in two steps: the first reads them into a local
// list and may give up, the second writes them to the cache. When it returns false the cache is
// therefore untouched and readAllObjects can start from it. It gives up when an id is not in the
// cache, has left the document, or changes between readable and unreadable.
bool LayersPanel::readNamedObjects(const Json* document,
    const OrderedMap<QString, bool>& visibility, const std::vector<std::string>& changed)
{
    DecodedObjects& d = *m_decoded;
    const Json* objects = objectsOf(document);
    if (!objects)
        return false;
    struct Named {
        DecodedEntry* known;
        const Json* entry;
        std::shared_ptr<const StrategyObject> object;
    };
    std::vector<Named> named;
    // The entries can be reached by position, so the remembered place leads straight to an object.
    const Json::object_t& entries = objects->get_ref<const Json::object_t&>();
    for (const std::string& id : changed) {
        const auto known = d.byId.find(id);
        if (known == d.byId.end())
            return false;
        // A named entry keeps its place, so it is found there without a search by key.
        const std::size_t at = known->second.at;
        // The place is only a guess: it is checked against the size here and against the key
        // below, and a search by key follows if either fails.
        const auto place = at < entries.size() ? entries.begin() + static_cast<std::ptrdiff_t>(at)
                                               : entries.end();
        const auto found = place != entries.end() && place->first == id ? place : entries.find(id);
        if (found == entries.end())
            return false;
        const Json* entry = &found->second;
        // Named but equal to the cached copy, so there is nothing to read.
        if (known->second.source == *entry)
            continue;
        auto object = readShared(*entry);
        // An entry that becomes readable or unreadable adds or takes a row: all is read again.
        if ((object != nullptr) != (known->second.object != nullptr))
            return false;
        named.push_back({ &known->second, entry, std::move(object) });
    }
    // Cleared only now that the read can no longer fail; renameChangedRows goes through this list
    // afterwards.
    d.reread.clear();
    bool rowsChanged = false;
    for (Named& read : named) {
        takeRead(*read.known, *read.entry, std::move(read.object), rowsChanged);
        d.reread.push_back(read.known);
    }
    // The flags change apart from the document too; unless they told of a change since the
    // last read they are as read then, which spares walking every object's flag per key.
    if (m_flagsMayDiffer && !(visibility == d.flags)) {
        // Goes through every entry, not only the named ones, because a flag can change for an
        // object that the edit did not touch.
        for (auto& [id, known] : d.byId) {
            const bool visible = flagOf(visibility, known.at, known.id);
            rowsChanged = rowsChanged || visible != known.isVisible;
            known.isVisible = visible;
        }
        d.flags = visibility;
    }
    d.rowsChanged = rowsChanged;
    return true;
}

// Brings the cache up to date and returns the structure key. The key holds what the layout depends
// on apart from the object rows; changes in those are reported through `rowsChanged`. rebuild
// needs both to choose between renaming and building anew.
QString LayersPanel::refreshDecoded(
    const Json* document, const OrderedMap<QString, bool>& visibility)
{
    DecodedObjects& d = *m_decoded;
    const auto live = container().notifier(currentStrategyProvider);
    // Taken before the objects are read and stored after it, so the next call asks for the changes
    // since exactly this state. Until then d.readFrom is still the stamp of the previous read.
    const DocumentStamp readFrom = live->stamp();
    // After an edit that names its objects only those are read again: the other objects, the
    // keys and their order, and the presets are as they were.
    const std::vector<std::string>* changed = live->objectsChangedSince(d.readFrom);
    const bool named = changed && readNamedObjects(document, visibility, *changed);
    if (!named)
        readAllObjects(document, visibility);
    d.readFrom = readFrom;
    // Both ways of reading have taken the current flags in, so the mark can be cleared until the
    // visibilities change again.
    m_flagsMayDiffer = false;

    // A template shows no presets, so they are not read for it. After an edit that only named
    // objects the cached presets are still right.
    if (!m_isTemplate && !(named && d.hasPresets)) {
        // A null value stands for a missing preset map, so that having none can be compared like
        // any other content. The contains test is also needed because the constant index operator
        // requires the key to be present.
        static const Json none;
        const Json* stored
            = document && document->is_object() && document->contains("visibilityPresets")
            ? &(*document)["visibilityPresets"]
            : &none;
        if (!d.hasPresets || !(d.presetSource == *stored)) {
            d.presetSource = *stored;
            d.presets = presetsOf(document);
            d.hasPresets = true;
            // The parts follow the sorted order, so presets that change places change the key as
            // well.
            d.presetsKey.clear();
            for (const VisibilityPreset& preset : d.presets)
                d.presetsKey
                    += preset.id() + u'/' + preset.name() + u'/' + preset.description() + u'|';
        }
    }

    // Example: a wide panel with the active preset p1, named Attack and without a description, and
    // a folded group Balls gives "w|p1|p1/Attack/|sports_rugby|Balls+".
    QString key;
    key.reserve(m_structureKey.size());
    key += width() >= 60 ? QStringLiteral("w|") : QStringLiteral("n|");
    if (const auto active = container().read(visibilityPresetManagerProvider))
        key += *active;
    key += u'|';
    if (!m_isTemplate)
        key += d.presetsKey;
    key += ballIconOf(document).name + u'|';
    // A group that was folded and opened again stays in the map and adds a "-", while one that was
    // never tapped adds nothing.
    for (const auto& [title, collapsed] : m_collapsed)
        key += title + (collapsed ? u'+' : u'-');
    return key;
}

// Does what groupObjects does, but from the cache: the items share the decoded objects instead of
// reading them again.
LayersPanel::Groups LayersPanel::decodedGroups() const
{
    Groups groups;
    for (const DecodedEntry* entry : m_decoded->order)
        groups[entry->object->type()].push_back({ entry->id, entry->object, entry->isVisible });
    sortGroups(groups);
    return groups;
}

LayersPanel::LayersPanel(state::ProviderContainer& container, bool isTemplate, QWidget* parent)
    : HolderWidget(container, parent)
    , m_isTemplate(isTemplate)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    // Set once on the content widget, so the labels added by later rebuilds take their role
    // colours from it.
    m_content->setStyleSheet(roleStyleSheet(currentTheme()));
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(10, 10, 10, 10);
    m_list->setSpacing(4);
    scroll->setWidget(m_content);
    outer->addWidget(scroll);
    watch(currentStrategyProvider);
    watch(globalVisibilityManagerProvider);
    // The watch above asks for a rebuild; this notes why. Without the mark readNamedObjects would
    // skip its check of the flags and leave the eyes as they were.
    listen(globalVisibilityManagerProvider,
        [this](const std::optional<GlobalVisibility>&, const GlobalVisibility&) {
            m_flagsMayDiffer = true;
        });
    watch(visibilityPresetManagerProvider);
    rebuild();
}

// Defined here because destroying m_decoded needs the complete DecodedObjects, which is known only
// in this source file.
LayersPanel::~LayersPanel() = default;

// Records a line and, if there is one, the widget that shows it. Lines without a widget go only
// into m_lines, so the two lists have different indexes and a RowRef has to store one for each.
void LayersPanel::note(const QString& line, QWidget* widget)
{
    m_lines << line;
    if (widget)
        m_widgets.emplace_back(line, widget);
}

// The first match wins: of two rows with the same text, the upper one is returned.
QWidget* LayersPanel::widgetFor(const QString& line) const
{
    for (const auto& [shown, widget] : m_widgets) {
        if (shown == line)
            return widget;
    }
    return nullptr;
}

void LayersPanel::resizeEvent(QResizeEvent* event)
{
    // Only a change across 60 px matters: from 80 to 59 the panel is rebuilt, from 80 to 61 it is
    // not. The comparison is with the width of the last full build.
    HolderWidget::resizeEvent(event);
    // The presets header comes and goes at 60 px.
    if ((width() >= 60) != (m_builtWidth >= 60))
        rebuild();
}

void LayersPanel::setVisible(bool visible)
{
    // The base call comes first because rebuild puts itself off as long as isHidden() is true.
    HolderWidget::setVisible(visible);
    if (visible && m_behind)
        rebuildNow();
}

void LayersPanel::rebuild()
{
    // Out of sight (a tab not shown) the panel catches up when it shows again, not per edit.
    if (m_decoded && isHidden()) {
        // The first build does not end here, since m_decoded is still null then; the panel has
        // content from the start.
        m_behind = true;
        return;
    }
    m_behind = false;
    // The holders were watched once when the panel was made; the visibilities are read in place
    // (a copy of them per keystroke costs more than the rows it renames).
    const auto visibilities = container().notifier(globalVisibilityManagerProvider);
    const GlobalVisibility& visibility = visibilities->state();
    // The shared pointer keeps the document alive while this method holds pointers into it.
    const std::shared_ptr<Json> document
        = container().notifier(currentStrategyProvider)->document();
    if (!m_decoded)
        m_decoded = std::make_unique<DecodedObjects>();
    const QString key = refreshDecoded(document.get(), visibility);
    // The rows depend on the width only through the 60 px class, which the key holds.
    if (key == m_structureKey && !m_decoded->rowsChanged) {
        // No row has come, gone, moved or changed its look, so the most that can differ is the
        // text of labels read again. This is the usual path while a text is being typed or an
        // object dragged.
        renameChangedRows();
        return;
    }
    m_structureKey = key;
    const Groups groups = decodedGroups();
    // Its entries point to labels that are about to be removed, so they have to go as well.
    m_rows.clear();

    while (QLayoutItem* item = m_list->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A tap on a group header gets here from within that header's own mouse handler.
            // Deleting the widget at once would destroy it while its code still runs, so it is
            // hidden now and deleted later.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_lines.clear();
    m_widgets.clear();
    m_builtWidth = width();
    const AppTheme& theme = currentTheme();
    const QColor onSurface = theme.scheme.onSurface;

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Makes one of the two buttons at the top. `run` is a pointer to a manager method, and the
    // manager is looked up at the moment of the click.
    const auto visibilityButton = [&](char32_t glyph, const char* key, auto run) {
        auto* button = new QPushButton(glyphIcon(glyph, onSurface), uiText(key), m_content);
        button->setProperty("buttonKind", QStringLiteral("outlined"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this,
            [this, run] { (container().notifier(globalVisibilityManagerProvider).get()->*run)(); });
        buttons->addWidget(button, 1);
    };
    visibilityButton(
        ShellIcons::visibility, "fieldEditor.layers.showAll", &GlobalVisibilityManager::showAll);
    visibilityButton(
        ShellIcons::visibilityOff, "fieldEditor.layers.hideAll", &GlobalVisibilityManager::hideAll);
    m_list->addLayout(buttons);
    note(QStringLiteral("buttons"));
    const auto divider = [&] {
        auto* line = new QFrame(m_content);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(
            QStringLiteral("color: %1;").arg(withAlpha(onSurface, 0.12).name(QColor::HexArgb)));
        m_list->addWidget(line);
    };
    divider();
    if (!m_isTemplate) {
        addPresets(theme);
        divider();
    }

    // Groups exist only for readable objects, so a document whose entries all fail to read also
    // shows the empty state.
    if (groups.empty()) {
        m_list->addSpacing(24);
        auto* icon = new IconLabel(layersClearGlyph, 48, m_content);
        icon->setColor(withAlpha(onSurface, 0.3));
        m_list->addWidget(icon, 0, Qt::AlignHCenter);
        m_list->addWidget(layerLabel(uiText("fieldEditor.layers.noObjects"), 13, 400, "muted"), 0,
            Qt::AlignHCenter);
        note(QStringLiteral("empty"));
        m_list->addStretch(1);
        return;
    }
    // Joins several kinds into one list, in the order they are given. Each kind is sorted only
    // within itself, so in the marker group all markers come before all cones, whatever their
    // colours.
    const auto listed = [&](std::initializer_list<StrategyObjectType> kinds) {
        std::vector<ObjectListItem> items;
        for (StrategyObjectType kind : kinds) {
            const auto found = groups.find(kind);
            if (found != groups.end())
                items.insert(items.end(), found->second.begin(), found->second.end());
        }
        return items;
    };
    using T = StrategyObjectType;
    const IconGlyph ball = ballIconOf(document.get());
    // The table fixes the order of the groups on screen, and `titleKind` names the heading of a
    // group with several kinds. A new object type has to be added here, or its objects get no rows
    // although they are in `groups`.
    const struct {
        std::initializer_list<T> kinds;
        T titleKind;
        char32_t glyph;
    } order[] = {
        { { T::player }, T::player, personGlyph },
        { { T::ball }, T::ball, ball.codePoint },
        { { T::drawing }, T::drawing, ShellIcons::brush },
        { { T::areaHighlight }, T::areaHighlight, cropSquareGlyph },
        { { T::polygonAnnotation }, T::polygonAnnotation, pentagonGlyph },
        { { T::lining }, T::lining, horizontalRuleGlyph },
        { { T::measure }, T::measure, ShellIcons::straighten },
        { { T::marker, T::cone, T::triangleCone, T::tacklingBag, T::crossMark }, T::marker,
            placeGlyph },
        { { T::annotation }, T::annotation, textFieldsGlyph },
    };
    for (const auto& group : order) {
        // Kinds without objects give an empty list and no header.
        const std::vector<ObjectListItem> items = listed(group.kinds);
        if (!items.empty())
            addGroup(typeTitle(group.titleKind), group.glyph, items, theme);
    }
    m_list->addStretch(1);
}

// Corrects the labels of the objects read again without touching any other widget. It relies on
// the indexes stored by addGroup, so it may only run while the rows are those of the last full
// build.
void LayersPanel::renameChangedRows()
{
    for (const DecodedEntry* entry : m_decoded->reread) {
        const auto found = m_rows.find(entry->id);
        if (found == m_rows.end())
            continue; // a folded group shows no rows
        RowRef& row = found->second;
        // An edit often leaves the label alone: moving an object changes its JSON but not its
        // name.
        if (entry->shown == row.shown)
            continue;
        row.shown = entry->shown;
        const QString described = QStringLiteral("row ") + row.shown
            + (row.isVisible ? QString() : QStringLiteral(" hidden"));
        row.label->setFullText(row.shown);
        // The recorded texts change along with the label, so widgetFor finds the row and its eye
        // under the new name. For "Wing (#9)" these are "row Wing (#9)" and "eye row Wing (#9)".
        m_lines[row.line] = described;
        m_widgets[static_cast<std::size_t>(row.rowWidget)].first = described;
        m_widgets[static_cast<std::size_t>(row.eyeWidget)].first
            = QStringLiteral("eye ") + described;
    }
}

// Adds one group: a header that folds it on a tap, with an eye for the whole group, and below it a
// row per object unless the group is folded.
void LayersPanel::addGroup(const QString& title, char32_t glyph,
    const std::vector<ObjectListItem>& items, const AppTheme& theme)
{
    const QColor accent = editorAccent(theme);
    const QColor onSurface = theme.scheme.onSurface;
    const QColor dimmed = withAlpha(onSurface, 0.4);
    const auto visible = std::count_if(
        items.begin(), items.end(), [](const ObjectListItem& item) { return item.isVisible; });
    // One hidden object is enough to make this false. With 3 of 5 visible the heading ends in
    // "(3/5)", the eye is shown as off, and a click on it shows all five.
    const bool allVisible = visible == static_cast<long>(items.size());
    const QString heading = QStringLiteral("%1 (%2/%3)").arg(title).arg(visible).arg(items.size());
    // Read without inserting: the key of the next rebuild holds the folded groups.
    const auto folded = m_collapsed.find(title);
    const bool collapsed = folded != m_collapsed.end() && folded->second;

    auto* header = new LayerTapRow(
        [this, title] {
            // A title that is not in the map yet reads as false, so the first tap folds the group.
            // The entry changes the structure key, which makes the rebuild below build the rows
            // and not just rename them.
            m_collapsed[title] = !m_collapsed[title];
            rebuild();
        },
        Qt::transparent, m_content);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(6);
    auto* chevron
        = new IconLabel(collapsed ? ShellIcons::chevronRight : ShellIcons::expandMore, 18, header);
    row->addWidget(chevron);
    auto* icon = new IconLabel(glyph, 18, header);
    icon->setColor(accent);
    row->addWidget(icon);
    auto* name = layerLabel(heading, 13, 600, "normal");
    // A small explicit minimum lets the heading shrink below its text's width, so it does not
    // force the panel wider.
    name->setMinimumWidth(10);
    row->addWidget(name, 1);
    auto* eye = layerIconButton(allVisible ? ShellIcons::visibility : ShellIcons::visibilityOff,
        allVisible ? accent : dimmed,
        uiText(allVisible ? "fieldEditor.layers.hideAllType" : "fieldEditor.layers.showAllType",
            title),
        header);
    std::vector<QString> ids;
    for (const ObjectListItem& item : items)
        ids.push_back(item.id);
    // The ids and the state are copied at build time. They stay right because a changed flag or an
    // added or removed object builds the rows again, with a new handler.
    connect(eye, &QToolButton::clicked, this, [this, ids, allVisible] {
        container()
            .notifier(globalVisibilityManagerProvider)
            ->setMultipleVisibility(ids, !allVisible);
    });
    row->addWidget(eye);
    m_list->addWidget(header);
    note(QStringLiteral("group ") + heading, header);
    // Added to m_widgets only: the eye can be looked up by this name but has no line of its own in
    // m_lines.
    m_widgets.emplace_back(QStringLiteral("eye group ") + heading, eye);
    if (collapsed)
        return;

    const std::shared_ptr<Json> document
        = container().notifier(currentStrategyProvider)->document();
    const IconGlyph ball = ballIconOf(document.get());
    for (const ObjectListItem& item : items) {
        // Copied for the handlers, which outlive the list of items.
        const QString id = item.id;
        auto* objectRow = new LayerTapRow(
            [this, id] { container().notifier(selectionManagerProvider)->selectObject(id); },
            Qt::transparent, m_content);
        auto* line = new QHBoxLayout(objectRow);
        line->setContentsMargins(22, 0, 2, 0);
        line->setSpacing(8);
        line->addWidget(new RowIcon(*item.object, ball));
        const QString shown = displayName(*item.object);
        // One line, cut with "…" where the row ends.
        auto* text = layerLines(shown, 1, 13, 400, item.isVisible ? "normal" : "dim");
        text->setMinimumWidth(10);
        line->addWidget(text, 1);
        auto* rowEye
            = layerIconButton(item.isVisible ? ShellIcons::visibility : ShellIcons::visibilityOff,
                item.isVisible ? accent : dimmed, {}, objectRow);
        connect(rowEye, &QToolButton::clicked, this, [this, id] {
            auto toggled = container().notifier(globalVisibilityManagerProvider)->toggleObject(id);
            (void)toggled;
        });
        line->addWidget(rowEye);
        m_list->addWidget(objectRow);
        const QString described = QStringLiteral("row ") + shown
            + (item.isVisible ? QString() : QStringLiteral(" hidden"));
        m_rows[id] = { text, static_cast<int>(m_lines.size()), static_cast<int>(m_widgets.size()),
            static_cast<int>(m_widgets.size()) + 1, item.isVisible, shown };
        note(described, objectRow);
        m_widgets.emplace_back(QStringLiteral("eye ") + described, rowEye);
    }
}

// Adds the preset section from the presets that refreshDecoded left in the cache: a header if
// there is room, then a hint or up to five rows, and a count of the rest.
void LayersPanel::addPresets(const AppTheme& theme)
{
    const QColor accent = editorAccent(theme);
    const QColor onSurface = theme.scheme.onSurface;
    // The same 60 px limit stands in the structure key and in resizeEvent; the three have to
    // change together.
    if (width() >= 60) {
        auto* header = new QHBoxLayout;
        auto* title
            = layerLines(uiText("fieldEditor.layers.visibilityPresets"), 2, 13, 700, "normal");
        title->setObjectName(QStringLiteral("presets_title"));
        header->addWidget(title, 1);
        auto* add = layerIconButton(
            ShellIcons::addCircleOutline, accent, uiText("visibility.createPreset"), m_content);
        connect(add, &QToolButton::clicked, this, [this] {
            auto* dialog = new FullPresetCreationDialog(container(), window());
            // The dialog deletes itself on closing, so nothing here keeps a pointer to it.
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            (void)openDialog(*dialog);
        });
        header->addWidget(add);
        m_list->addLayout(header);
        note(QStringLiteral("presets-header"));
    }
    const std::vector<VisibilityPreset>& presets = m_decoded->presets;
    if (presets.empty()) {
        auto* none = layerLabel(uiText("fieldEditor.layers.noPresetsYet"), 12, 400, "muted");
        none->setWordWrap(true);
        m_list->addWidget(none);
        note(QStringLiteral("no-presets"));
        return;
    }
    const auto active = container().read(visibilityPresetManagerProvider);
    const int shown = std::min(static_cast<int>(presets.size()), maxShownPresets);
    // The rows stand in a list that does not scroll and is at most 200 px high.
    auto* presetList = new QWidget(m_content);
    presetList->setObjectName(QStringLiteral("preset_list"));
    presetList->setMaximumHeight(200);
    auto* presetRows = new QVBoxLayout(presetList);
    presetRows->setContentsMargins(0, 0, 0, 0);
    presetRows->setSpacing(m_list->spacing());
    for (int i = 0; i < shown; ++i) {
        const VisibilityPreset& preset = presets[static_cast<std::size_t>(i)];
        const bool isActive = active && *active == preset.id();
        // The id is copied because the handlers below run long after this loop, when the cached
        // presets may have been replaced.
        const QString id = preset.id();
        // A tap switches: on the active preset it clears it, on another it applies that one.
        // `isActive` is the state at build time, and the active id is part of the structure key,
        // so a change of preset brings new rows with new handlers.
        auto* row = new LayerTapRow(
            [this, id, isActive] {
                const auto presets = container().notifier(visibilityPresetManagerProvider);
                // Not awaited: the rows follow the holder's state when it changes.
                (isActive ? presets->clearActivePreset() : presets->applyPreset(id))
                    .then([](const Task<void>& done) { (void)done.error(); });
                if (const auto ports = container().read(editorPortsProvider))
                    ports->autoAdvance(QStringLiteral("visibilityPresetApplied"), id);
            },
            isActive ? withAlpha(accent, 0.1) : QColor(Qt::transparent), m_content);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(6, 4, 2, 4);
        line->setSpacing(8);
        auto* mark
            = new IconLabel(isActive ? ShellIcons::bookmark : ShellIcons::bookmarkBorder, 18, row);
        mark->setColor(isActive ? accent : onSurface);
        line->addWidget(mark);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(
            layerLabel(preset.name(), 13, isActive ? 700 : 500, isActive ? "accent" : "normal"));
        if (!preset.description().isEmpty()) {
            auto* subtitle
                = layerLines(preset.description(), 1, 11, 400, isActive ? "accent" : "muted");
            subtitle->setObjectName(QStringLiteral("preset_description"));
            texts->addWidget(subtitle);
        }
        line->addLayout(texts, 1);
        if (isActive)
            line->addWidget(layerLabel(uiText("fieldEditor.layers.active"), 10, 600, "badge"));
        auto* remove = layerIconButton(
            ShellIcons::deleteOutline, onSurface, uiText("visibility.deletePreset"), row);
        const QString name = preset.name();
        // The member holds the running deletion, which goes on after the click handler has
        // returned.
        connect(remove, &QToolButton::clicked, this,
            [this, id, name] { m_deletion = deletePreset(id, name); });
        line->addWidget(remove);
        presetRows->addWidget(row);
        const QString described = QStringLiteral("preset ") + preset.name()
            + (isActive ? QStringLiteral(" active") : QString());
        note(described, row);
        m_widgets.emplace_back(QStringLiteral("delete ") + preset.name(), remove);
    }
    m_list->addWidget(presetList);
    if (presets.size() > static_cast<std::size_t>(maxShownPresets)) {
        const QString more = uiText(
            "fieldEditor.layers.morePresets", QString::number(presets.size() - maxShownPresets));
        m_list->addWidget(layerLabel(more, 12, 400, "muted"));
        note(QStringLiteral("more ") + more);
    }
}

// The id and the name are taken by value because they are used after the waits; a coroutine keeps
// its own copies, whereas references could outlive what they point to.
Task<void> LayersPanel::deletePreset(QString id, QString name)
{
    // Both are taken before the first wait, while the panel is certain to be there. The message at
    // the end is shown only if `shown` still holds.
    const StillShown shown = stillShown();
    const AppSnack snack = AppSnack::of(this);
    // Built before the await: GCC 12 mishandles temporaries inside a co_await expression.
    ConfirmRequest request { .title = uiText("visibility.deletePreset"),
        .message = uiText("visibility.deletePresetConfirm", name),
        .confirmLabel = uiText("general.delete"),
        .isDestructive = true,
        .typeToConfirm = std::nullopt };
    Task<bool> asked = showConfirm(this, std::move(request));
    const bool confirmed = co_await asked;
    // When the question is declined, nothing is deleted and no message appears.
    if (!confirmed)
        co_return;
    Task<void> deleted = container().notifier(visibilityPresetManagerProvider)->deletePreset(id);
    co_await deleted;
    if (!shown)
        co_return;
    AppSnack(snack).show(editorSnackLook(SnackColors::green, ShellIcons::checkCircle),
        uiText("visibility.presetDeleted", name));
}

} // namespace velmora
