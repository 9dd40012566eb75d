#pragma once
// The first registered sport that has a half field and the first that has none.
#include "activities/bootstrap.h"
#include "activities/core/activity_registry.h"
#include "presentation/dialogs/activity_choice_fields.h"

#include <utility>

namespace velmora {

inline std::pair<QString, QString> halfFieldSports()
{
    // Other tests of this executable may have registered them already.
    if (!ActivityRegistry::instance().isNotEmpty())
        registerAllActivities();
    QString withHalf;
    QString withoutHalf;
    for (const QString& id : ActivityRegistry::instance().ids()) {
        if (activitySupportsHalfField(id) && withHalf.isEmpty())
            withHalf = id;
        if (!activitySupportsHalfField(id) && withoutHalf.isEmpty())
            withoutHalf = id;
    }
    return { withHalf, withoutHalf };
}

} // namespace velmora
