#include "presentation/screens/device/device_screen_parts.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

const QColor kGround(0xFF, 0xFF, 0xFF);
const QColor kFill(0xE5, 0x39, 0x35);

bool near(QColor a, QColor b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
               std::abs(a.blue() - b.blue()) })
        <= 24;
}

// A white page holding `child` at (20, 20), drawn.
QImage drawnOnPage(QWidget* child, QSize size)
{
    QFrame page;
    page.setObjectName(QStringLiteral("page"));
    page.setStyleSheet(QStringLiteral("#page { background: %1; }").arg(kGround.name()));
    child->setParent(&page);
    child->move(20, 20);
    child->resize(size);
    page.resize(size + QSize(40, 40));
    page.show();
    QApplication::processEvents();
    QImage image = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    child->setParent(nullptr);
    return image;
}

// A square child filling a panel, as rows, banners and fields do.
QWidget* filledPanel()
{
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget(panel);
    child->setObjectName(QStringLiteral("fill"));
    child->setStyleSheet(QStringLiteral("#fill { background: %1; }").arg(kFill.name()));
    layout->addWidget(child);
    return panel;
}

// The shared ways to round: a button whose style-sheet radius exceeds half its height (the
// toolkit would draw it square), the device screens' buttons, and a panel whose child fills its
// square box, cut over a known ground colour or to its own shape, on all corners or the top two.
TEST(RoundedClip, RoundedControlsAndPanelsCutTheirCornersFromDrawnPixels)
{
    ThemeHost::instance().setTheme(AppTheme::getLightTheme(), false);
    const QPoint topLeft(21, 21);
    {
        SCOPED_TRACE("a button of radius 20 at 36 high");
        auto* button = new QPushButton(QStringLiteral("Retry"));
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 20px; }")
                .arg(kFill.name()));
        keepRounded(button, 20);
        const QImage image = drawnOnPage(button, QSize(120, 36));
        EXPECT_TRUE(near(image.pixelColor(topLeft), kGround));
        EXPECT_TRUE(near(image.pixelColor(20 + 60, 20 + 3), kFill));
        delete button;
    }
    {
        SCOPED_TRACE("the device screens' filled and outlined buttons");
        for (const DeviceButtonKind kind :
            { DeviceButtonKind::filled, DeviceButtonKind::outlined }) {
            QPushButton* button = deviceButton(QStringLiteral("Go Back"), kind, kFill, nullptr);
            const QImage image = drawnOnPage(button, QSize(140, 40));
            EXPECT_TRUE(near(image.pixelColor(topLeft), kGround));
            EXPECT_TRUE(near(image.pixelColor(20 + 70, 20), kFill)) << "the top edge is drawn";
            delete button;
        }
    }
    struct Case {
        const char* name;
        std::optional<QColor> behind;
        RoundedClip::Corners corners;
        bool bottomRounded;
    };
    const Case cases[] = {
        { "over a known ground", kGround, RoundedClip::Corners::all, true },
        { "cut to its shape", std::nullopt, RoundedClip::Corners::all, true },
        { "a head rounded at the top", std::nullopt, RoundedClip::Corners::top, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* panel = filledPanel();
        RoundedClip::apply(panel, 16, c.behind, c.corners);
        const QImage image = drawnOnPage(panel, QSize(200, 120));
        EXPECT_TRUE(near(image.pixelColor(topLeft), kGround));
        EXPECT_TRUE(near(image.pixelColor(topLeft + QPoint(198, 0)), kGround));
        EXPECT_TRUE(near(image.pixelColor(20 + 100, 20 + 60), kFill));
        EXPECT_TRUE(near(image.pixelColor(20 + 100, 20), kFill)) << "the top edge stays";
        EXPECT_EQ(near(image.pixelColor(21, 20 + 118), kGround), c.bottomRounded);
        delete panel;
    }
}

} // namespace
} // namespace velmora
