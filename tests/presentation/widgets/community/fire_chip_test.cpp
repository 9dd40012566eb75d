#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/fire_chip.h"

#include <QApplication>
#include <QImage>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The rectangle of the pixels that differ from the ground the chip was drawn on.
QRect inkedBounds(const QImage& image, QRgb ground)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != ground)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Under the application's own push-button rule (padding, least width and height) the chip keeps
// the size its painting lays out, and the pill is drawn where the chip really is: at its left
// edge, centred from top to bottom, with the room for the pop to its right.
TEST(FireChipTest, KeepsItsOwnSizeAndCentresItsPillUnderTheApplicationsSheet)
{
    const QString previous = qApp->styleSheet();
    qApp->setStyleSheet(currentTheme().styleSheet());
    const auto restore = qScopeGuard([previous] { qApp->setStyleSheet(previous); });
    const struct {
        int64_t count;
        bool active;
    } cases[] = { { 7, false }, { 1234, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        QWidget band;
        auto* column = new QVBoxLayout(&band);
        auto* chip = new FireChip(&band);
        chip->setCount(c.count, c.active);
        column->addWidget(chip, 0, Qt::AlignLeft);
        band.resize(400, 200);
        band.show();
        column->activate();
        EXPECT_EQ(chip->width(), chip->sizeHint().width());
        ASSERT_EQ(chip->height(), chip->sizeHint().height());

        const QRgb ground = qRgb(0, 0, 0);
        QImage image(chip->size(), QImage::Format_RGB32);
        image.fill(ground);
        chip->render(&image);
        const QRect pill = inkedBounds(image, ground);
        ASSERT_FALSE(pill.isEmpty());
        EXPECT_LE(std::abs(pill.top() - (image.height() - 1 - pill.bottom())), 1)
            << "centred from top to bottom: " << pill.top() << " " << pill.bottom();
        EXPECT_LE(pill.left(), 1);
        EXPECT_NEAR(pill.height(), chip->height() / FireChip::kPopScale, 2);
        EXPECT_NEAR(pill.width(), chip->width() / FireChip::kPopScale, 2)
            << "the room for the pop is to its right";
    }
}

} // namespace
} // namespace velmora
