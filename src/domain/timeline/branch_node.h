#pragma once

#include "data/models/json_fwd.h"

#include "core/date_time.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velmora {

// One branch of the editor's keyframe tree. The fork is named by the id of the parent's keyframe
// it starts from ("root" for the root branch "main"). Immutable value.
class BranchNode {
public:
    static inline const QString mainId = QStringLiteral("main");
    static inline const QString rootForkId = QStringLiteral("root");

    struct Fields {
        QString id {};
        QString name {};
        std::optional<QString> parentBranchId {}; // none for the root
        QString branchPointFrameId {};
        std::optional<int64_t> color {}; // 0xAARRGGBB
        DateTime createdAt {};
        bool isActive = true;
        bool isVisible = true;

        friend bool operator==(const Fields&, const Fields&) = default;
    };

    BranchNode() = default;
    explicit BranchNode(Fields fields)
        : m(std::move(fields))
    {
    }

    // "main", "Main Timeline", no parent, fork "root", no colour, created now, active, visible.
    static BranchNode root();

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const std::optional<QString>& parentBranchId() const { return m.parentBranchId; }
    const QString& branchPointFrameId() const { return m.branchPointFrameId; }
    const std::optional<int64_t>& color() const { return m.color; }
    const DateTime& createdAt() const { return m.createdAt; }
    bool isActive() const { return m.isActive; }
    bool isVisible() const { return m.isVisible; }

    // "id", "name", "parentBranchId" (null for the root), "branchPointFrameId", "color" (ARGB
    // integer or null), "createdAt" (ISO-8601), "isActive", "isVisible".
    Json toJson() const;

    friend bool operator==(const BranchNode&, const BranchNode&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
