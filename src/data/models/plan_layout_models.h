#pragma once

#include "data/models/json_fwd.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

class JsonTextWriter;

// One step of a block that is no play (a warm-up, a talk), with its duration.
class PlanFreeStep {
public:
    struct Fields {
        QString id {}; // also the step's entry in its block's entries
        QString title {};
        int64_t minutes = 10;
        QString notes {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> title {};
        std::optional<int64_t> minutes {};
        std::optional<QString> notes {};
    };

    PlanFreeStep() = default;
    explicit PlanFreeStep(Fields fields)
        : m(std::move(fields))
    {
    }
    // A new free step with a fresh UUID, no title or notes and 10 minutes.
    static PlanFreeStep create();

    const QString& id() const { return m.id; }
    const QString& title() const { return m.title; }
    int64_t minutes() const { return m.minutes; }
    const QString& notes() const { return m.notes; }

    // Never changes the id.
    PlanFreeStep copyWith(const Changes& changes) const;

    Json toJson() const;
    // The dumpJson text of toJson, written without the tree.
    void writeJson(JsonTextWriter& out) const;
    // FormatError on a missing id and on any value of the wrong kind.
    static PlanFreeStep fromJson(const Json& json);

    friend bool operator==(const PlanFreeStep&, const PlanFreeStep&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The players of a block split into one group wearing bibs of one colour.
class PlanSide {
public:
    struct Fields {
        QString id {};
        QString bib {}; // the name of the side's bib colour
        QString name {}; // blank: the screens show the colour's label
        QStringList memberIds {};
        QStringList guests {}; // names of players who are no team members

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> bib {};
        std::optional<QString> name {};
        std::optional<QStringList> memberIds {};
        std::optional<QStringList> guests {};
    };

    PlanSide() = default;
    explicit PlanSide(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& bib() const { return m.bib; }
    const QString& name() const { return m.name; }
    const QStringList& memberIds() const { return m.memberIds; }
    const QStringList& guests() const { return m.guests; }

    PlanSide copyWith(const Changes& changes) const;

    Json toJson() const;
    // The dumpJson text of toJson, written without the tree.
    void writeJson(JsonTextWriter& out) const;
    // FormatError on a missing id or bib and on any value of the wrong kind.
    static PlanSide fromJson(const Json& json);

    friend bool operator==(const PlanSide&, const PlanSide&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// A section of a plan: its steps in order (plan item uids and free step ids), its free steps
// and its sides.
class PlanBlock {
public:
    struct Fields {
        QString id {};
        QString title {};
        QString note {};
        bool simultaneous = false; // the steps run at the same time
        QStringList entries {};
        std::vector<PlanFreeStep> freeSteps {};
        std::vector<PlanSide> sides {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> title {};
        std::optional<QString> note {};
        std::optional<bool> simultaneous {};
        std::optional<QStringList> entries {};
        std::optional<std::vector<PlanFreeStep>> freeSteps {};
        std::optional<std::vector<PlanSide>> sides {};
    };

    PlanBlock() = default;
    explicit PlanBlock(Fields fields)
        : m(std::move(fields))
    {
    }
    // A new empty block with a fresh UUID.
    static PlanBlock create();

    const QString& id() const { return m.id; }
    const QString& title() const { return m.title; }
    const QString& note() const { return m.note; }
    bool simultaneous() const { return m.simultaneous; }
    const QStringList& entries() const { return m.entries; }
    const std::vector<PlanFreeStep>& freeSteps() const { return m.freeSteps; }
    const std::vector<PlanSide>& sides() const { return m.sides; }

    PlanBlock copyWith(const Changes& changes) const;

    Json toJson() const;
    // The dumpJson text of toJson, written without the tree.
    void writeJson(JsonTextWriter& out) const;
    static PlanBlock fromJson(const Json& json);

    friend bool operator==(const PlanBlock&, const PlanBlock&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The optional block layout of a team or personal plan; without one a plan is flat.
class PlanLayout {
public:
    struct Fields {
        std::vector<PlanBlock> blocks {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<std::vector<PlanBlock>> blocks {};
    };

    PlanLayout() = default;
    explicit PlanLayout(Fields fields)
        : m(std::move(fields))
    {
    }

    const std::vector<PlanBlock>& blocks() const { return m.blocks; }

    PlanLayout copyWith(const Changes& changes) const;

    Json toJson() const;
    // The dumpJson text of toJson, written without the tree.
    void writeJson(JsonTextWriter& out) const;
    // Absent or null "blocks" give a layout without blocks.
    static PlanLayout fromJson(const Json& json);

    friend bool operator==(const PlanLayout&, const PlanLayout&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The layout stored under "layout" in a decrypted plan payload: none when the value is no JSON
// map or cannot be read, so a damaged layout never keeps a plan from opening. Never throws.
std::optional<PlanLayout> planLayoutFromPayload(const Json& value);

} // namespace velmora
