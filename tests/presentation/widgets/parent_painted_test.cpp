/*
 * Checks that a ChildPaintingWidget draws its parent-painted children itself and draws them again
 * when their look changes. The first test uses two small probes, a child that counts paint events
 * sent to it and a host that records the areas it paints. The second takes real buttons and a
 * label through tables of changes, sending pointer events to the window and calling setters on the
 * child. After a change it compares the pixels the window shows with a fresh rendering, and where
 * the look should differ, with the pixels from before. The changes build on one another, so their
 * order matters.
 */
#include "presentation/widgets/parent_painted.h"

#include "presentation/widgets/editor/toolbars/editor_icon_button.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/kept_label.h"
#include "presentation/widgets/kept_tool_button.h"
#include "support/image_difference.h"
#include "support/window_pixels.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

using velmora::test_support::freshPixels;
using velmora::test_support::sendPointer;
using velmora::test_support::shownPixels;

namespace {

// A child that fills itself with one colour and counts the paints it gets itself.
class Swatch : public ParentPainted {
public:
    Swatch(QColor colour, QWidget* parent)
        : ParentPainted(parent)
        , m_colour(colour)
    {
    }
    // The colour is stored before refresh() asks for the repaint; without that call the parent
    // would have no reason to paint again and the old colour would stay.
    void setColour(QColor colour)
    {
        m_colour = colour;
        refresh();
    }
    void paintContent(QPainter& painter, double) override { painter.fillRect(rect(), m_colour); }
    int ownPaints = 0;

protected:
    // Counts without drawing, so a swatch's colour in an image can only have come from
    // paintContent, called by the parent.
    void paintEvent(QPaintEvent*) override { ++ownPaints; }

private:
    QColor m_colour;
};

// Records the areas it was asked to paint.
class Host : public ChildPaintingWidget {
public:
    std::vector<QRect> painted;

protected:
    // The event has to be passed on to the base class, whose painting draws the children;
    // recording alone would leave the host without them.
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

    // The sampled points follow from the geometry: red covers x 10 to 29, blue 50 to 69 and the
    // hidden child 80 to 89, so x 40 falls in the gap.
    QImage image = host.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(60, 20), QColor(Qt::blue));
    EXPECT_NE(image.pixelColor(85, 15), QColor(Qt::green)) << "a hidden child is not painted";
    EXPECT_NE(image.pixelColor(40, 20), QColor(Qt::red)) << "nor anything beside a child";
    EXPECT_EQ(red->ownPaints + blue->ownPaints, 0);

    // A child handed to another parent keeps its own paints off.
    Host other;
    blue->setParent(&other);
    // Qt hides a widget when its parent changes, so it has to be shown again. From here on the
    // other host owns the blue swatch.
    blue->show();
    EXPECT_FALSE(blue->updatesEnabled());

    // Drops the areas recorded for the first show and the grab, so what is found below was painted
    // after this point.
    host.painted.clear();
    red->setColour(Qt::yellow);
    QApplication::processEvents();
    ASSERT_FALSE(host.painted.empty()) << "a changed child has its parent paint again";
    EXPECT_TRUE(host.painted.back().contains(red->geometry()));
    image = host.grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::yellow));
    EXPECT_EQ(red->ownPaints, 0);
}

// A change of a child's state, and whether it changes the child's look.
struct Change {
    const char* name;
    std::function<void(QWidget& window, QWidget& child)> apply;
    // False only skips the check that the pixels differ; it does not demand that they stay the
    // same. The match with a fresh rendering is checked in both cases.
    bool looksOther;
};

// In the parent's coordinates, which are the window's here because the child sits directly in it.
QPoint middleOf(const QWidget& child)
{
    return child.geometry().center();
}

// The colour of an enabled glyph: a disabled one keeps the faded colour of the palette.
void setGlyphColour(QWidget& child, const QColor& colour)
{
    // Starts from the child's present palette so that its other roles survive. Active and Inactive
    // are both set, so the colour doesn't depend on whether the window is active.
    QPalette palette = child.palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::ButtonText, colour);
    child.setPalette(palette);
}

// The pointer's event over the child's middle, or off the child.
std::function<void(QWidget&, QWidget&)> pointer(
    QEvent::Type type, bool onChild, Qt::MouseButtons held)
{
    // The position is worked out when the change is applied, not when the table is built, so it
    // follows the child. The point (2, 2) is off a child placed at (40, 10).
    return [=](QWidget& window, QWidget& child) {
        sendPointer(window, type, onChild ? middleOf(child) : QPoint(2, 2), held);
    };
}

// How a kind of button shows its state.
struct ButtonLook {
    std::function<void(QWidget&, char32_t)> setGlyph; // none: the glyph is fixed
    std::function<void(QWidget&, const QColor&)> setColour;
    bool showsPress; // and being checked
    // Decides whether "larger font" must show; a button whose glyph doesn't take its size from the
    // widget's font sets it to false.
    bool followsFont;
};

// The changes every parent-painted button goes through, in order; each starts where the last
// one left the child.
std::vector<Change> buttonChanges(const ButtonLook& look)
{
    // Later rows undo earlier ones, such as enabled after disabled and shown after hidden, so that
    // the next change can be seen. Resizing uses setFixedSize because the tool button's fixed size
    // would hold back a plain resize. The 34 by 34 tool button moves from (40, 10) to (70, 13) and
    // grows to 44 by 40, ending at x 114 and y 53, still inside the 160 by 60 window.
    std::vector<Change> changes {
        { "pointer comes", pointer(QEvent::MouseMove, true, {}), true },
        { "pressed", pointer(QEvent::MouseButtonPress, true, Qt::LeftButton), look.showsPress },
        { "press dragged off", pointer(QEvent::MouseMove, false, Qt::LeftButton), look.showsPress },
        { "dragged back on", pointer(QEvent::MouseMove, true, Qt::LeftButton), look.showsPress },
        { "released", pointer(QEvent::MouseButtonRelease, true, Qt::NoButton), look.showsPress },
        { "pointer goes", pointer(QEvent::MouseMove, false, {}), true },
        { "other colour", [look](QWidget&, QWidget& c) { look.setColour(c, QColor(0xFFC62828)); },
            true },
        { "disabled", [](QWidget&, QWidget& c) { c.setEnabled(false); }, true },
        { "enabled", [](QWidget&, QWidget& c) { c.setEnabled(true); }, true },
        { "checked",
            [](QWidget&, QWidget& c) {
                // The cast requires that these rows are used for QAbstractButton children alone.
                // The button is made checkable first, since Qt ignores setChecked on one that is
                // not.
                auto& button = static_cast<QAbstractButton&>(c);
                button.setCheckable(true);
                button.setChecked(true);
            },
            look.showsPress },
        { "unchecked",
            [](QWidget&, QWidget& c) { static_cast<QAbstractButton&>(c).setChecked(false); },
            look.showsPress },
        { "focused", [](QWidget&, QWidget& c) { c.setFocus(); }, false },
        { "focus gone", [](QWidget&, QWidget& c) { c.clearFocus(); }, false },
        { "larger font", [](QWidget&, QWidget& c) { c.setFont(iconFont(28)); }, look.followsFont },
        { "right to left", [](QWidget&, QWidget& c) { c.setLayoutDirection(Qt::RightToLeft); },
            false },
        { "moved", [](QWidget&, QWidget& c) { c.move(c.x() + 30, c.y() + 3); }, true },
        { "resized", [](QWidget&, QWidget& c) { c.setFixedSize(c.width() + 10, c.height() + 6); },
            true },
        { "hidden", [](QWidget&, QWidget& c) { c.hide(); }, true },
        { "shown", [](QWidget&, QWidget& c) { c.show(); }, true },
    };
    // An empty function means no such row. Position 6 is just after "pointer goes" and before
    // "other colour", so adding or removing a row among the first six means changing this number.
    if (look.setGlyph) {
        changes.insert(changes.begin() + 6,
            { "other glyph", [look](QWidget&, QWidget& c) { look.setGlyph(c, 0xE034); }, true });
    }
    return changes;
}

// The changes of a kept label, plain and then as a stock label (wrapped).
std::vector<Change> labelChanges()
{
    // The return type is spelled out because a deduced one would drop the reference and try to
    // copy the widget, which Qt forbids.
    const auto label = [](QWidget& c) -> KeptLabel& { return static_cast<KeptLabel&>(c); };
    return {
        { "other text", [=](QWidget&, QWidget& c) { label(c).setText(QStringLiteral("Drawing")); },
            true },
        { "other colour", [=](QWidget&, QWidget& c) { label(c).setTextColour(QColor(0xFFC62828)); },
            true },
        { "centred", [=](QWidget&, QWidget& c) { label(c).setAlignment(Qt::AlignCenter); }, true },
        { "margin", [=](QWidget&, QWidget& c) { label(c).setMargin(6); }, true },
        { "contents margins", [](QWidget&, QWidget& c) { c.setContentsMargins(12, 0, 0, 0); },
            true },
        { "larger font",
            [](QWidget&, QWidget& c) {
                // Changes a copy of the present font, so family and weight stay and the size alone
                // differs.
                QFont font = c.font();
                font.setPixelSize(18);
                c.setFont(font);
            },
            true },
        // In a colour of its own, a disabled label looks the same.
        { "disabled", [](QWidget&, QWidget& c) { c.setEnabled(false); }, false },
        { "enabled", [](QWidget&, QWidget& c) { c.setEnabled(true); }, false },
        { "wrapped: painted as a stock label",
            [=](QWidget&, QWidget& c) { label(c).setWordWrap(true); }, true },
        { "stock label's text",
            [=](QWidget&, QWidget& c) { label(c).setText(QStringLiteral("Objects")); }, true },
        { "plain again", [=](QWidget&, QWidget& c) { label(c).setWordWrap(false); }, true },
        { "moved", [](QWidget&, QWidget& c) { c.move(c.x() + 7, c.y() + 5); }, true },
        { "resized", [](QWidget&, QWidget& c) { c.resize(c.width() - 20, c.height()); }, true },
        { "hidden", [](QWidget&, QWidget& c) { c.hide(); }, true },
        { "shown", [](QWidget&, QWidget& c) { c.show(); }, true },
    };
}

struct Child {
    const char* name;
    std::function<QWidget*(QWidget& parent)> make;
    // Applied in order to one and the same child, which make() creates and the parent owns.
    std::vector<Change> changes;
};

TEST(ParentPainted, TheParentsPaintingFollowsEveryChangeOfAChildsLook)
{
    const Child children[] = {
        { "kept tool button",
            [](QWidget& parent) {
                auto* button = new KeptToolButton(&parent);
                button->setAutoRaise(true);
                button->setFont(iconFont(22));
                button->setText(QString(QChar(0xE037)));
                button->setFixedSize(34, 34);
                // Must differ from the red that "other colour" sets later, or that change would
                // not show. The same holds for the first glyph and the one that "other glyph"
                // sets.
                setGlyphColour(*button, QColor(0xFF2E7D32));
                return button;
            },
            buttonChanges({ [](QWidget& c, char32_t glyph) {
                               // The length of 1 is needed: the glyph is a single code point with
                               // no terminating zero for fromUcs4 to find.
                               static_cast<KeptToolButton&>(c).setText(
                                   QString::fromUcs4(&glyph, 1));
                           },
                setGlyphColour, true, true }) },
        { "editor icon button",
            [](QWidget& parent) {
                auto* button = new EditorIconButton(0xE037, QStringLiteral("Play"), &parent);
                button->setGlyphColor(QColor(0xFF2E7D32));
                return button;
            },
            buttonChanges({ {},
                [](QWidget& c, const QColor& colour) {
                    // This button takes its glyph colour through its own setter, where the tool
                    // button gets it through the palette.
                    static_cast<EditorIconButton&>(c).setGlyphColor(colour);
                },
                false, false }) },
        { "kept label",
            [](QWidget& parent) {
                auto* label
                    = new KeptLabel(QStringLiteral("Selection"), QColor(0xFF2E7D32), &parent);
                // No layout sizes the label, so it gets room here. It starts at x 40 and ends at
                // 140, inside the 160 wide window.
                label->resize(100, 24);
                return label;
            },
            labelChanges() },
    };
    for (const Child& kind : children) {
        SCOPED_TRACE(kind.name);
        ChildPaintingWidget window;
        window.resize(160, 60);
        QWidget* child = kind.make(window);
        child->move(40, 10);
        window.show();
        // Keyboard focus takes effect only in an active window, and the focus rows need that.
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
        // An exact match is required before the first change; if it fails, the whole test ends, as
        // later comparisons would mean little.
        ASSERT_EQ(shownPixels(window), freshPixels(window)) << "first paint";
        for (const Change& change : kind.changes) {
            SCOPED_TRACE(change.name);
            const QImage before = shownPixels(window);
            change.apply(window, *child);
            // Repaints asked for by the change are posted, not done at once; without this the
            // window would still show its earlier pixels.
            QApplication::processEvents();
            const QImage after = shownPixels(window);
            // A difference of up to 2 in a colour channel passes. The shown pixels are taken
            // before the fresh ones are requested, so that request cannot influence them.
            EXPECT_LE(test_support::channelDifference(after, freshPixels(window)), 2)
                << "the window shows the child's present look";
            if (change.looksOther) {
                EXPECT_NE(after, before) << "the change shows";
            }
        }
    }
}

} // namespace

} // namespace velmora
