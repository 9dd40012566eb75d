#include "presentation/widgets/parent_painted.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

// A child that fills itself with one colour and counts the paints it gets itself.
class Swatch : public ParentPainted {
public:
    Swatch(QColor colour, QWidget* parent)
        : ParentPainted(parent)
        , m_colour(colour)
    {
    }
    void setColour(QColor colour)
    {
        m_colour = colour;
        refresh();
    }
    void paintContent(QPainter& painter, double) override { painter.fillRect(rect(), m_colour); }
    int ownPaints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++ownPaints; }

private:
    QColor m_colour;
};

// Records the areas it was asked to paint.
class Host : public ChildPaintingWidget {
public:
    std::vector<QRect> painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        painted.push_back(event->rect());
        ChildPaintingWidget::paintEvent(event);
    }
};

TEST(ParentPainted, TheParentPaintsShownChildrenAtTheirPlacesAndAgainWhereOneChanged)
{
    Host host;
    host.resize(100, 40);
    auto* red = new Swatch(Qt::red, &host);
    red->setGeometry(10, 10, 20, 20);
    auto* blue = new Swatch(Qt::blue, &host);
    blue->setGeometry(50, 10, 20, 20);
    auto* hidden = new Swatch(Qt::green, &host);
    hidden->setGeometry(80, 10, 10, 10);
    hidden->hide();
    host.show();
    QApplication::processEvents();

    QImage image = host.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 20), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(85, 15), QColor(Qt::green)) << "a hidden child is not painted";
    EXPECT_NE(image.pixelColor(40, 20), QColor(Qt::red)) << "nor anything beside a child";
    EXPECT_EQ(red->ownPaints + blue->ownPaints, 0);

    // A child handed to another parent keeps its own paints off.
    Host other;
    blue->setParent(&other);
    blue->show();
    EXPECT_FALSE(blue->updatesEnabled());

    host.painted.clear();
    red->setColour(Qt::yellow);
    QApplication::processEvents();
    ASSERT_FALSE(host.painted.empty()) << "a changed child has its parent paint again";
    EXPECT_TRUE(host.painted.back().contains(red->geometry()));
    image = host.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::yellow));
    EXPECT_EQ(red->ownPaints, 0);
}

} // namespace
