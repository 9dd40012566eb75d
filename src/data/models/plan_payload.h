#pragma once

#include "data/models/internal/record_fields.h"
#include "data/models/json_text_writer.h"
#include "data/models/plan_layout_models.h"

#include "core/json.h"
#include "core/platform_errors.h"

#include <QString>

#include <string>

namespace velmora::plan_payload {

// The sealed content of a team or personal plan: name, description, items, objectives and,
// when there is one, the layout, in this key order.
template<typename Plan> auto fieldsOf(const Plan& plan)
{
    return [&plan](auto&& visit) {
        visit("name", plan.name());
        visit("description", plan.description());
        visit("items", plan.items());
        visit("objectives", plan.objectives());
        if (plan.layout())
            visit("layout", *plan.layout());
    };
}

// The payload as a JSON object.
template<typename Plan> Json of(const Plan& plan)
{
    return models_internal::fieldsJson(fieldsOf(plan), 5);
}

// The payload's dumpJson text, streamed without building the object: what a plan row seals.
template<typename Plan> std::string text(const Plan& plan)
{
    std::string out;
    out.reserve(4096);
    JsonTextWriter writer(out);
    writer.object(fieldsOf(plan));
    return out;
}

inline const Json* present(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Reads an opened payload into a plan's fields; a missing or null key leaves its field as
// `missingName` (the name) or empty. FormatError for a payload of the wrong shape; a layout
// that cannot be read is none.
template<typename Item, typename Fields>
void read(const Json& payload, Fields& f, const QString& missingName)
{
    if (!payload.is_object())
        throw FormatError(QStringLiteral("The plan payload is not an object"));
    const Json* name = present(payload, "name");
    f.name = name ? readString(*name, "name") : missingName;
    const Json* description = present(payload, "description");
    f.description = description ? readString(*description, "description") : QString();
    if (const Json* items = present(payload, "items")) {
        if (!items->is_array())
            throw FormatError(QStringLiteral("\"items\" is not a list"));
        for (const Json& item : *items)
            f.items.push_back(Item::fromJson(item));
    }
    if (const Json* objectives = present(payload, "objectives")) {
        if (!objectives->is_array())
            throw FormatError(QStringLiteral("\"objectives\" is not a list"));
        for (const Json& objective : *objectives)
            f.objectives.push_back(readString(objective, "objectives"));
    }
    if (const Json* layout = present(payload, "layout"))
        f.layout = planLayoutFromPayload(*layout);
}

} // namespace velmora::plan_payload
