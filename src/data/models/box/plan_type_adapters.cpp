/*
 * Translates plan records to and from numbered box fields and puts the adapters that do so on a
 * type registry. Each record adapter reads through a Fields object built on the reader, picking
 * values by number, and writes the same numbers back through writeFields, so its two methods
 * describe one stored format and must change together. Records nest: a plan holds items and
 * perhaps a layout, a layout holds blocks, and a block holds free steps and sides, so the nested
 * types' adapters are needed too. Both plan registrations therefore add the shared layout adapters
 * first.
 */
#include "data/models/box/plan_type_adapters.h"

#include "data/models/box/internal/record_fields.h"

#include "data/models/personal_plan_models.h"
#include "data/models/plan_layout_models.h"
#include "data/models/training_plan_models.h"

#include "box_store/adapters/builtin_adapters.h"
#include "box_store/binary/binary_writer.h"
#include "box_store/box_store.h"
#include "box_store/registry/object_fields.h"

#include <functional>
#include <memory>

namespace velmora {

using box_store::BinaryWriter;
using box_store::BoxValue;
using box_store::TypeAdapter;

using namespace box_form;

namespace {

// ---- layout records ----

class PlanLayoutAdapter : public NamedRecordAdapter<PlanLayout> {
public:
    PlanLayoutAdapter()
        : NamedRecordAdapter(PlanTypeIds::planLayout, "PlanLayoutAdapter")
    {
    }
    PlanLayout readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // The blocks are objects of their own type, so loading a layout also relies on
        // PlanBlockAdapter and, through it, on the free step and side adapters.
        return PlanLayout({ .blocks = f.recordsOr<PlanBlock>(0, "a list of blocks") });
    }
    void writeObject(BinaryWriter& writer, const PlanLayout& v) const override
    {
        writeFields(writer, { { 0, records(v.blocks()) } });
    }
};

// Entries are stored as a list of strings, while free steps and sides are nested records with
// their own adapters and type ids.
class PlanBlockAdapter : public NamedRecordAdapter<PlanBlock> {
public:
    PlanBlockAdapter()
        : NamedRecordAdapter(PlanTypeIds::planBlock, "PlanBlockAdapter")
    {
    }
    PlanBlock readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Only the id is read without a fallback. A field added later needs the next free number,
        // 7, and a reader that tolerates its absence, or blocks already stored would no longer
        // load.
        return PlanBlock({
            .id = f.text(0),
            .title = f.textOr(1),
            .note = f.textOr(2),
            .simultaneous = f.boolOr(3),
            .entries = f.textsOr(4),
            .freeSteps = f.recordsOr<PlanFreeStep>(5, "a list of free steps"),
            .sides = f.recordsOr<PlanSide>(6, "a list of sides"),
        });
    }
    void writeObject(BinaryWriter& writer, const PlanBlock& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.title() }, { 2, v.note() }, { 3, v.simultaneous() },
                { 4, texts(v.entries()) }, { 5, records(v.freeSteps()) },
                { 6, records(v.sides()) } });
    }
};

class PlanFreeStepAdapter : public NamedRecordAdapter<PlanFreeStep> {
public:
    PlanFreeStepAdapter()
        : NamedRecordAdapter(PlanTypeIds::planFreeStep, "PlanFreeStepAdapter")
    {
    }
    PlanFreeStep readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // A step stored without field 2 gets 10 minutes; a stored value, say 25, is taken as it
        // is.
        return PlanFreeStep({
            .id = f.text(0),
            .title = f.textOr(1),
            .minutes = f.integerOr(2, 10),
            .notes = f.textOr(3),
        });
    }
    void writeObject(BinaryWriter& writer, const PlanFreeStep& v) const override
    {
        writeFields(
            writer, { { 0, v.id() }, { 1, v.title() }, { 2, v.minutes() }, { 3, v.notes() } });
    }
};

class PlanSideAdapter : public NamedRecordAdapter<PlanSide> {
public:
    PlanSideAdapter()
        : NamedRecordAdapter(PlanTypeIds::planSide, "PlanSideAdapter")
    {
    }
    PlanSide readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // The id and bib must be present, while the name may be missing, so a side is still
        // readable when it has only fields 0 and 1.
        return PlanSide({
            .id = f.text(0),
            .bib = f.text(1),
            .name = f.textOr(2),
            .memberIds = f.textsOr(3),
            .guests = f.textsOr(4),
        });
    }
    void writeObject(BinaryWriter& writer, const PlanSide& v) const override
    {
        writeFields(writer,
            { { 0, v.id() }, { 1, v.bib() }, { 2, v.name() }, { 3, texts(v.memberIds()) },
                { 4, texts(v.guests()) } });
    }
};

// ---- team plans ----

class TrainingPlanItemAdapter : public NamedRecordAdapter<TrainingPlanItem> {
public:
    TrainingPlanItemAdapter()
        : NamedRecordAdapter(PlanTypeIds::trainingPlanItem, "TrainingPlanItemAdapter")
    {
    }
    TrainingPlanItem readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // The fallbacks let shorter records load: one holding just fields 0 and 1 comes back with
        // difficulty 3, 10 estimated minutes and no preset. Changing a fallback changes how such
        // stored items appear, without any write to them.
        return TrainingPlanItem({
            .teamStrategyId = f.text(0),
            .order = f.integer(1),
            .notes = f.textOr(2),
            .difficulty = f.integerOr(3, 3),
            .estimatedMinutes = f.integerOr(4, 10),
            .presetId = f.optionalText(5),
            .uid = f.textOr(6),
        });
    }
    void writeObject(BinaryWriter& writer, const TrainingPlanItem& v) const override
    {
        // The preset may be absent, so it goes through the text helper, matching optionalText(5)
        // in the reader; the plain members are passed directly.
        writeFields(writer,
            { { 0, v.teamStrategyId() }, { 1, v.order() }, { 2, v.notes() }, { 3, v.difficulty() },
                { 4, v.estimatedMinutes() }, { 5, text(v.presetId()) }, { 6, v.uid() } });
    }
};

class TrainingPlanAdapter : public NamedRecordAdapter<TrainingPlan> {
public:
    TrainingPlanAdapter()
        : NamedRecordAdapter(PlanTypeIds::trainingPlan, "TrainingPlanAdapter")
    {
    }
    TrainingPlan readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Ids, name, gskVersion and createdAt have no fallback, so a record lacking one of them
        // has no default to use. A missing type reads as training and a missing status as draft;
        // the remaining dates, the creator and the layout can stay empty.
        return TrainingPlan({
            .id = f.text(0),
            .teamId = f.text(1),
            .name = f.text(2),
            .description = f.textOr(3),
            .items = f.recordsOr<TrainingPlanItem>(4, "a list of plan items"),
            .objectives = f.textsOr(5),
            .type = f.objectOr(6, TrainingPlanType::training, "a plan type"),
            .status = f.objectOr(7, TrainingPlanStatus::draft, "a plan status"),
            .scheduledAt = f.optionalDate(8),
            .publishedAt = f.optionalDate(9),
            .createdBy = f.optionalText(10),
            .gskVersion = f.integer(11),
            .createdAt = f.date(12),
            .updatedAt = f.optionalDate(13),
            .layout = f.optionalObject<PlanLayout>(14, "a plan layout"),
        });
    }
    void writeObject(BinaryWriter& writer, const TrainingPlan& v) const override
    {
        // Type and status are wrapped as objects, not written as numbers, so saving a plan depends
        // on the adapters for ids 40 and 41 being registered, just as items and layout depend on
        // theirs.
        writeFields(writer,
            { { 0, v.id() }, { 1, v.teamId() }, { 2, v.name() }, { 3, v.description() },
                { 4, records(v.items()) }, { 5, texts(v.objectives()) },
                { 6, BoxValue::object(v.type()) }, { 7, BoxValue::object(v.status()) },
                { 8, date(v.scheduledAt()) }, { 9, date(v.publishedAt()) },
                { 10, text(v.createdBy()) }, { 11, v.gskVersion() }, { 12, date(v.createdAt()) },
                { 13, date(v.updatedAt()) }, { 14, object(v.layout()) } });
    }
};

// ---- personal plans ----

class PersonalPlanItemAdapter : public NamedRecordAdapter<PersonalPlanItem> {
public:
    PersonalPlanItemAdapter()
        : NamedRecordAdapter(PlanTypeIds::personalPlanItem, "PersonalPlanItemAdapter")
    {
    }
    PersonalPlanItem readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // The numbering is this record's own. There is no preset here, so uid is field 5, whereas
        // TrainingPlanItem keeps its preset in 5 and uid in 6; rows can't be copied between the
        // two adapters.
        return PersonalPlanItem({
            .strategyId = f.text(0),
            .order = f.integer(1),
            .notes = f.textOr(2),
            .difficulty = f.integerOr(3, 3),
            .estimatedMinutes = f.integerOr(4, 10),
            .uid = f.textOr(5),
        });
    }
    void writeObject(BinaryWriter& writer, const PersonalPlanItem& v) const override
    {
        writeFields(writer,
            { { 0, v.strategyId() }, { 1, v.order() }, { 2, v.notes() }, { 3, v.difficulty() },
                { 4, v.estimatedMinutes() }, { 5, v.uid() } });
    }
};

class PersonalPlanAdapter : public NamedRecordAdapter<PersonalPlan> {
public:
    PersonalPlanAdapter()
        : NamedRecordAdapter(PlanTypeIds::personalPlan, "PersonalPlanAdapter")
    {
    }
    PersonalPlan readObject(BinaryReader& reader) const override
    {
        Fields f(reader);
        // Numbers match TrainingPlan only up to field 6. With no status, publishing date, creator
        // or version, scheduledAt moves to 7, createdAt to 8 and layout to 10, against 8, 12 and
        // 14 there.
        return PersonalPlan({
            .id = f.text(0),
            .ownerId = f.text(1),
            .name = f.text(2),
            .description = f.textOr(3),
            .items = f.recordsOr<PersonalPlanItem>(4, "a list of plan items"),
            .objectives = f.textsOr(5),
            .type = f.objectOr(6, TrainingPlanType::training, "a plan type"),
            .scheduledAt = f.optionalDate(7),
            .createdAt = f.date(8),
            .updatedAt = f.optionalDate(9),
            .layout = f.optionalObject<PlanLayout>(10, "a plan layout"),
        });
    }
    void writeObject(BinaryWriter& writer, const PersonalPlan& v) const override
    {
        // The type is the same enumeration that team plans use, written as an object under its own
        // type id.
        writeFields(writer,
            { { 0, v.id() }, { 1, v.ownerId() }, { 2, v.name() }, { 3, v.description() },
                { 4, records(v.items()) }, { 5, texts(v.objectives()) },
                { 6, BoxValue::object(v.type()) }, { 7, date(v.scheduledAt()) },
                { 8, date(v.createdAt()) }, { 9, date(v.updatedAt()) },
                { 10, object(v.layout()) } });
    }
};

// Wraps a default-constructible adapter class in a maker function. Building a table of rows
// constructs no adapter; one is created each time a maker is called.
template<typename A> MakeAdapter make()
{
    return [] { return std::make_shared<A>(); };
}

} // namespace

void PlanLayoutTypeAdapters::registerAdapters()
{
    // The store instance is accepted as a TypeRegistry, so this picks the overload below and both
    // entry points share one table.
    registerAdapters(box_store::BoxStore::instance());
}

void PlanLayoutTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // All four go in together because a layout can contain each of the other three, directly or
    // through its blocks.
    registerMissing(registry,
        { { PlanTypeIds::planLayout, make<PlanLayoutAdapter>() },
            { PlanTypeIds::planBlock, make<PlanBlockAdapter>() },
            { PlanTypeIds::planFreeStep, make<PlanFreeStepAdapter>() },
            { PlanTypeIds::planSide, make<PlanSideAdapter>() } });
}

void TrainingPlanTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void TrainingPlanTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    PlanLayoutTypeAdapters::registerAdapters(registry);
    // The enum rows give their id twice, once as the row's key and once to the adapter itself; the
    // two must agree, or values would be written under an id other than the one looked up.
    registerMissing(registry,
        { { PlanTypeIds::trainingPlan, make<TrainingPlanAdapter>() },
            { PlanTypeIds::trainingPlanItem, make<TrainingPlanItemAdapter>() },
            { PlanTypeIds::trainingPlanType,
                named<NamedEnumAdapter<TrainingPlanType>>(
                    PlanTypeIds::trainingPlanType, "TrainingPlanTypeAdapter") },
            { PlanTypeIds::trainingPlanStatus,
                named<NamedEnumAdapter<TrainingPlanStatus>>(
                    PlanTypeIds::trainingPlanStatus, "TrainingPlanStatusAdapter") } });
}

void PersonalPlanTypeAdapters::registerAdapters()
{
    registerAdapters(box_store::BoxStore::instance());
}

void PersonalPlanTypeAdapters::registerAdapters(box_store::TypeRegistry& registry)
{
    // When team plans were registered on the same registry earlier, the layout ids are already
    // taken and this step adds nothing, so the two registrations can run in either order.
    PlanLayoutTypeAdapters::registerAdapters(registry);
    // There is no row for id 40, although PersonalPlanAdapter stores its type as a
    // TrainingPlanType object. A registry used for personal plans therefore needs the
    // TrainingPlanTypeAdapters registration as well.
    registerMissing(registry,
        { { PlanTypeIds::personalPlan, make<PersonalPlanAdapter>() },
            { PlanTypeIds::personalPlanItem, make<PersonalPlanItemAdapter>() } });
}

} // namespace velmora
