#pragma once

#include "activities/core/activity.h"
#include "activities/core/activity_lookup.h"
#include "activities/core/activity_registry.h"
#include "activities/core/activity_texts.h"
#include "activities/core/field_renderer_base.h"

#include <QPainter>

#include <functional>
#include <stdexcept>

namespace velmora::test {

// A renderer with 2 m of run-off on every side and the base's default offset; it can be told to
// fail while painting.
class FakeFieldRenderer : public FieldRendererBase {
public:
    explicit FakeFieldRenderer(FieldConfiguration configuration, bool fail = false)
        : FieldRendererBase(std::move(configuration))
        , m_fail(fail)
    {
    }
    QSizeF getTotalFieldDimensions() const override
    {
        const FieldConfiguration& c = fieldConfiguration();
        return { c.length() + 4, c.width() + 4 };
    }
    void drawFieldMarkings(QPainter& canvas, QSizeF size) const override
    {
        drawRect(canvas, QRectF(QPointF(0, 0), size), 2);
        if (m_fail)
            throw std::runtime_error("boom");
    }

private:
    bool m_fail;
};

// An activity whose identity, colour, object kinds and default field are set by the test.
class FakeActivity : public Activity {
public:
    QString m_id = QStringLiteral("fake");
    int64_t m_color = 0xFF2E7D32;
    std::vector<StrategyObjectType> m_types { StrategyObjectType::player,
        StrategyObjectType::ball };
    FieldConfiguration m_field { FieldConfiguration::Fields { .length = 40, .width = 20 } };

    QString id() const override { return m_id; }
    QString displayName() const override { return m_id; }
    QString description() const override { return m_id; }
    IconGlyph icon() const override { return MaterialIcons::sports(); }
    int64_t primaryColor() const override { return m_color; }
    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override { return nullptr; }
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override
    {
        return std::make_unique<FakeFieldRenderer>(configuration);
    }
    FieldConfiguration createDefaultFieldConfiguration() const override { return m_field; }
    Perspective3DScene createPerspective3DScene(const FieldConfiguration&) const override
    {
        return {};
    }
    StrategyObject createBall(std::optional<int64_t> color) const override
    {
        return StrategyObject::ball(
            color.value_or(0xFFFFFFFF), m_id + QStringLiteral("_ball_x"), QStringLiteral("Ball"));
    }
    std::vector<StrategyObjectType> supportedObjectTypes() const override { return m_types; }
    std::vector<ObjectPropertyPtr> getObjectProperties(StrategyObjectType) const override
    {
        return {};
    }
    std::vector<ActivityTool> getAvailableTools() const override { return {}; }
};

inline std::shared_ptr<FakeActivity> fakeActivity(const QString& id, int64_t color = 0xFF2E7D32)
{
    auto activity = std::make_shared<FakeActivity>();
    activity->m_id = id;
    activity->m_color = color;
    return activity;
}

// Installs a lookup for one test and puts the previous one back afterwards.
class ScopedLookup {
public:
    explicit ScopedLookup(const ActivityLookup* lookup)
        : m_previous(ActivityLookup::hasInstance() ? &ActivityLookup::instance() : nullptr)
    {
        ActivityLookup::setInstance(lookup);
    }
    ~ScopedLookup() { ActivityLookup::setInstance(m_previous); }
    ScopedLookup(const ScopedLookup&) = delete;
    ScopedLookup& operator=(const ScopedLookup&) = delete;

private:
    const ActivityLookup* m_previous;
};

// Registers an activity (into the process-wide registry unless told otherwise) for one scope
// and takes it out again at its end, so that no later test sees it.
class ScopedActivityRegistration {
public:
    explicit ScopedActivityRegistration(std::shared_ptr<const Activity> activity,
        ActivityRegistry& registry = ActivityRegistry::instance())
        : m_registry(registry)
        , m_id(activity->id())
    {
        m_registry.registerActivity(std::move(activity));
    }
    ~ScopedActivityRegistration() { m_registry.unregisterForTesting(m_id); }
    ScopedActivityRegistration(const ScopedActivityRegistration&) = delete;
    ScopedActivityRegistration& operator=(const ScopedActivityRegistration&) = delete;

private:
    ActivityRegistry& m_registry;
    QString m_id;
};

// Texts answered with their own key paths for one test, so tests can check which keys are read.
class ScopedKeyTexts {
public:
    ScopedKeyTexts()
    {
        setActivityTextSource(
            [](QStringView key) { return std::optional<QString>(key.toString()); });
    }
    ~ScopedKeyTexts() { setActivityTextSource({}); }
    ScopedKeyTexts(const ScopedKeyTexts&) = delete;
    ScopedKeyTexts& operator=(const ScopedKeyTexts&) = delete;
};

} // namespace velmora::test
