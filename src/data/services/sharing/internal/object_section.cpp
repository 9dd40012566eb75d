/*
 * Turns strategy objects into binary records and back. A record starts with a kind byte, id,
 * colour and x/y, followed by fields that depend on the kind; no field names are stored, so writer
 * and reader must agree on the order. Both encodeObjects overloads feed writeObject, which picks
 * the layout through writeKindFields, and decodeObjects mirrors this with readKindFields. Plain
 * fields go through Field tables shared by both directions, while players, drawings and polygon
 * vertices have their own pairs of functions. The decoder also fills in names, positions and
 * defaults that the record does not hold.
 */
#include "data/services/sharing/drawing_binary_utils.h"
#include "data/services/sharing/internal/strategy_binary.h"

#include "domain/animation/trajectory_math.h"

#include "core/platform_errors.h"
#include "core/utf8.h"

#include <array>
#include <optional>
#include <span>

namespace velmora::sharing {

namespace {

// The values are the kind byte of stored records and also the index into kKindNames, so existing
// numbers must not change. A new kind goes at the end of both, and the range check in
// decodeObjects has to be raised with it.
enum Kind {
    player = 0,
    ball = 1,
    marker = 2,
    annotation = 3,
    areaHighlight = 4,
    cone = 5,
    drawing = 6,
    tacklingBag = 7,
    triangleCone = 8,
    polygonAnnotation = 9,
    crossMark = 10,
    lining = 11,
    measure = 12,
};

constexpr std::array<const char*, 13> kKindNames
    = { "player", "ball", "marker", "annotation", "areaHighlight", "cone", "drawing", "tacklingBag",
          "triangleCone", "polygonAnnotation", "crossMark", "lining", "measure" };

constexpr int64_t kMaxPolygonVertices = 65535;

// These five kinds share one record layout, a marker type and a scale, and differ in their kind
// byte and display name.
bool isMarkerKind(int kind)
{
    return kind == marker || kind == cone || kind == tacklingBag || kind == triangleCone
        || kind == crossMark;
}

// An unknown or empty type becomes ball, whose record has no fields beyond the common header.
int kindCode(const QString& type)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i)
        if (type == QLatin1String(kKindNames[i]))
            return static_cast<int>(i);
    return ball;
}

// Decimal digits with an optional sign, else 0; a negative number becomes 0 in the varint.
int64_t jerseyValue(const Json& properties)
{
    const Json* jersey = member(properties, "jerseyNumber");
    if (!jersey || !jersey->is_string())
        return 0;
    bool ok = false;
    const QString text = toQString(jersey->get_ref<const std::string&>());
    bool digits = !text.isEmpty();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // isDigit also accepts the digits of other scripts, so the code point test limits it to
        // ASCII. A sign passes only in first place with something after it: "+7" gives 7, while
        // "-" and "7a" give 0.
        if (!(c.isDigit() && c.unicode() < 128)
            && !(i == 0 && (c == u'+' || c == u'-') && text.size() > 1))
            digits = false;
    }
    // A number too large for 64 bits leaves ok false and becomes 0. Leading zeros are lost: "07"
    // is stored as 7 and read back as "7".
    const qlonglong value = digits ? text.toLongLong(&ok) : 0;
    return ok ? value : 0;
}

QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

Json point(double x, double y)
{
    return Json { { "x", x }, { "y", y } };
}

// Stores the type, the stroke width and an encoding byte, then either curve segments (1) or plain
// points (0). Only freehand drawings are offered to the curve fit; when it yields nothing, they
// fall through to the point list.
void writeDrawing(ByteWriter& out, const Json& properties)
{
    const QString type = textOr(properties, "drawingType", QStringLiteral("freehand"));
    Json points = Json::array();
    if (const Json* list = member(properties, "points")) {
        if (!list->is_array())
            throw FormatError(QStringLiteral("Expected a list for \"points\""));
        for (const Json& p : *list) {
            if (!p.is_object())
                throw FormatError(QStringLiteral("Expected a map for a drawing point"));
            // Builds fresh points holding just x and y as doubles, so the get<double> calls
            // further down can rely on both being there.
            points.push_back(point(readDouble(p.contains("x") ? p["x"] : Json(), "x"),
                readDouble(p.contains("y") ? p["y"] : Json(), "y")));
        }
    }
    // The smooth path kind is not stored: the curve travels as its sampled points.
    const Json* pathKind = member(properties, "pathKind");
    // Two knots or fewer are written as they are. Otherwise the samples replace the knots, and for
    // a freehand drawing they then go through the curve fit below.
    if (pathKind && *pathKind == "catmullRom" && points.size() > 2) {
        std::vector<Position> knots;
        knots.reserve(points.size());
        for (const Json& p : points)
            knots.emplace_back(p["x"].get<double>(), p["y"].get<double>());
        points = Json::array();
        for (const Position& p : trajectory_math::sampleCatmullRomPolyline(knots, 12))
            points.push_back(point(p.x(), p.y()));
    }
    out.writeByte(DrawingBinaryUtils::drawingTypeToByte(type));
    out.writeFloat16(numberOr(properties, "strokeWidth", 2.0));
    if (type == QLatin1String("freehand")) {
        // The code below takes points[0], so tryBezierFit must return nothing for an empty list.
        // The start point is stored once, between the segment count and the segments, where
        // readDrawing expects it.
        if (const auto segments = DrawingBinaryUtils::tryBezierFit(points)) {
            out.writeByte(1);
            out.writeVarint(static_cast<int64_t>(segments->size()));
            out.writeFloat16(points[0]["x"].get<double>());
            out.writeFloat16(points[0]["y"].get<double>());
            for (const auto& segment : *segments)
                for (double v : segment)
                    out.writeFloat16(v);
            return;
        }
    }
    out.writeByte(0);
    out.writeVarint(static_cast<int64_t>(points.size()));
    for (const Json& p : points) {
        out.writeFloat16(p["x"].get<double>());
        out.writeFloat16(p["y"].get<double>());
    }
}

// A plain field of a kind's record: one value of the object's properties (or of a nested map),
// written with its default when missing and read back under the same key.
enum class Encoding { text, number, colour };

// One row of a record layout. Only the default that belongs to the row's encoding is used; the
// other two keep their initial values.
struct Field {
    const char* key;
    Encoding encoding;
    const char* text = nullptr; // default of a text; none: the object's own type text
    double number = 0; // default of a float16
    int64_t colour = 0; // default of a uint32
};

constexpr Field textField(const char* key, const char* fallback)
{
    return { key, Encoding::text, fallback };
}
constexpr Field numberField(const char* key, double fallback)
{
    return { key, Encoding::number, nullptr, fallback };
}
constexpr Field colourField(const char* key, int64_t fallback)
{
    return { key, Encoding::colour, nullptr, 0, fallback };
}

// The order of rows in these tables is the byte order, and neither writeFields nor readFields
// looks at the version. Adding, removing or moving a row therefore changes how stored records are
// read. The null default stands for the object's type: a tacklingBag without a markerType stores
// "tacklingBag".
constexpr Field kMarkerFields[] = { textField("markerType", nullptr), numberField("scale", 1.0) };
constexpr Field kAnnotationFields[] = { textField("annotationText", ""),
    numberField("fontSize", 16.0), colourField("textColor", 0xFF000000LL) };
// The four bounds live in the nested map "bounds".
constexpr Field kBoundsFields[] = { numberField("left", 0.0), numberField("top", 0.0),
    numberField("width", 0.1), numberField("height", 0.1) };
// What areas and polygons carry after their geometry.
constexpr Field kShapeFields[]
    = { colourField("fillColor", 0xFF0000FFLL), colourField("strokeColor", 0xFF0000FFLL),
          textField("fillPattern", "diagonal"), textField("labelText", "") };
constexpr Field kLiningFields[] = { textField("orientation", "horizontal"),
    textField("lineStyle", "solid"), numberField("lineWidth", 2.0), textField("labelText", "") };
constexpr Field kMeasureFields[] = { textField("measureMode", "segment"), numberField("endDx", 0.0),
    numberField("endDy", 0.0), textField("lineStyle", "solid"), numberField("lineWidth", 2.0),
    textField("labelText", "") };

// The kinds whose record is plain fields alone.
std::span<const Field> plainFieldsOf(int kind)
{
    if (isMarkerKind(kind))
        return kMarkerFields;
    switch (kind) {
    case annotation:
        return kAnnotationFields;
    case lining:
        return kLiningFields;
    case measure:
        return kMeasureFields;
    // For a ball the empty result means that its record ends after the common header. The other
    // kinds that land here have their own cases in writeKindFields and readKindFields.
    default:
        return {};
    }
}

void writeFields(
    ByteWriter& out, const Json& source, std::span<const Field> fields, const QString& type = {})
{
    for (const Field& f : fields) {
        switch (f.encoding) {
        case Encoding::text:
            out.writeString(textOr(source, f.key, f.text ? QString::fromUtf8(f.text) : type));
            break;
        case Encoding::number:
            out.writeFloat16(numberOr(source, f.key, f.number));
            break;
        case Encoding::colour:
            out.writeUint32(integerOr(source, f.key, f.colour));
            break;
        }
    }
}

// Sets each key of the table, because writeFields stores defaults too and leaves nothing out. A
// property missing before encoding thus comes back with its default, such as a lineWidth of 2 for
// a lining.
void readFields(ByteReader& in, Json& target, std::span<const Field> fields)
{
    for (const Field& f : fields) {
        switch (f.encoding) {
        case Encoding::text:
            target[f.key] = toJson(in.readString());
            break;
        case Encoding::number:
            target[f.key] = in.readFloat16();
            break;
        case Encoding::colour:
            target[f.key] = in.readUint32();
            break;
        }
    }
}

void writePlayer(ByteWriter& out, const Json& properties, int version)
{
    out.writeVarint(jerseyValue(properties));
    out.writeUint32(integerOr(properties, "numberColor", 0xFFFFFFFFLL));
    out.writeString(textOr(properties, "playerName", {}));
    const Json* shield = member(properties, "hasTacklingShield");
    // A shield value that is not a boolean counts as false instead of stopping the encoding.
    out.writeFlag(shield && shield->is_boolean() && shield->get<bool>());
    if (version >= 15)
        out.writeString(textOr(properties, "positionCode", {}));
}

void writeVertices(ByteWriter& out, const Json& properties)
{
    static const Json none = Json::array();
    const Json* vertices = member(properties, "vertices");
    if (vertices && !vertices->is_array())
        throw FormatError(QStringLiteral("Expected a list for \"vertices\""));
    // A missing list is written as a count of 0, which readVertices turns into an empty list with
    // its mean at (0, 0).
    const Json& list = vertices ? *vertices : none;
    // The count has 16 bits: a longer list would wrap it and corrupt everything after it.
    if (static_cast<int64_t>(list.size()) > kMaxPolygonVertices)
        throw ArgumentError(QStringLiteral("Polygon has ") + QString::number(list.size())
            + QStringLiteral(" vertices (max: 65535)"));
    out.writeUint16(static_cast<int>(list.size()));
    for (const Json& v : list) {
        if (!v.is_object())
            throw FormatError(QStringLiteral("Expected a map for a polygon vertex"));
        out.writeFloat16(numberOr(v, "x", 0.0));
        out.writeFloat16(numberOr(v, "y", 0.0));
    }
}

void writeKindFields(
    ByteWriter& out, int kind, const QString& type, const Json& properties, int version)
{
    switch (kind) {
    case player:
        writePlayer(out, properties, version);
        break;
    case areaHighlight:
        // Without a bounds map the table's defaults are written, giving an area of 0.1 by 0.1 at
        // (0, 0).
        writeFields(out, mapOrEmpty(properties, "bounds"), kBoundsFields);
        writeFields(out, properties, kShapeFields);
        break;
    case polygonAnnotation:
        writeVertices(out, properties);
        writeFields(out, properties, kShapeFields);
        break;
    case drawing:
        writeDrawing(out, properties);
        break;
    default:
        writeFields(out, properties, plainFieldsOf(kind), type);
    }
}

// Expects labelText to be present as text. That holds once readFields has run one of the tables
// that contain it, as it has for the kinds displayName passes here.
QString labelOr(const Json& properties, const QString& fallback)
{
    const QString label = toQString(properties["labelText"].get_ref<const std::string&>());
    return label.isEmpty() ? fallback : label;
}

// The name the reader gives an object, from the properties it read.
QString displayName(int kind, const Json& p)
{
    switch (kind) {
    case player:
        // readPlayer stores null for an empty name, so an unnamed player with jersey 7 becomes
        // "Player 7".
        return p["playerName"].is_string()
            ? toQString(p["playerName"].get_ref<const std::string&>())
            : QStringLiteral("Player ")
                + toQString(p["jerseyNumber"].get_ref<const std::string&>());
    case marker:
        return p["markerType"] == "cone" ? QStringLiteral("Cone") : QStringLiteral("Marker");
    case cone:
        return QStringLiteral("Cone");
    case tacklingBag:
        return QStringLiteral("Tackling Bag");
    case triangleCone:
        return QStringLiteral("Triangle Cone");
    case crossMark:
        return QStringLiteral("Cross Mark");
    case annotation:
        return QStringLiteral("Annotation");
    case areaHighlight:
        return labelOr(p, QStringLiteral("Area"));
    case polygonAnnotation:
        return labelOr(p, QStringLiteral("Polygon"));
    case lining:
        return labelOr(p, QStringLiteral("Lining"));
    case measure:
        return labelOr(p,
            p["measureMode"] == "radius" ? QStringLiteral("Radius") : QStringLiteral("Distance"));
    case drawing:
        // A stored type of "freehand" gives "Freehand Drawing".
        return capitalised(toQString(p["drawingType"].get_ref<const std::string&>()))
            + QStringLiteral(" Drawing");
    default:
        return QStringLiteral("Ball");
    }
}

// What a record yields beyond its header. For areas and polygons the position is worked out from
// the geometry and takes the place of the header's x and y; for other kinds it stays empty.
struct Decoded {
    Json properties = Json::object();
    std::optional<std::pair<double, double>> position; // when not the stored x and y
};

void readPlayer(ByteReader& in, Json& p, int version)
{
    const QString jersey = QString::number(in.readVarint());
    int64_t numberColor = 0xFFFFFFFFLL;
    QString playerName;
    bool shield = false;
    // Below version 9 the record holds only the jersey number here, so the defaults above stand.
    // Reading on would consume bytes that belong to the next object.
    if (version >= 9) {
        numberColor = in.readUint32();
        playerName = in.readString();
        shield = in.readFlag();
    }
    QString positionCode;
    // Version 13 has a position code and version 14 does not, so the test cannot be reduced to a
    // single lower bound.
    if (version == 13 || version >= 15)
        positionCode = in.readString();
    p["jerseyNumber"] = toJson(jersey);
    p["numberColor"] = numberColor;
    // The empty name turns into null, which displayName tests for. An empty position code instead
    // leaves its key out altogether.
    p["playerName"] = playerName.isEmpty() ? Json() : toJson(playerName);
    p["hasTacklingShield"] = shield;
    if (!positionCode.isEmpty())
        p["positionCode"] = toJson(positionCode);
}

// The vertices and their mean, (0, 0) for none.
std::pair<double, double> readVertices(ByteReader& in, Json& p)
{
    const int count = in.readUint16();
    // Checked before the loop, so an input that is too short fails at once and not after part of
    // the list is built. At four bytes a vertex, a count of 65535 needs 262140 bytes.
    if (count * 4LL > in.remaining())
        in.failEnded();
    Json vertices = Json::array();
    double sumX = 0, sumY = 0;
    for (int i = 0; i < count; ++i) {
        const double x = in.readFloat16();
        const double y = in.readFloat16();
        sumX += x;
        sumY += y;
        vertices.push_back(point(x, y));
    }
    p["vertices"] = std::move(vertices);
    // This is the mean of the corners, not of the enclosed surface: (0, 0), (1, 0), (1, 1) and (0,
    // 1) give (0.5, 0.5). The test on count avoids a division by zero.
    return count > 0 ? std::make_pair(sumX / count, sumY / count) : std::make_pair(0.0, 0.0);
}

// `sampledPoints` counts the points re-sampled from curves so far in this payload: twelve bytes
// of segment give up to 30 points, so a forged payload of many segments is stopped at a total
// cap before it is sampled.
void readDrawing(ByteReader& in, Json& p, int64_t& sampledPoints)
{
    const QString type = DrawingBinaryUtils::byteToDrawingType(in.readByte());
    const double strokeWidth = in.readFloat16();
    const int encoding = in.readByte();
    Json points = Json::array();
    // Only the value 1 selects curve segments; any other byte is read as a plain point list.
    if (encoding == 1) {
        // Twelve bytes are the six 16-bit values of one segment. The start point is read after the
        // count, in the order writeDrawing uses.
        const int64_t count = in.readCount(12);
        const double startX = in.readFloat16();
        const double startY = in.readFloat16();
        std::vector<DrawingBinaryUtils::Segment> segments;
        for (int64_t i = 0; i < count; ++i) {
            DrawingBinaryUtils::Segment s;
            for (double& v : s)
                v = in.readFloat16();
            segments.push_back(s);
        }
        sampledPoints += DrawingBinaryUtils::sampledPointCount(startX, startY, segments);
        if (sampledPoints > kMaxSampledDrawingPoints)
            throw FormatError(QStringLiteral("Decoded drawings exceed ")
                + QString::number(kMaxSampledDrawingPoints) + QStringLiteral(" sampled points"));
        points = DrawingBinaryUtils::sampleBezierSegments(startX, startY, segments);
    } else {
        const int64_t count = in.readCount(4);
        for (int64_t i = 0; i < count; ++i) {
            const double x = in.readFloat16();
            const double y = in.readFloat16();
            points.push_back(point(x, y));
        }
    }
    p["points"] = std::move(points);
    p["strokeWidth"] = strokeWidth;
    p["drawingType"] = toJson(type);
}

Decoded readKindFields(ByteReader& in, int kind, int version, int64_t& sampledPoints)
{
    Decoded d;
    Json& p = d.properties;
    switch (kind) {
    case player:
        readPlayer(in, p, version);
        break;
    case areaHighlight: {
        Json bounds = Json::object();
        readFields(in, bounds, kBoundsFields);
        // The numbers are taken out here because the move below leaves bounds without its content.
        const double left = bounds["left"].get<double>(), top = bounds["top"].get<double>();
        const double width = bounds["width"].get<double>(), height = bounds["height"].get<double>();
        p["bounds"] = std::move(bounds);
        readFields(in, p, kShapeFields);
        // The stroke width of areas and polygons is not part of their record, so both come back
        // with this fixed value.
        p["strokeWidth"] = 2.0;
        // The centre of the rectangle: a left of 0.25 and a width of 0.5 give an x of 0.5.
        d.position = std::make_pair(left + width / 2, top + height / 2);
        break;
    }
    case polygonAnnotation:
        d.position = readVertices(in, p);
        readFields(in, p, kShapeFields);
        p["strokeWidth"] = 2.0;
        break;
    case drawing:
        readDrawing(in, p, sampledPoints);
        break;
    default:
        readFields(in, p, plainFieldsOf(kind));
    }
    return d;
}

} // namespace

namespace {

// Writes the header common to all kinds, then the kind's own fields. The coordinates come from
// initialPosition, not from position, and a missing one is written as 0.
void writeObject(ByteWriter& out, std::string_view id, const QString& type, int64_t color,
    const Json& properties, int version)
{
    const Json& start = mapOrEmpty(properties, "initialPosition");
    const int kind = kindCode(type);
    out.writeByte(kind);
    out.writeUtf8(id);
    out.writeUint32(color);
    out.writeFloat16(numberOr(start, "x", 0.0));
    out.writeFloat16(numberOr(start, "y", 0.0));
    writeKindFields(out, kind, type, properties, version);
}

} // namespace

// Objects are checked as they are met. One that is not a map, or has no integer colour, throws
// when the count and the earlier records are already in out, so the output must be dropped after a
// failure.
void encodeObjects(ByteWriter& out, const Json& objects, int version)
{
    out.writeVarint(static_cast<int64_t>(objects.size()));
    for (const auto& [id, object] : objects.items()) {
        if (!object.is_object())
            throw FormatError(QStringLiteral("Expected a map for object ") + toQString(id));
        const QString type = textOr(object, "type", {});
        const Json* color = member(object, "color");
        if (!color || !color->is_number_integer())
            throw FormatError(
                QStringLiteral("Expected an integer for \"color\" of object ") + toQString(id));
        writeObject(
            out, id, type, color->get<int64_t>(), mapOrEmpty(object, "properties"), version);
    }
}

// Ends in the same writeObject as the JSON overload, so both produce the same record layout.
// Visibility is not written; hidden ids travel in the archive trailer.
void encodeObjects(ByteWriter& out, const StrategyObjectMap& objects, int version)
{
    out.writeVarint(static_cast<int64_t>(objects.size()));
    for (const auto& [id, object] : objects)
        // The colour as the object's map holds it: its low 32 bits.
        writeObject(out, utf8String(id), enumName(object.type()), object.color() & 0xFFFFFFFFLL,
            object.properties().json(), version);
}

Json decodeObjects(ByteReader& in, int version)
{
    // A record takes at least 8 bytes: kind, id length, colour, x, y... less is a lie.
    const int64_t count = in.readCount(8);
    ObjectBuilder objects;
    // One total for the whole payload, passed by reference to each drawing, so many small drawings
    // count towards the same cap as one large one.
    int64_t sampledPoints = 0;
    for (int64_t i = 0; i < count; ++i) {
        int kind = in.readByte();
        // An unknown kind is read as a ball, which also keeps kKindNames[kind] below within the
        // array. As a ball has no fields of its own, the next record is then expected right after
        // the header.
        if (kind < 0 || kind > 12)
            kind = ball;
        const QString id = in.readString();
        const int64_t color = in.readUint32();
        const double x = in.readFloat16();
        const double y = in.readFloat16();
        Decoded d = readKindFields(in, kind, version, sampledPoints);
        // The name is built from the properties just read, so this must come before they are moved
        // into the object.
        const QString name = displayName(kind, d.properties);
        const auto [px, py] = d.position.value_or(std::make_pair(x, y));
        // The record holds a single point, so position and initialPosition both start out as that
        // one.
        d.properties["position"] = point(px, py);
        d.properties["initialPosition"] = point(px, py);
        // These flags are not stored either; a decoded area gets all four set to true.
        if (kind == areaHighlight) {
            d.properties["isSelectable"] = true;
            d.properties["isMovable"] = true;
            d.properties["isResizable"] = true;
            d.properties["isEditable"] = true;
        }
        Json object = Json::object();
        object["id"] = toJson(id);
        object["name"] = toJson(name);
        object["type"] = kKindNames[kind];
        object["color"] = color;
        object["properties"] = std::move(d.properties);
        // The creation time is not part of the record either, so it is set while decoding.
        object["createdAt"] = nowText();
        // Each object starts out visible, and applyArchiveTrailer later sets false for the ids
        // listed as hidden.
        object["isGloballyVisible"] = true;
        objects.set(id.toStdString(), std::move(object));
    }
    return objects.take();
}

} // namespace velmora::sharing
