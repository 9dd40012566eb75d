#include "presentation/painters/magnetism_painter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>

namespace velmora {
namespace {

constexpr QRgb markWhite = 0xFFFFFFFF;

struct Scene {
    MagnetismLinkMap links;
    QHash<QString, Position> positions;
    QHash<QString, double> scales;
    QHash<QString, double> distances;
    OrderedMap<QString, QStringList> candidates;
    QSet<QString> selected;

    QImage paint() const
    {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(markWhite);
        QPainter p(&image);
        MagnetismPainter::Inputs in;
        in.links = &links;
        in.positions = &positions;
        in.scales = &scales;
        in.proximityDistances = &distances;
        in.proximityCandidates = &candidates;
        in.height = 400;
        in.width = 400;
        in.selectedIds = &selected;
        MagnetismPainter::paintMagnetismEffects(p, in);
        return image;
    }
};

bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != markWhite)
                return false;
    return true;
}

Scene linked(double stretch)
{
    Scene s;
    s.links.set("b", MagnetismLink::possession("b", "p", LinkOffset { stretch, 0 }));
    s.positions.insert("p", Position(0.25, 0.5));
    s.positions.insert("b", Position(0.25 + stretch, 0.5));
    return s;
}

TEST(MagnetismPainter, NothingWithoutASelection)
{
    Scene s = linked(0.1);
    s.candidates.set("b", { "p" });
    EXPECT_TRUE(blank(s.paint()));
}

TEST(MagnetismPainter, LinkStylesByStretch)
{
    const auto orange = MagnetismPainter::linkStyleFor(0.1, 1);
    EXPECT_EQ(orange.color, 0x99FF9800);
    EXPECT_EQ(orange.dashes, (std::vector<double> { 8, 4 }));
    const auto red = MagnetismPainter::linkStyleFor(0.12, 1);
    EXPECT_EQ(red.color & 0xFFFFFF, 0xF44336);
    EXPECT_EQ(red.dashes, (std::vector<double> { 4, 4 }));
    EXPECT_EQ(MagnetismPainter::linkStyleFor(std::nan(""), 1).dashes, red.dashes);
    const auto green = MagnetismPainter::linkStyleFor(0.05, 2);
    EXPECT_TRUE(green.dashes.empty());
    EXPECT_EQ(green.width, 6);
}

TEST(MagnetismPainter, WarningOnlyBeyond012WithItsPercentage)
{
    auto warningArea = [](const QImage& image, QPoint mid) {
        int redPixels = 0;
        for (int y = mid.y() + 14; y < mid.y() + 30; ++y)
            for (int x = mid.x() - 15; x < mid.x() + 15; ++x) {
                const QRgb c = image.pixel(x, y);
                redPixels += qRed(c) > 200 && qGreen(c) < 120;
            }
        return redPixels;
    };
    Scene at012 = linked(0.12);
    at012.selected = { "b" };
    // at exactly 0.12 no warning text is drawn below the midpoint (x 124, y 200)
    EXPECT_EQ(warningArea(at012.paint(), QPoint(124, 200)), 0);
    Scene at0135 = linked(0.135);
    at0135.selected = { "p" };
    const QImage image = at0135.paint();
    EXPECT_GT(warningArea(image, QPoint(127, 200)), 5); // "90%"
    // the triangle is markWhite inside
    EXPECT_GT(qRed(image.pixel(127, 200 - 8)), 230);
}

TEST(MagnetismPainter, TheWarningTriangleHasSharpCorners)
{
    // Midpoint (140.5, 200): the triangle's top corner at (140.5, 188), outlined 2 px wide; its
    // mitred tip reaches 2 px above the corner, a bevel would stop half a pixel above it.
    Scene s = linked(0.2025);
    s.selected = { "b" };
    const QImage image = s.paint();
    const QRgb tip = image.pixel(140, 186);
    EXPECT_GT(qRed(tip), 200);
    EXPECT_LT(qGreen(tip), 200);
    EXPECT_EQ(image.pixel(140, 184), markWhite);
}

TEST(MagnetismPainter, MissingPlayerPositionDrawsNeitherLineNorMark)
{
    Scene s = linked(0.05);
    s.positions.remove("p");
    s.selected = { "b" };
    EXPECT_TRUE(blank(s.paint()));
    Scene inactive = linked(0.05);
    inactive.links.set("b", inactive.links.find("b")->copyWith({ .isActive = false }));
    inactive.selected = { "b" };
    EXPECT_TRUE(blank(inactive.paint()));
}

TEST(MagnetismPainter, ProximityArrowsAndSnapPreview)
{
    Scene s;
    s.positions.insert("b", Position(0.25, 0.5));
    s.positions.insert("near", Position(0.25 + 20.0 / 400, 0.5));
    s.positions.insert("far", Position(0.75, 0.5));
    s.candidates.set("b", { "near", "far" });
    s.selected = { "b" };
    s.distances.insert("far", 0.01); // attraction 0.8: arrow and snap preview
    const QImage image = s.paint();
    // snap preview disc at the far player (300, 200)
    const QRgb snap = image.pixel(300, 200 + 8);
    EXPECT_GT(qRed(snap), qGreen(snap));
    EXPECT_GT(qBlue(snap), qGreen(snap));
    // the arrow runs from 20 px after the ball towards the far player
    EXPECT_NE(image.pixel(200, 200), markWhite);
    Scene none = s;
    none.distances.clear(); // attraction 0: an invisible arrow of width 0, no preview
    const QImage faint = none.paint();
    EXPECT_EQ(faint.pixel(300, 208), markWhite);
    EXPECT_EQ(faint.pixel(200, 200), markWhite);
}

// The coloured pixels of the magnet mark over a linked player (at 30 px above it) and of the
// snap preview's mark.
int magnetPixels(const QImage& image, QPoint centre)
{
    int coloured = 0;
    for (int y = centre.y() - 10; y <= centre.y() + 10; ++y) {
        for (int x = centre.x() - 10; x <= centre.x() + 10; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The emoji's red and its grey poles; the purple disc over it is pale and bluish.
            coloured += (c.red() > 150 && c.green() < 110 && c.blue() < 110) ? 1 : 0;
        }
    }
    return coloured;
}

// Run by the test below in a process of its own: the mark is the first text the process draws.
TEST(MagnetismPainterFresh, TheMagnetMarkDrawsInAFreshProcess)
{
    if (qEnvironmentVariable("VELMORA_FRESH_MAGNET") != QLatin1String("1"))
        GTEST_SKIP()
            << "run in a fresh process by MagnetismPainter.TheMagnetMarkDrawsInAFreshProcess";
    Scene s = linked(0.05);
    s.selected = { "p" };
    const QImage image = s.paint();
    EXPECT_GT(magnetPixels(image, QPoint(100, 170)), 12) << "the linked player's magnet";
}

TEST(MagnetismPainter, TheMagnetMarkDrawsInAFreshProcess)
{
    QProcess fresh;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_FRESH_MAGNET"), QStringLiteral("1"));
    fresh.setProcessEnvironment(environment);
    fresh.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral(
            "--gtest_filter=MagnetismPainterFresh.TheMagnetMarkDrawsInAFreshProcess") });
    ASSERT_TRUE(fresh.waitForFinished(60000));
    const QString said = QString::fromUtf8(fresh.readAllStandardOutput());
    EXPECT_EQ(fresh.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("[  PASSED  ] 1 test"))) << said.toStdString();
}

} // namespace
} // namespace velmora
