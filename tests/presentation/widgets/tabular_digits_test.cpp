#include "core/async/microtask_queue.h"
#include "core/async/virtual_scheduler.h"
#include "core/state/provider_container.h"
#include "domain/timeline/branch_aware_frame_store.h"
#include "domain/timeline/frame_store_provider.h"
#include "domain/timeline/timeline_controller.h"
#include "presentation/painting/tabular_digits.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/turn_angle_chip.h"
#include "presentation/widgets/foundation/tabular_label.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"
#include "presentation/widgets/timeline/timeline_header_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

namespace velmora {

namespace {

const AppThemeVariant kVariants[] = { AppThemeVariant::nordicCool, AppThemeVariant::midnightLab,
    AppThemeVariant::intensityOrange, AppThemeVariant::classicRugby };

// The left and right edges of the ink `paint` leaves on a white picture, or -1, -1.
std::pair<int, int> inkSpan(QSize size, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paint(painter);
    }
    int left = -1;
    int right = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 160) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    return { left, right };
}

struct ThemeScope {
    AppTheme before = currentTheme();
    ~ThemeScope() { ThemeHost::instance().setTheme(before, false); }
};

TEST(TabularDigits, EveryDigitTakesTheSameWidthInEveryThemeFont)
{
    ThemeScope restore;
    for (const AppThemeVariant variant : kVariants) {
        ThemePreferences preferences;
        preferences.themeVariant = variant;
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(preferences), false);
        const TextTheme& texts = currentTheme().texts;
        QFont boldSmall = texts.labelSmall.font();
        boldSmall.setBold(true);
        QFont anchorTime = texts.bodyMedium.font();
        anchorTime.setPixelSize(11);
        anchorTime.setWeight(QFont::DemiBold);
        // The fonts of the counters and timers that draw through the shared piece.
        const std::pair<const char*, QFont> fonts[] = { { "label large", texts.labelLarge.font() },
            { "label small", texts.labelSmall.font() }, { "label small bold", boldSmall },
            { "anchor time", anchorTime }, { "display", texts.displayMedium.font() } };
        for (const auto& [name, font] : fonts) {
            SCOPED_TRACE(std::to_string(int(variant)) + " " + name);
            const double cell = TabularDigits::cellWidth(font);
            EXPECT_DOUBLE_EQ(TabularDigits::width(font, QStringLiteral("111")), 3 * cell);
            EXPECT_DOUBLE_EQ(TabularDigits::width(font, QStringLiteral("000")), 3 * cell);
            EXPECT_DOUBLE_EQ(TabularDigits::width(font, QStringLiteral("1:11.1")),
                TabularDigits::width(font, QStringLiteral("0:00.0")));
            // Drawn: each digit stands in the middle of its cell, so every run's ink is centred on
            // the middle of its three cells.
            const QSize room(int(cell * 3) + 40, int(QFontMetricsF(font).height()) + 8);
            for (const char* digits : { "111", "000", "808" }) {
                const auto [left, right] = inkSpan(room, [&](QPainter& painter) {
                    painter.setFont(font);
                    painter.setPen(Qt::black);
                    TabularDigits::draw(painter, QRectF(QPointF(10, 0), QSizeF(room)),
                        Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(digits));
                });
                ASSERT_GE(left, 0) << digits;
                // A glyph's own side bearings may differ a little (a "1" with its flag).
                EXPECT_NEAR((left + right + 1) / 2.0, 10 + 1.5 * cell, 1 + cell * 0.08) << digits;
            }
        }
    }
}

class TabularCallersTest : public ::testing::Test {
protected:
    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            scheduler.runFrame();
            QApplication::processEvents();
        }
    }

    VirtualScheduler scheduler;
    ScopedCurrentScheduler scoped { scheduler };
};

// Every caller keeps its width whichever digits it shows, in every theme.
TEST_F(TabularCallersTest, EveryCounterKeepsItsWidthAsItsDigitsChange)
{
    ThemeScope restore;
    const auto degrees = [](double d) { return d * std::numbers::pi / 180; };
    for (const AppThemeVariant variant : kVariants) {
        ThemePreferences preferences;
        preferences.themeVariant = variant;
        ThemeHost::instance().setTheme(AppTheme::getLightTheme(preferences), false);
        SCOPED_TRACE(int(variant));
        // The turn-angle chip.
        EXPECT_EQ(TurnAngleChip(degrees(111)).width(), TurnAngleChip(degrees(-200)).width());
        // The frame plate and the tempo pill, measured by the plate they paint.
        for (const auto& [ones, others] : { std::pair { "111", "208" }, { "1.1s", "8.0s" } }) {
            const auto plateWidth = [](const char* label) {
                const QString text = QString::fromLatin1(label);
                const QRectF rect = timeline_internal::thumbnailPlateRect(text, { 4, 4 }, false);
                const auto [left, right] = inkSpan(QSize(120, 24), [&](QPainter& painter) {
                    timeline_internal::paintThumbnailPlate(painter, rect, text, std::nullopt);
                });
                return right - left;
            };
            EXPECT_EQ(plateWidth(ones), plateWidth(others)) << ones;
        }
        // The anchor list's video time.
        EXPECT_EQ(TabularLabel(QStringLiteral("1:11.1")).sizeHint(),
            TabularLabel(QStringLiteral("0:08.0")).sizeHint());
        // The play-length chip of the timeline header, for a play of one frame and of two.
        state::ProviderContainer container;
        auto store = container.read(frameStoreProvider);
        store->addFrame(QStringLiteral("main"));
        container.read(timelineControllerProvider);
        QWidget host;
        auto* header = new TimelineHeaderWidget(container, {}, &host);
        header->resize(900, TimelineHeaderWidget::expandedHeight);
        host.show();
        settle();
        const auto chip = [header] {
            return header->findChild<QWidget*>(QStringLiteral("expanded_row"))
                ->findChild<QAbstractButton*>(QStringLiteral("play_length"));
        };
        const QString oneFrame = chip()->text();
        const int oneFrameWidth = chip()->sizeHint().width();
        store->addFrame(QStringLiteral("main"));
        settle();
        EXPECT_NE(chip()->text(), oneFrame);
        EXPECT_EQ(chip()->sizeHint().width(), oneFrameWidth) << chip()->text().toStdString();
    }
}

} // namespace
} // namespace velmora
