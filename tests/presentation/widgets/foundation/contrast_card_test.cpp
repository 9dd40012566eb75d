// A style-sheet card raised with high contrast casts its shadow on the ground below it but not
// on its own face, follows the theme both ways and keeps an effect of its own.

#include "presentation/widgets/foundation/contrast_card.h"

#include "support/high_contrast_look.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// The ground a few pixels below the card's middle, drawn with everything on it.
QColor belowCard(QWidget& ground, QWidget& card)
{
    const QImage drawn = ground.grab().toImage();
    return QColor(drawn.pixel(card.geometry().center().x(), card.geometry().bottom() + 1));
}

TEST(RaisedContrastCard, CastsItsShadowWithHighContrastOnlyAndFollowsTheTheme)
{
    QWidget ground;
    ground.setStyleSheet(QStringLiteral("background: white;"));
    ground.resize(200, 160);
    auto* column = new QVBoxLayout(&ground);
    column->setContentsMargins(20, 20, 20, 60);
    auto* card = new QFrame(&ground);
    card->setObjectName(QStringLiteral("card"));
    // A see-through card: its face shows the ground.
    card->setStyleSheet(QStringLiteral("#card { background: transparent; border-radius: 12px; }"));
    column->addWidget(card);
    ground.show();
    QApplication::processEvents();
    {
        const ScopedContrast scoped(false);
        raiseContrastCard(card);
        raiseContrastCard(card);
        EXPECT_FALSE(raisedAsCard(card));
        EXPECT_EQ(belowCard(ground, *card).rgb(), QColor(Qt::white).rgb());
        {
            const ScopedContrast contrast(true);
            ASSERT_TRUE(raisedAsCard(card));
            EXPECT_LT(qGray(belowCard(ground, *card).rgb()), 250) << "the shadow is drawn";
            const QImage drawn = ground.grab().toImage();
            EXPECT_EQ(QColor(drawn.pixel(card->geometry().center())).rgb(), QColor(Qt::white).rgb())
                << "none on the card's face";
        }
        EXPECT_FALSE(raisedAsCard(card)) << "back to the normal theme";
        EXPECT_EQ(belowCard(ground, *card).rgb(), QColor(Qt::white).rgb());
    }
    auto* faded = new QFrame(&ground);
    auto* fade = new QGraphicsOpacityEffect(faded);
    faded->setGraphicsEffect(fade);
    const ScopedContrast contrast(true);
    raiseContrastCard(faded);
    EXPECT_EQ(faded->graphicsEffect(), fade) << "its own effect stays";
}

} // namespace
} // namespace velmora
