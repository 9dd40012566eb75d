/*
 * Draws the same sport's mark along several routes and compares the results pixel by pixel. The
 * expected pictures come from painting an icon view straight into a transparent image; the actual
 * ones come from rendering the widget, or from the thumbnail's placeholder painter, into an image
 * of the same size and format, so that QImage equality means identical pixels. The generic icon is
 * painted once beforehand: a registered sport must differ from it and an unknown one must match
 * it. The timeline is compared by glyph code point instead of by picture.
 */
#include "presentation/widgets/common/sport_icon.h"

#include "activities/bootstrap.h"
#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "presentation/widgets/common/strategy_thumbnail_widget.h"
#include "presentation/widgets/timeline/internal/timeline_common.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace velmora::testing {

namespace {

// `icon` painted centred on a transparent `area`, at `opacity`.
QImage sportIconTestPicture(const IconViewPtr& icon, QSize area, double opacity = 1.0)
{
    QImage image(area, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // QImage equality is exact, so this hint must match the one set on the placeholder's painter
    // below; other edge pixels would fail the comparison.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity);
    // Half the spare room on each axis: a 40 icon in 100 x 80 starts at (30, 20), a 24 icon in 24
    // x 24 stays at the origin.
    painter.translate(
        (area.width() - icon->size().width()) / 2.0, (area.height() - icon->size().height()) / 2.0);
    icon->paint(painter, IconContext { .brightness = Brightness::light });
    return image;
}

QImage sportIconTestWidgetPicture(SportIcon& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Empty flags leave out the window background that render() draws by default, so the pixels
    // around the glyph stay transparent as in the expected picture.
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

// The icon, the thumbnails' placeholder and the timeline's tiles each show the play's own sport,
// and the generic sports icon (the rugby ball on the timeline) for a sport not registered.
TEST(SportIcon, EverySportShowsItsOwnIconWhereverAPlayIsMarked)
{
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    // The sixteen sports and group activities.
    const char* const sixteen[] = { "rugby", "soccer", "americanFootball", "handball", "basketball",
        "volleyball", "baseball", "dancing", "theater", "synchronized_swimming", "tennis",
        "tchoukball", "rocketLeague", "tableTennis", "badminton", "other" };
    const QColor muted(0xFF607D8B);
    const IconViewPtr generic
        = std::make_shared<GlyphIconView>(MaterialIcons::sports(), 24, int64_t(muted.rgba()));
    const QImage genericPicture = sportIconTestPicture(generic, QSize(24, 24));
    for (const char* sport : sixteen) {
        const QString id = QString::fromLatin1(sport);
        SCOPED_TRACE(sport);
        const auto activity = ActivityRegistry::instance().tryGet(id);
        ASSERT_TRUE(activity);
        SportIcon icon(id, muted, 24);
        icon.resize(24, 24);
        const QImage own = sportIconTestPicture(
            ActivityIconWidget::iconWidget(*activity, int64_t(muted.rgba()), 24), QSize(24, 24));
        EXPECT_NE(own, genericPicture);
        EXPECT_EQ(sportIconTestWidgetPicture(icon), own);

        QImage placeholder(QSize(100, 80), QImage::Format_ARGB32_Premultiplied);
        placeholder.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is compared.
            QPainter painter(&placeholder);
            painter.setRenderHint(QPainter::Antialiasing);
            StrategyThumbnailWidget::paintActivityIcon(painter, QRectF(0, 0, 100, 80), id);
        }
        EXPECT_EQ(placeholder,
            sportIconTestPicture(
                ActivityIconWidget::iconWidget(*activity, 0xFFFFFFFF, 40), QSize(100, 80), 0.15));

        const auto document = std::make_shared<Json>(Json { { "activityId", id.toStdString() } });
        EXPECT_EQ(timeline_internal::activityIcon(document), activity->icon().codePoint);
    }
    SportIcon unknown(QStringLiteral("curling"), muted, 24);
    unknown.resize(24, 24);
    EXPECT_EQ(sportIconTestWidgetPicture(unknown), genericPicture);
    // The same widget must drop the generic icon by its next rendering, with no event processing
    // in between.
    unknown.setActivityId(QStringLiteral("soccer"));
    EXPECT_NE(sportIconTestWidgetPicture(unknown), genericPicture);
}

} // namespace velmora::testing
