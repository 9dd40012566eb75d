/*
 * Drives PropertyUpdates against a small play kept in the fixture's container and reads the
 * outcome back from the live document, the object states and the history manager. SetUp stores
 * five objects, gives each one a position and replaces the editor ports with a recorder, so a test
 * can check both what was stored and what was reported. The updater and the tests share one
 * SyncFingerprint.
 */
#include "panel_fixture.h"

#include "presentation/widgets/editor/properties/property_updates.h"

#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"
#include "domain/timeline/frame_store_provider.h"

#include "data/models/field_configuration.h"
#include "data/models/strategy_object.h"

#include "core/json.h"
#include "core/platform/editor_ports.h"

namespace velmora {
namespace {

class PropertyUpdatesTest : public test::PanelFixture {
protected:
    void SetUp() override
    {
        PanelFixture::SetUp();
        useField100By70();
        auto ports = std::make_shared<EditorPorts>();
        // Writes each report as one line of condition, value and object id, with "-" for an absent
        // part, so that tests can compare plain strings.
        ports->checkAutoAdvance
            = [this](const QString& condition, const std::optional<QString>& value,
                  const std::optional<QString>& objectId) {
                  reports.push_back(condition + ' ' + value.value_or(QStringLiteral("-")) + ' '
                      + objectId.value_or(QStringLiteral("-")));
              };
        container.notifier(editorPortsProvider)->setState(ports);
        Json play = parseJson(R"({"id":"s","objects":{}})");
        const auto add = [&](const char* id, StrategyObjectType type, const char* properties) {
            // Going through StrategyObject and toJson stores the objects in the form the model
            // itself writes, not as hand-written JSON.
            play["objects"][id]
                = StrategyObject(StrategyObject::Fields { .id = QString::fromLatin1(id),
                                     .name = QString::fromLatin1(id),
                                     .type = type,
                                     .color = 0xFF2196F3,
                                     .properties = JsonMap(parseJson(properties)) })
                      .toJson();
        };
        add("p", StrategyObjectType::player, R"({"jerseyNumber":"7"})");
        add("a", StrategyObjectType::areaHighlight, "{}");
        // "m" already points along x with a tenth of the field, while "z" has no end offset and so
        // no direction; the length test needs both.
        add("m", StrategyObjectType::measure, R"({"endDx":0.1,"endDy":0.0})");
        add("z", StrategyObjectType::measure, "{}");
        add("b", StrategyObjectType::ball, "{}");
        container.notifier(currentStrategyProvider)->updateStrategy(play);
        const auto states = container.read(objectStateManagerProvider);
        // The elevation test dereferences the state it looks up, so the objects need one before
        // any test body runs.
        for (const char* id : { "p", "a", "m", "z", "b" })
            states->setObjectState(
                QString::fromLatin1(id), ObjectState::atPosition(Position(0.2, 0.5)));
    }
    // An absent key gives a null value, which compares unequal to any expected text or number. The
    // id itself must be in the document, because a const lookup cannot add it.
    Json property(const char* id, const char* key)
    {
        const Json& objects
            = (*container.notifier(currentStrategyProvider)->documentMap())["objects"];
        return objects[id]["properties"].value(key, Json());
    }
    Json color(const char* id)
    {
        return (
            *container.notifier(currentStrategyProvider)->documentMap())["objects"][id]["color"];
    }
    SyncFingerprint fingerprint;
    // Members are initialised in declaration order, so fingerprint has to stay above the updater
    // that is constructed with it.
    PropertyUpdates updates { container, fingerprint };
    std::vector<QString> reports;
};

TEST_F(PropertyUpdatesTest, JerseyNumbersFollowTheirPattern)
{
    // The rows run in order on the same player and build on each other: a refused entry leaves the
    // value of the row before. "1234" therefore still shows "10+", and "7 " with its trailing
    // space still shows "-". Empty text is accepted and clears the number.
    struct Case {
        const char* typed;
        const char* stored;
    } cases[] = {
        { "10+", "10+" },
        { "1234", "10+" },
        { "#1", "10+" },
        { "A7", "A7" },
        { "", "" },
        { "-", "-" },
        { "7 ", "-" },
    };
    for (const Case& c : cases) {
        updates.updateJerseyNumber(QStringLiteral("p"), QString::fromLatin1(c.typed));
        EXPECT_EQ(property("p", "jerseyNumber"), c.stored) << c.typed;
    }
    // After the edits the fingerprint must match the text form of the properties as stored in the
    // document.
    EXPECT_EQ(fingerprint.properties,
        StrategyObject::fromJson(
            (*container.notifier(currentStrategyProvider)->documentMap())["objects"]["p"])
            .properties()
            .toString());
    ASSERT_FALSE(reports.empty());
    // The value part of the report is the name of the property, not the new number.
    EXPECT_EQ(reports.front(), QStringLiteral("objectPropertyChanged jerseyNumber p"));
    // The last accepted row left "-" in the document, so the next call writes an equal value and
    // nothing earlier may remain in the list.
    reports.clear();
    updates.updateJerseyNumber(QStringLiteral("p"), QStringLiteral("-"));
    EXPECT_TRUE(reports.empty()) << "an equal value is stored but not reported";
}

TEST_F(PropertyUpdatesTest, MeasureLengths)
{
    // 100 m along x: 0.1 of the field is 10 m.
    updates.applyMeasureLength(QStringLiteral("m"), QStringLiteral(" 12,5 "));
    // 12.5 m of 100 m is 0.125, so the decimal comma and the outer spaces were both accepted. The
    // direction is kept, which leaves endDy at zero.
    EXPECT_NEAR(property("m", "endDx").get<double>(), 0.125, 1e-12);
    EXPECT_NEAR(property("m", "endDy").get<double>(), 0.0, 1e-12);
    // Refused are numbers too small or too large, text that is no number, and "nan", which a plain
    // conversion to double can accept. The earlier 0.125 must survive each of them.
    for (const char* ignored : { "0.05", "501", "twelve", "nan", "" }) {
        updates.applyMeasureLength(QStringLiteral("m"), QString::fromLatin1(ignored));
        EXPECT_NEAR(property("m", "endDx").get<double>(), 0.125, 1e-12) << ignored;
    }
    // There is no direction to stretch here, so 20 m of 100 m becomes 0.2 on x alone.
    updates.applyMeasureLength(QStringLiteral("z"), QStringLiteral("20"));
    EXPECT_NEAR(property("z", "endDx").get<double>(), 0.2, 1e-12) << "zero length moves along x";
    EXPECT_NEAR(property("z", "endDy").get<double>(), 0.0, 1e-12);

    // On half the field a unit is 50 m: the same length goes twice as far.
    FieldConfiguration::Fields half;
    half.length = 100;
    half.width = 70;
    // The length above stays at the full 100 m; the flag alone halves the scale, so 12.5 m of 50 m
    // gives 0.25.
    half.sportSpecificProperties = JsonMap(parseJson(R"({"halfFieldMode":true})"));
    container.notifier(activeFieldConfigurationProvider)->set(FieldConfiguration(half));
    updates.applyMeasureLength(QStringLiteral("m"), QStringLiteral("12.5"));
    EXPECT_NEAR(property("m", "endDx").get<double>(), 0.25, 1e-12);
}

TEST_F(PropertyUpdatesTest, ColoursCarryTheirPropertiesAlong)
{
    updates.updateObjectColor(QStringLiteral("p"), 0xFFFF0000);
    // Opaque ARGB values do not fit a signed 32-bit integer, hence the 64-bit expected values.
    EXPECT_EQ(property("p", "numberColor"), int64_t { 0xFFFFFFFF }) << "red: white number";
    updates.updateObjectColor(QStringLiteral("p"), 0xFFFFEB3B);
    EXPECT_EQ(property("p", "numberColor"), int64_t { 0xFF000000 }) << "yellow: black number";
    EXPECT_EQ(color("p"), int64_t { 0xFFFFEB3B });
    updates.updateObjectColor(QStringLiteral("a"), 0xFF43A047);
    // The fill keeps the red, green and blue of the chosen colour but takes alpha 0x40, about a
    // quarter, while stroke and text stay opaque.
    EXPECT_EQ(property("a", "fillColor"), int64_t { 0x4043A047 });
    EXPECT_EQ(property("a", "strokeColor"), int64_t { 0xFF43A047 });
    EXPECT_EQ(property("a", "textColor"), int64_t { 0xFF43A047 });
    // One call makes one report, even for the area, where three properties change along with the
    // colour.
    EXPECT_EQ(reports,
        (std::vector<QString> { QStringLiteral("objectPropertyChanged color p"),
            QStringLiteral("objectPropertyChanged color p"),
            QStringLiteral("objectPropertyChanged color a") }));
}

TEST_F(PropertyUpdatesTest, ElevationFlagsAreExclusiveAndAddNoHistory)
{
    const auto states = container.read(objectStateManagerProvider);
    const auto flags = [&] {
        // The flags live in the object's state, not in the document's properties. The state is
        // fetched anew on every call, and a missing flag reads as false.
        const Json custom = states->getObjectState(QStringLiteral("b"))->customProperties().json();
        return std::make_pair(custom.value("inAir", false), custom.value("onGround", false));
    };
    updates.setElevationState(QStringLiteral("b"), ElevationState::inAir);
    EXPECT_EQ(flags(), std::make_pair(true, false));
    updates.setElevationState(QStringLiteral("b"), ElevationState::onGround);
    EXPECT_EQ(flags(), std::make_pair(false, true));
    updates.setElevationState(QStringLiteral("b"), ElevationState::normal);
    EXPECT_EQ(flags(), std::make_pair(false, false));
    // A property edit joins the elevation changes above, so the history check below covers both
    // kinds.
    updates.updateAreaLabel(QStringLiteral("a"), QStringLiteral("Zone"));
    EXPECT_FALSE(container.read(historyManagerProvider).component->canUndo())
        << "property and elevation changes are not undone";
}

} // namespace
} // namespace velmora
