#include "activities/core/ball_objects.h"

#include "activities/core/argb_color.h"
#include "activities/core/icon_glyph.h"

#include "data/models/id_utils.h"

#include "core/json.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace velmora {

BallSpec BallSpec::round(QString ballType, double diameter, QString texture, double mass,
                         double bounceFactor, double rollingResistance)
{
    BallSpec spec;
    spec.ballType = std::move(ballType);
    spec.diameter = diameter;
    spec.texture = std::move(texture);
    spec.mass = mass;
    spec.bounceFactor = bounceFactor;
    spec.rollingResistance = rollingResistance;
    return spec;
}

BallSpec BallSpec::ovalBall(QString ballType, double length, double width, double height,
                            QString texture, double mass, double bounceFactor,
                            double rollingResistance)
{
    BallSpec spec = round(std::move(ballType), 0.0, std::move(texture), mass, bounceFactor,
                          rollingResistance);
    spec.oval = true;
    spec.length = length;
    spec.width = width;
    spec.height = height;
    return spec;
}

JsonMap ballPropertyMap(const BallSpec& spec)
{
    Json dimensions = Json::object();
    if (spec.oval) {
        dimensions["length"] = spec.length;
        dimensions["width"] = spec.width;
        dimensions["height"] = spec.height;
    } else {
        dimensions["diameter"] = spec.diameter;
    }
    Json map = Json::object();
    map["ballType"] = toJson(spec.ballType);
    map["ballShape"] = spec.oval ? "oval" : "round";
    map["ballDimensions"] = std::move(dimensions);
    map["ballTexture"] = toJson(spec.texture);
    map["isSelectable"] = true;
    map["isMovable"] = true;
    map["isEditable"] = true;
    map["mass"] = spec.mass;
    map["bounceFactor"] = spec.bounceFactor;
    map["rollingResistance"] = spec.rollingResistance;
    map["airResistance"] = 0.01;
    map["isMagnetized"] = false;
    map["linkedPlayerId"] = nullptr;
    map["linkOffset"] = Json{{"x", 0.0}, {"y", 0.0}};
    map["linkStrength"] = 1.0;
    map["autoLinkRules"] = Json::array();
    return JsonMap(std::move(map));
}

StrategyObject makeSportBall(QStringView activityId, int64_t color, QString name,
                             const BallSpec& spec)
{
    const StrategyObject ball = StrategyObject::ball(
        color, IdUtils::generateObjectId(activityId.toString() + QStringLiteral("_ball")),
        std::move(name));
    StrategyObject::Changes changes;
    changes.properties = ballPropertyMap(spec);
    return ball.copyWith(changes);
}

void drawGlyphBall(QPainter& canvas, const StrategyObject& ball, double radius, double scale)
{
    canvas.save();
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    const double r = (radius + 4) * scale;
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(argbColor(ball.color()));
    canvas.drawEllipse(QPointF(0, 0), r, r);

    QFont font(QString::fromLatin1(materialIconFontFamily));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(2.6 * r))));
    const char32_t code = MaterialIcons::ballGlyph().codePoint;
    const QString glyph = QString::fromUcs4(&code, 1);
    const QFontMetricsF metrics(font);
    const double width = metrics.horizontalAdvance(glyph);
    const double height = metrics.height();
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    canvas.drawText(QRectF(-width / 2, -height / 2, width, height),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, glyph);
    canvas.restore();
}

} // namespace velmora
