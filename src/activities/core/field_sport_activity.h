#pragma once

#include "activities/core/activity.h"
#include "activities/core/activity_texts.h"
#include "activities/core/field_constants.h"

#include <memory>

namespace velmora {

// The parts of a sport's activity that follow from its id, its field constants and its renderer
// class: name and description read from the sport's texts at every call, fresh constants, a
// renderer per configuration and the constants' field as the default.
template<class Constants, class Renderer> class FieldSportActivity : public Activity {
public:
    QString displayName() const override
    {
        return activityText(QStringLiteral("activities.%1.name").arg(activityTextKey(id())));
    }
    QString description() const override
    {
        return activityText(QStringLiteral("activities.%1.description").arg(activityTextKey(id())));
    }
    std::shared_ptr<const FieldConstantsBase> fieldConstants() const override
    {
        return std::make_shared<const Constants>();
    }
    std::unique_ptr<FieldRendererBase> createFieldRenderer(
        const FieldConfiguration& configuration) const override
    {
        return std::make_unique<Renderer>(configuration);
    }
    FieldConfiguration createDefaultFieldConfiguration() const override
    {
        return fieldConstants()->toFieldConfiguration();
    }
};

} // namespace velmora
