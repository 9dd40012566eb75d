#include "data/services/sharing/drawing_binary_utils.h"
#include "data/services/sharing/internal/strategy_binary.h"

#include "domain/animation/trajectory_math.h"

#include "core/platform_errors.h"

#include <array>
#include <optional>

namespace velmora::sharing {

namespace {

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

bool isMarkerKind(int kind)
{
    return kind == marker || kind == cone || kind == tacklingBag || kind == triangleCone
        || kind == crossMark;
}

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
        if (!(c.isDigit() && c.unicode() < 128)
            && !(i == 0 && (c == u'+' || c == u'-') && text.size() > 1))
            digits = false;
    }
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
            points.push_back(point(readDouble(p.contains("x") ? p["x"] : Json(), "x"),
                readDouble(p.contains("y") ? p["y"] : Json(), "y")));
        }
    }
    // The smooth path kind is not stored: the curve travels as its sampled points.
    const Json* pathKind = member(properties, "pathKind");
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

void writeKindFields(
    ByteWriter& out, int kind, const QString& type, const Json& properties, int version)
{
    if (kind == player) {
        out.writeVarint(jerseyValue(properties));
        out.writeUint32(integerOr(properties, "numberColor", 0xFFFFFFFFLL));
        out.writeString(textOr(properties, "playerName", {}));
        const Json* shield = member(properties, "hasTacklingShield");
        out.writeFlag(shield && shield->is_boolean() && shield->get<bool>());
        if (version >= 15)
            out.writeString(textOr(properties, "positionCode", {}));
    } else if (isMarkerKind(kind)) {
        out.writeString(textOr(properties, "markerType", type));
        out.writeFloat16(numberOr(properties, "scale", 1.0));
    } else if (kind == annotation) {
        out.writeString(textOr(properties, "annotationText", {}));
        out.writeFloat16(numberOr(properties, "fontSize", 16.0));
        out.writeUint32(integerOr(properties, "textColor", 0xFF000000LL));
    } else if (kind == areaHighlight) {
        const Json& bounds = mapOrEmpty(properties, "bounds");
        out.writeFloat16(numberOr(bounds, "left", 0.0));
        out.writeFloat16(numberOr(bounds, "top", 0.0));
        out.writeFloat16(numberOr(bounds, "width", 0.1));
        out.writeFloat16(numberOr(bounds, "height", 0.1));
        out.writeUint32(integerOr(properties, "fillColor", 0xFF0000FFLL));
        out.writeUint32(integerOr(properties, "strokeColor", 0xFF0000FFLL));
        out.writeString(textOr(properties, "fillPattern", QStringLiteral("diagonal")));
        out.writeString(textOr(properties, "labelText", {}));
    } else if (kind == polygonAnnotation) {
        static const Json none = Json::array();
        const Json* vertices = member(properties, "vertices");
        if (vertices && !vertices->is_array())
            throw FormatError(QStringLiteral("Expected a list for \"vertices\""));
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
        out.writeUint32(integerOr(properties, "fillColor", 0xFF0000FFLL));
        out.writeUint32(integerOr(properties, "strokeColor", 0xFF0000FFLL));
        out.writeString(textOr(properties, "fillPattern", QStringLiteral("diagonal")));
        out.writeString(textOr(properties, "labelText", {}));
    } else if (kind == lining) {
        out.writeString(textOr(properties, "orientation", QStringLiteral("horizontal")));
        out.writeString(textOr(properties, "lineStyle", QStringLiteral("solid")));
        out.writeFloat16(numberOr(properties, "lineWidth", 2.0));
        out.writeString(textOr(properties, "labelText", {}));
    } else if (kind == measure) {
        out.writeString(textOr(properties, "measureMode", QStringLiteral("segment")));
        out.writeFloat16(numberOr(properties, "endDx", 0.0));
        out.writeFloat16(numberOr(properties, "endDy", 0.0));
        out.writeString(textOr(properties, "lineStyle", QStringLiteral("solid")));
        out.writeFloat16(numberOr(properties, "lineWidth", 2.0));
        out.writeString(textOr(properties, "labelText", {}));
    } else if (kind == drawing) {
        writeDrawing(out, properties);
    }
}

struct Decoded {
    Json properties = Json::object();
    QString name;
    std::optional<std::pair<double, double>> position; // when not the stored x and y
};

Decoded readKindFields(ByteReader& in, int kind, int version)
{
    Decoded d;
    Json& p = d.properties;
    if (kind == player) {
        const QString jersey = QString::number(in.readVarint());
        int64_t numberColor = 0xFFFFFFFFLL;
        QString playerName;
        bool shield = false;
        if (version >= 9) {
            numberColor = in.readUint32();
            playerName = in.readString();
            shield = in.readFlag();
        }
        QString positionCode;
        if (version == 13 || version >= 15)
            positionCode = in.readString();
        p["jerseyNumber"] = toJson(jersey);
        p["numberColor"] = numberColor;
        p["playerName"] = playerName.isEmpty() ? Json() : toJson(playerName);
        p["hasTacklingShield"] = shield;
        if (!positionCode.isEmpty())
            p["positionCode"] = toJson(positionCode);
        d.name = playerName.isEmpty() ? QStringLiteral("Player ") + jersey : playerName;
    } else if (isMarkerKind(kind)) {
        const QString markerType = in.readString();
        p["markerType"] = toJson(markerType);
        p["scale"] = in.readFloat16();
        switch (kind) {
        case cone:
            d.name = QStringLiteral("Cone");
            break;
        case tacklingBag:
            d.name = QStringLiteral("Tackling Bag");
            break;
        case triangleCone:
            d.name = QStringLiteral("Triangle Cone");
            break;
        case crossMark:
            d.name = QStringLiteral("Cross Mark");
            break;
        default:
            d.name = markerType == QLatin1String("cone") ? QStringLiteral("Cone")
                                                         : QStringLiteral("Marker");
        }
    } else if (kind == annotation) {
        p["annotationText"] = toJson(in.readString());
        p["fontSize"] = in.readFloat16();
        p["textColor"] = in.readUint32();
        d.name = QStringLiteral("Annotation");
    } else if (kind == areaHighlight) {
        const double left = in.readFloat16();
        const double top = in.readFloat16();
        const double width = in.readFloat16();
        const double height = in.readFloat16();
        p["bounds"]
            = Json { { "left", left }, { "top", top }, { "width", width }, { "height", height } };
        p["fillColor"] = in.readUint32();
        p["strokeColor"] = in.readUint32();
        p["fillPattern"] = toJson(in.readString());
        const QString label = in.readString();
        p["labelText"] = toJson(label);
        p["strokeWidth"] = 2.0;
        d.name = label.isEmpty() ? QStringLiteral("Area") : label;
        d.position = std::make_pair(left + width / 2, top + height / 2);
    } else if (kind == polygonAnnotation) {
        const int count = in.readUint16();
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
        p["fillColor"] = in.readUint32();
        p["strokeColor"] = in.readUint32();
        p["fillPattern"] = toJson(in.readString());
        const QString label = in.readString();
        p["labelText"] = toJson(label);
        p["strokeWidth"] = 2.0;
        d.name = label.isEmpty() ? QStringLiteral("Polygon") : label;
        d.position
            = count > 0 ? std::make_pair(sumX / count, sumY / count) : std::make_pair(0.0, 0.0);
    } else if (kind == lining) {
        p["orientation"] = toJson(in.readString());
        p["lineStyle"] = toJson(in.readString());
        p["lineWidth"] = in.readFloat16();
        const QString label = in.readString();
        p["labelText"] = toJson(label);
        d.name = label.isEmpty() ? QStringLiteral("Lining") : label;
    } else if (kind == measure) {
        const QString mode = in.readString();
        p["measureMode"] = toJson(mode);
        p["endDx"] = in.readFloat16();
        p["endDy"] = in.readFloat16();
        p["lineStyle"] = toJson(in.readString());
        p["lineWidth"] = in.readFloat16();
        const QString label = in.readString();
        p["labelText"] = toJson(label);
        d.name = !label.isEmpty()             ? label
            : mode == QLatin1String("radius") ? QStringLiteral("Radius")
                                              : QStringLiteral("Distance");
    } else if (kind == drawing) {
        const QString type = DrawingBinaryUtils::byteToDrawingType(in.readByte());
        const double strokeWidth = in.readFloat16();
        const int encoding = in.readByte();
        Json points = Json::array();
        if (encoding == 1) {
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
        d.name = capitalised(type) + QStringLiteral(" Drawing");
    } else {
        d.name = QStringLiteral("Ball");
    }
    return d;
}

} // namespace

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
        const Json& properties = mapOrEmpty(object, "properties");
        const Json& start = mapOrEmpty(properties, "initialPosition");
        const int kind = kindCode(type);
        out.writeByte(kind);
        out.writeUtf8(id);
        out.writeUint32(color->get<int64_t>());
        out.writeFloat16(numberOr(start, "x", 0.0));
        out.writeFloat16(numberOr(start, "y", 0.0));
        writeKindFields(out, kind, type, properties, version);
    }
}

Json decodeObjects(ByteReader& in, int version)
{
    // A record takes at least 8 bytes: kind, id length, colour, x, y... less is a lie.
    const int64_t count = in.readCount(8);
    ObjectBuilder objects;
    for (int64_t i = 0; i < count; ++i) {
        int kind = in.readByte();
        if (kind < 0 || kind > 12)
            kind = ball;
        const QString id = in.readString();
        const int64_t color = in.readUint32();
        const double x = in.readFloat16();
        const double y = in.readFloat16();
        Decoded d = readKindFields(in, kind, version);
        const auto [px, py] = d.position.value_or(std::make_pair(x, y));
        d.properties["position"] = point(px, py);
        d.properties["initialPosition"] = point(px, py);
        if (kind == areaHighlight) {
            d.properties["isSelectable"] = true;
            d.properties["isMovable"] = true;
            d.properties["isResizable"] = true;
            d.properties["isEditable"] = true;
        }
        Json object = Json::object();
        object["id"] = toJson(id);
        object["name"] = toJson(d.name);
        object["type"] = kKindNames[kind];
        object["color"] = color;
        object["properties"] = std::move(d.properties);
        object["createdAt"] = nowText();
        object["isGloballyVisible"] = true;
        objects.set(id.toStdString(), std::move(object));
    }
    return objects.take();
}

} // namespace velmora::sharing
