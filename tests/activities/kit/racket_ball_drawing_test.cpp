#include "activities/badminton/badminton_activity.h"
#include "activities/table_tennis/table_tennis_activity.h"
#include "activities/tennis/tennis_activity.h"

#include "activities/support/field_render.h"

#include <gtest/gtest.h>

#include <QImage>

#include <QPainter>
#include <cmath>

namespace velmora {
namespace {

// A ball drawn top-down at the centre of a 100 x 100 image, as the object painter calls it.
QImage drawBall(const Activity& activity, const StrategyObject& ball, double radius, double scale)
{
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(50, 50);
    activity.renderBallOnField(painter, ball, QPointF(0, 0), radius, scale);
    return image;
}

TEST(RacketBalls, ShuttlecockAndPingPongBallKeepTheirRadiusWhateverTheScale)
{
    const BadmintonActivity badminton;
    const TableTennisActivity tableTennis;
    struct Case {
        const Activity* activity;
        StrategyObject ball;
    };
    for (const Case& c : { Case { &badminton, badminton.createBall(0xFFFF0000) },
             Case { &tableTennis, tableTennis.createBall(0xFFFF0000) } }) {
        SCOPED_TRACE(c.activity->id().toStdString());
        for (double scale : { 0.5, 1.0, 3.0 }) {
            const QImage image = drawBall(*c.activity, c.ball, 10, scale);
            EXPECT_GT(qAlpha(image.pixel(57, 50)), 200) << "inside the radius at scale " << scale;
            EXPECT_EQ(qAlpha(image.pixel(63, 50)), 0) << "beyond the radius at scale " << scale;
        }
    }
    // The cork sits at the shuttlecock's centre; the ping-pong ball keeps its own colour there.
    EXPECT_TRUE(test::colorNear(
        drawBall(badminton, badminton.createBall(), 10, 1).pixelColor(50, 50), 0xFFC8A165, 3));
    EXPECT_TRUE(test::colorNear(
        drawBall(tableTennis, tableTennis.createBall(), 10, 1).pixelColor(53, 53), 0xFFFF8C00, 3));
}

// The backing disc has radius (radius + 4) x scale: 14 px here. The racket glyph covers part of
// it, so the rim is looked for all the way round, just inside its edge.
bool rimShows(const QImage& image, quint32 colour)
{
    for (int degrees = 0; degrees < 360; degrees += 10) {
        const double a = degrees * M_PI / 180.0;
        const QPoint p(qRound(50 + 12.5 * std::cos(a)), qRound(50 + 12.5 * std::sin(a)));
        if (test::colorNear(image.pixelColor(p), colour, 40))
            return true;
    }
    return false;
}

TEST(RacketBalls, TennisBallBackingFollowsTheBallsLightness)
{
    const TennisActivity tennis;
    const QImage light = drawBall(tennis, tennis.createBall(), 10, 1);
    const QImage dark = drawBall(tennis, tennis.createBall(0xFF102030), 10, 1);
    EXPECT_TRUE(rimShows(light, 0xFF000000));
    EXPECT_FALSE(rimShows(light, 0xFFFFFFFF));
    EXPECT_TRUE(rimShows(dark, 0xFFFFFFFF));
    EXPECT_FALSE(rimShows(dark, 0xFF000000));
    EXPECT_EQ(qAlpha(light.pixel(50, 34)), 0);
}

} // namespace
} // namespace velmora
