#include "panel_fixture.h"

#include "activities/support/fake_activity.h"
#include "presentation/field_editor/field_editor_widget_state.h"
#include "presentation/widgets/editor/properties/group_selection.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/editor/quick_properties/quick_properties_fab.h"

#include "activities/core/object_property.h"
#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/strategy_object.h"

#include "core/json.h"

#include <QAbstractButton>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>

#include <optional>
#include <set>

namespace velmora {
namespace {

// A sport whose players have two on/off properties.
class CaptainsActivity : public test::FakeActivity {
public:
    // The play loaded in SetUp names this id as its activityId; the two strings have to stay equal
    // for the toggles to appear.
    CaptainsActivity() { m_id = QStringLiteral("captains"); }
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType type) const override
    {
        // Only players get the toggles, so the bars expected for other kinds list none.
        if (type != StrategyObjectType::player)
            return {};
        return { ObjectProperty::toggle(QStringLiteral("isCaptain"), QStringLiteral("Captain")),
            ObjectProperty::toggle(QStringLiteral("isGoalkeeper"), QStringLiteral("Goalkeeper")) };
    }
};

// Stands in for the canvas: the bar is its child, and it notes every key that reaches it.
class CanvasStandIn : public QWidget {
public:
    std::vector<int> keys;

protected:
    // The base handler is not called: it would ignore the event and send it on to the parent. Here
    // the key stops and is only noted.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class QuickPropertiesTest : public test::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        // The optional delays the registration until the base fixture is set up, yet it still
        // comes before the play that refers to the activity is loaded.
        captains.emplace(std::make_shared<CaptainsActivity>());
        Json play = parseJson(R"({"id":"s","activityId":"captains","objects":{}})");
        const auto add = [&](const char* id, StrategyObjectType type, const char* properties) {
            addObject(play, id, type, parseJson(properties));
        };
        // The empty number makes the jersey field show its hint, and isCaptain deliberately holds
        // text instead of a boolean; later tests depend on both.
        add("p", StrategyObjectType::player, R"({"jerseyNumber":"","isCaptain":"yes"})");
        add("b", StrategyObjectType::ball, "{}");
        add("a1", StrategyObjectType::areaHighlight, "{}");
        add("a2", StrategyObjectType::areaHighlight, "{}");
        add("l", StrategyObjectType::lining, "{}");
        add("d", StrategyObjectType::drawing, "{}");
        add("c", StrategyObjectType::cone, "{}");
        loadPlay(play, Position(0.3, 0.5));
        canvas = new CanvasStandIn;
        // The parent owns the canvas from here on, so the raw pointer is never deleted in this
        // class.
        canvas->setParent(host());
        canvas->setGeometry(0, 0, 800, 600);
        canvas->show();
    }
    // The canvas is the bar's parent, so a key press the bar does not accept travels on to the
    // canvas. The bar is shown and settled before it is returned, because callers read its size
    // and grab its pixels at once.
    QuickPropertiesFab* bar(QuickPropertiesFab::Fields fields)
    {
        auto* fab = new QuickPropertiesFab(container, std::move(fields), canvas);
        fab->move(40, 40);
        fab->show();
        settle();
        return fab;
    }
    // Sizes given in units of s come out multiplied by 0.8 in this bar: a border of 2 s is 1.6
    // wide.
    QuickPropertiesFab* single(const char* id)
    {
        return bar({ .objectId = QString::fromLatin1(id),
            .onClose = [this] { ++closed; },
            .scaleFactor = 0.8,
            .cornerPosition = FabCornerPosition::bottomLeft });
    }
    // At scale 1.0 a size in s is the size in pixels, so the group's sparkle of 14 s is 14 across.
    QuickPropertiesFab* group(std::vector<QString> ids)
    {
        return bar({ .selectedIds = std::move(ids),
            .onClose = [this] { ++closed; },
            .scaleFactor = 1.0,
            .cornerPosition = FabCornerPosition::topLeft });
    }
    Json property(const char* id, const char* key)
    {
        const Json& objects
            = (*container.notifier(currentStrategyProvider)->documentMap())["objects"];
        return objects[id]["properties"].value(key, Json());
    }
    // Searches all descendants by object name. The result is null when no button has that name, so
    // a caller that clicks it directly relies on the control being there.
    static QAbstractButton* button(QWidget* fab, const char* name)
    {
        return fab->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Delivers the press synchronously and straight to the target, whether or not it has focus. If
    // the target does not accept it, Qt offers it to the parent widgets in turn, as with a real
    // key.
    static void key(QWidget* target, Qt::Key code, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
    }

    std::optional<test::ScopedActivityRegistration> captains;
    CanvasStandIn* canvas = nullptr;
    int closed = 0;
};

TEST_F(QuickPropertiesTest, ControlsFollowTheKind)
{
    const QStringList elevation { "elevation.onGround", "elevation.dot", "in_air_button" };
    // Shared tail of the expected lists; the drawing's bar shows it at its shortest, with just the
    // colour in front.
    const QStringList end { "gap", "divider", "close" };
    struct Case {
        const char* id;
        QStringList controls;
    } cases[] = {
        { "p",
            QStringList { "color", "divider", "jersey", "divider", "isCaptain", "divider",
                "isGoalkeeper", "divider" }
                + elevation + end },
        { "b", QStringList { "color", "gap", "divider", "gap" } + elevation + end },
        { "a1", QStringList { "color", "gap", "divider", "gap", "visibility" } + end },
        { "l",
            QStringList { "color", "gap", "divider", "gap", "lineStyle", "gap", "divider", "gap",
                "visibility" }
                + end },
        { "d", QStringList { "color" } + end },
        { "gone", QStringList {} },
    };
    for (const Case& c : cases) {
        QuickPropertiesFab* fab = single(c.id);
        EXPECT_EQ(fab->controlOrder(), c.controls) << c.id;
        // 48 times 0.8 is 38.4, and the widget's whole-number height is 38. The id "gone" is not
        // in the play, so its bar has no controls and no height.
        EXPECT_EQ(fab->height(), c.controls.isEmpty() ? 0 : 38) << c.id << ": 48 s at s = 0.8";
        delete fab;
    }
    // A player and a cone are of different kinds, which leaves the colour as the only property to
    // edit together.
    QuickPropertiesFab* mixed = group({ QStringLiteral("p"), QStringLiteral("c") });
    EXPECT_EQ(mixed->controlOrder(), (QStringList { "color", "divider", "close" }));
    button(mixed, "close")->click();
    EXPECT_EQ(closed, 1);
    // Two areas are of one kind, so the visibility button joins the colour.
    QuickPropertiesFab* players = group({ QStringLiteral("a1"), QStringLiteral("a2") });
    EXPECT_EQ(players->controlOrder(),
        (QStringList { "color", "divider", "visibility", "divider", "close" }));
}

// The colour buttons: the single bar's border is 2 s wide, and says "Change color"; the group's,
// over mixed colours, is grey with a white sparkle 14 s across inside and says "Color".
TEST_F(QuickPropertiesTest, TheColourButtonsOfTheSingleAndTheGroupBar)
{
    QuickPropertiesFab* one = single("p");
    auto* swatch = dynamic_cast<ColorSwatchButton*>(button(one, "color"));
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->toolTip(), QStringLiteral("Change color"));
    EXPECT_DOUBLE_EQ(swatch->borderWidth(), 2 * 0.8);
    delete one;

    // Recolouring only the cone makes it differ from the player, which is what puts the group bar
    // into its mixed state.
    GroupUpdates(container).updateGroupObjectColor({ QStringLiteral("c") }, 0xFFFF0000);
    settle();
    QuickPropertiesFab* mixed = group({ QStringLiteral("p"), QStringLiteral("c") });
    swatch = dynamic_cast<ColorSwatchButton*>(button(mixed, "color"));
    ASSERT_TRUE(swatch);
    EXPECT_EQ(swatch->toolTip(), QStringLiteral("Color"));
    EXPECT_EQ(swatch->fill(), QColor(0xFF9E9E9E));
    EXPECT_NE(swatch->glyph(), 0u);
    const QImage image = swatch->grab().toImage();
    const QPointF centre = QRectF(image.rect()).center();
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A glyph 14 across reaches about 7 from the centre, so a radius of 8 takes it in and
            // leaves the ring out. Adding 0.5 measures from the middle of each pixel.
            if (QLineF(centre, QPointF(x + 0.5, y + 0.5)).length() > 8)
                continue; // the border ring is white too
            const QColor c = image.pixelColor(x, y);
            // The limit of 235 also counts nearly white pixels at smoothed edges, while the grey
            // fill, at 158 per channel, stays far below it.
            white += c.red() > 235 && c.green() > 235 && c.blue() > 235 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 6) << "the sparkle is white";
}

TEST_F(QuickPropertiesTest, TheJerseyFieldKeepsItsKeysToItself)
{
    QuickPropertiesFab* fab = single("p");
    QLineEdit* field = fab->jerseyField();
    ASSERT_NE(field, nullptr);
    field->setFocus();
    struct Step {
        Qt::Key code;
        const char* text;
        const char* stored;
    } steps[] = {
        { Qt::Key_1, "1", "1" },
        { Qt::Key_NumberSign, "#", "1" },
        { Qt::Key_2, "2", "12" },
        { Qt::Key_Minus, "-", "12-" },
        { Qt::Key_4, "4", "12-" },
    };
    for (const Step& step : steps) {
        key(field, step.code, QString::fromLatin1(step.text));
        settle();
        EXPECT_EQ(property("p", "jerseyNumber"), step.stored) << step.text;
        // A new widget in its place would lose the focus and the cursor position in the middle of
        // typing, so the pointer itself is compared.
        EXPECT_EQ(fab->jerseyField(), field) << "the field survives the bar's rebuild";
    }
    // The cursor stands at the end, so Delete finds nothing to remove and Backspace turns "12-"
    // into "12". Escape and Up do not edit the text, but they must not travel on to the canvas
    // either.
    key(field, Qt::Key_Delete);
    key(field, Qt::Key_Backspace);
    key(field, Qt::Key_Escape);
    key(field, Qt::Key_Up);
    settle();
    EXPECT_TRUE(canvas->keys.empty()) << "no key reached the canvas";
    EXPECT_EQ(property("p", "jerseyNumber"), "12");
    EXPECT_TRUE(
        container.notifier(currentStrategyProvider)->documentMap()->at("objects").contains("p"))
        << "Delete in the field never deletes the player";
    field->clearFocus();
    // This press goes to the bar itself, which does not use it, so it arrives at the parent canvas
    // exactly once.
    key(fab, Qt::Key_Delete);
    EXPECT_EQ(canvas->keys, std::vector<int> { Qt::Key_Delete }) << "without focus keys travel";
}

TEST_F(QuickPropertiesTest, LineStyleCyclesAndTogglesFlip)
{
    QuickPropertiesFab* fab = single("l");
    // The object has no lineStyle yet, which counts as solid, so the first click gives dashed. The
    // fourth click shows that the cycle wraps round.
    for (const char* next : { "dashed", "dotted", "solid", "dashed" }) {
        button(fab, "lineStyle")->click();
        settle();
        EXPECT_EQ(property("l", "lineStyle"), next);
    }
    delete fab;
    fab = single("p");
    // If the text "yes" counted as on, this click would store false instead of true.
    button(fab, "isCaptain")->click();
    settle();
    EXPECT_EQ(property("p", "isCaptain"), true) << "a text value reads as off";
    EXPECT_TRUE(button(fab, "isCaptain")->property("on").toBool());
}

TEST_F(QuickPropertiesTest, PropertiesOfTheWrongTypeShowTheDefaults)
{
    // This is a copy of the document, so the additions take effect only through updateStrategy
    // below.
    Json play = *container.notifier(currentStrategyProvider)->documentMap();
    addObject(play, "pn", StrategyObjectType::player, parseJson(R"({"jerseyNumber":7})"));
    addObject(play, "ln", StrategyObjectType::lining, parseJson(R"({"lineStyle":5})"));
    addObject(play, "lm", StrategyObjectType::lining, parseJson(R"({"lineStyle":{"a":1}})"));
    container.notifier(currentStrategyProvider)->updateStrategy(play);
    // These objects did not exist when SetUp loaded the play, so their states are set here.
    for (const char* id : { "pn", "ln", "lm" })
        container.read(objectStateManagerProvider)
            ->setObjectState(QString::fromLatin1(id), ObjectState::atPosition(Position(0.4, 0.5)));
    // The line without a lineStyle supplies the glyph for solid, which the broken values are
    // compared with. It is copied out before its bar is deleted.
    QuickPropertiesFab* plain = single("l");
    const char32_t solid = static_cast<GlyphButton*>(button(plain, "lineStyle"))->glyph();
    delete plain;

    QuickPropertiesFab* fab = single("pn");
    ASSERT_NE(fab->jerseyField(), nullptr);
    EXPECT_EQ(fab->jerseyField()->text(), QString()) << "a number is no jersey text";
    delete fab;
    for (const char* id : { "ln", "lm" }) {
        fab = single(id);
        ASSERT_NE(button(fab, "lineStyle"), nullptr) << id;
        EXPECT_EQ(static_cast<GlyphButton*>(button(fab, "lineStyle"))->glyph(), solid) << id;
        // The click starts from the default shown, not from the bad value, and replaces the number
        // or map with proper text.
        button(fab, "lineStyle")->click();
        settle();
        EXPECT_EQ(property(id, "lineStyle"), "dashed") << id << ": the cycle starts from solid";
        delete fab;
    }
}

TEST_F(QuickPropertiesTest, BallElevationAndGroupVisibility)
{
    const auto states = container.read(objectStateManagerProvider);
    // The state is set before the bar is built, so this checks that a new bar lights the matching
    // button by itself.
    GroupUpdates(container).setGroupElevationState({ QStringLiteral("b") }, ElevationState::inAir);
    QuickPropertiesFab* fab = single("b");
    EXPECT_TRUE(button(fab, "in_air_button")->property("lit").toBool());
    button(fab, "elevation.onGround")->click();
    settle();
    EXPECT_EQ(
        elevationOf(states->getObjectState(QStringLiteral("b"), 0)), ElevationState::onGround);
    // A second click on the elevation already in force takes it back to normal.
    button(fab, "elevation.onGround")->click();
    settle();
    EXPECT_EQ(elevationOf(states->getObjectState(QStringLiteral("b"), 0)), ElevationState::normal);

    const std::vector<QString> areas { QStringLiteral("a1"), QStringLiteral("a2") };
    // Hiding only the first area gives the mixed pair of hidden and shown.
    states->updateObjectVisibility(areas[0], false, 0);
    QuickPropertiesFab* bar = group(areas);
    EXPECT_EQ(
        static_cast<GlyphButton*>(button(bar, "visibility"))->glyph(), PropertyIcons::visibilityOff)
        << "a mixed group shows the struck eye";
    const auto visible
        = [&](const QString& id) { return states->getObjectState(id, 0)->isVisible(); };
    // Both areas take the same value instead of flipping one by one: hidden and shown becomes
    // hidden and hidden, where separate flips would give shown and hidden. The next click then
    // shows both.
    button(bar, "visibility")->click();
    settle();
    EXPECT_FALSE(visible(areas[0]));
    EXPECT_FALSE(visible(areas[1])) << "a mixed group is hidden";
    button(bar, "visibility")->click();
    settle();
    EXPECT_TRUE(visible(areas[0]));
    EXPECT_TRUE(visible(areas[1]));
}

// The single bar's state dot is green unless the object is on the ground or in the air, also
// when it has no state in the frame.
TEST_F(QuickPropertiesTest, TheStateDotIsGreenUnlessTheObjectIsOffTheGround)
{
    const auto states = container.read(objectStateManagerProvider);
    struct Case {
        const char* name;
        std::optional<ElevationState> elevation; // none: no state in the frame
        QColor dot;
    };
    // All cases work on the same ball. The last one removes its state and nothing puts it back, so
    // it belongs at the end.
    const Case cases[] = {
        { "normal", ElevationState::normal, QColor(0xFF43A047) },
        { "on the ground", ElevationState::onGround, QColor(0xFFBDBDBD) },
        { "in the air", ElevationState::inAir, QColor(0xFFBDBDBD) },
        { "no state", std::nullopt, QColor(0xFF43A047) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.elevation)
            GroupUpdates(container).setGroupElevationState({ QStringLiteral("b") }, *c.elevation);
        else
            states->removeObject(QStringLiteral("b"), 0);
        settle();
        QuickPropertiesFab* fab = single("b");
        auto* dot = fab->findChild<QWidget*>(QStringLiteral("elevation.dot"));
        ASSERT_NE(dot, nullptr);
        const QImage image = dot->grab().toImage();
        // The middle of the dot is sampled because its rim may be blended with the background.
        EXPECT_EQ(image.pixelColor(image.rect().center()), c.dot);
        // This only bites in the case without a state; with an elevation set, the right-hand side
        // is false and the check passes whatever the button shows.
        EXPECT_FALSE(button(fab, "elevation.onGround")->property("lit").toBool() && !c.elevation);
        delete fab;
    }
}

// The empty jersey field's "###" hint is grey and smaller than typed text.
TEST_F(QuickPropertiesTest, TheJerseyHintIsGreyAndSmallerThanTheNumber)
{
    QuickPropertiesFab* fab = single("p");
    QLineEdit* field = fab->jerseyField();
    ASSERT_NE(field, nullptr);
    // The width of the ink, and its colours.
    const auto ink = [&] {
        // The corner pixel is taken as the background, and every pixel that differs from it counts
        // as ink. Without any ink, left stays at the image width and right at -1, so the width
        // comes out negative and the check for more than zero fails.
        const QImage image = field->grab().toImage();
        const QColor ground = image.pixelColor(0, 0);
        int left = image.width();
        int right = -1;
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != ground) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    colours.insert(image.pixel(x, y));
                }
        return std::pair(right - left + 1, colours);
    };
    const auto [hintWidth, hintColours] = ink();
    // Smoothed edges blend into other shades, so one pixel of the exact grey is enough.
    EXPECT_TRUE(hintColours.contains(QColor(0xFF9E9E9E).rgb())) << "the hint is grey";
    // The typed text uses the same three characters as the hint, so a difference in width can only
    // come from the way they are drawn, not from the letters.
    field->setText(QStringLiteral("###"));
    const auto [textWidth, textColours] = ink();
    EXPECT_GT(hintWidth, 0);
    EXPECT_LT(hintWidth, textWidth) << "12 s against 14 s";
    EXPECT_FALSE(textColours.contains(QColor(0xFF9E9E9E).rgb())) << "no hint over the text";
    delete fab;
}

TEST_F(QuickPropertiesTest, TheCornerPointingAtTheObjectIsSquare)
{
    const FabCornerPosition corners[] = { FabCornerPosition::topLeft, FabCornerPosition::topRight,
        FabCornerPosition::bottomLeft, FabCornerPosition::bottomRight };
    for (const FabCornerPosition corner : corners) {
        // No onClose is given, since the bar is only painted and measured here.
        QuickPropertiesFab* fab = bar(
            { .objectId = QStringLiteral("d"), .scaleFactor = 1.0, .cornerPosition = corner });
        QImage image(fab->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The empty flags leave out the window background and the child widgets. The background
        // would fill the corners, and then a rounded one could not be told from a square one.
        fab->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // The last column is width - 1, so width - 2 lies one pixel inside, just as 1 does on the
        // opposite side.
        const int w = image.width() - 2;
        const int h = image.height() - 2;
        const std::pair<FabCornerPosition, QPoint> samples[] = {
            { FabCornerPosition::topLeft, { 1, 1 } },
            { FabCornerPosition::topRight, { w, 1 } },
            { FabCornerPosition::bottomLeft, { 1, h } },
            { FabCornerPosition::bottomRight, { w, h } },
        };
        for (const auto& [at, point] : samples) {
            const bool painted = qAlpha(image.pixel(point)) > 0;
            // Exactly one of the four samples may be painted; at a rounded corner the sample falls
            // outside the curve and stays transparent.
            EXPECT_EQ(painted, at == corner)
                << static_cast<int>(corner) << " at " << static_cast<int>(at);
        }
        EXPECT_EQ(fab->height(), 48);
        delete fab;
    }
}

} // namespace
} // namespace velmora
