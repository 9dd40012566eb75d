#include "presentation/widgets/settings/badge_label.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace velmora {

namespace {

// The application's rule for labels (a transparent background, its own text colour) must not
// take the badge's fill or text colour: the page's labels all live under such a rule.
TEST(BadgeLabelTest, KeepsItsFillAndTextColourUnderTheApplicationsLabelRule)
{
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QLabel { color: #000000; background: transparent; }"));
    const QColor blue(0x19, 0x76, 0xD2);
    BadgeLabel avatar(QStringLiteral("A"), blue, Qt::white, 20);
    QFont font = avatar.font();
    font.setPixelSize(24);
    font.setBold(true);
    avatar.setFont(font);
    avatar.setFixedSize(40, 40);
    avatar.ensurePolished();
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::red);
    avatar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    qApp->setStyleSheet(previous);

    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::red)) << "outside the round corner";
    EXPECT_EQ(QColor(image.pixel(20, 3)), blue) << "the fill inside the circle";
    EXPECT_EQ(QColor(image.pixel(3, 20)), blue);
    int white = 0, dark = 0;
    for (int y = 8; y < 32; ++y) {
        for (int x = 8; x < 32; ++x) {
            const QColor seen(image.pixel(x, y));
            white += seen.red() > 240 && seen.green() > 240 && seen.blue() > 240;
            dark += seen.red() < 40 && seen.green() < 40 && seen.blue() < 40;
        }
    }
    EXPECT_GT(white, 20) << "the letter in the badge's own white";
    EXPECT_EQ(dark, 0) << "not in the rule's black";
}

} // namespace

} // namespace velmora
