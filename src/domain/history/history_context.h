#pragma once

#include "data/models/enum_names.h"

#include "core/date_time.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace velmora {

// Which history an action belongs to. Only global and frame contexts are ever made.
enum class HistoryContextType { global, frame, object };

template<> struct EnumInfo<HistoryContextType> {
    static constexpr const char* typeName = "HistoryContextType";
    static constexpr std::array<const char*, 3> names = { "global", "frame", "object" };
};

struct HistoryContext {
    static constexpr const char* globalId = "global_context";

    QString id {}; // "global_context", or "frame_" and the frame index
    HistoryContextType type = HistoryContextType::global;
    std::optional<int> frame {};
    std::optional<QString> object {}; // never set
    DateTime createdAt {};

    // Created now.
    static HistoryContext global();
    static HistoryContext forFrame(int frameIndex);

    // Over id, type and frame only.
    friend bool operator==(const HistoryContext& a, const HistoryContext& b)
    {
        return a.id == b.id && a.type == b.type && a.frame == b.frame;
    }
    std::size_t hash() const;
    // "HistoryContext(id: frame_3, type: HistoryContextType.frame, frame: 3, object: null)".
    QString toString() const;
};

} // namespace velmora

template<> struct std::hash<velmora::HistoryContext> {
    std::size_t operator()(const velmora::HistoryContext& context) const noexcept
    {
        return context.hash();
    }
};
