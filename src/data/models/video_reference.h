#pragma once

#include "data/models/json_fwd.h"

#include "core/copy_arg.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// One anchor pinning a keyframe of a branch line to a moment of the reference video.
class VideoTimestamp {
public:
    struct Fields {
        int64_t videoPositionMs = 0;
        int64_t frameIndex = 0; // in the resolved frame list of the anchor's branch line
        std::optional<QString> label {};
        std::optional<QString> branchId {}; // absent means "main"

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<int64_t> frameIndex {};
        CopyArg<QString> branchId {};
    };

    VideoTimestamp() = default;
    explicit VideoTimestamp(Fields fields)
        : m(std::move(fields))
    {
    }

    int64_t videoPositionMs() const { return m.videoPositionMs; }
    int64_t frameIndex() const { return m.frameIndex; }
    const std::optional<QString>& label() const { return m.label; }
    const std::optional<QString>& branchId() const { return m.branchId; }

    VideoTimestamp copyWith(const Changes& changes) const;

    Json toJson() const;
    static VideoTimestamp fromJson(const Json& json);

    friend bool operator==(const VideoTimestamp&, const VideoTimestamp&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// The reference video of a play: the address as entered, its video id, an optional trim and
// the pacing anchors.
class VideoReference {
public:
    struct Fields {
        QString url {};
        QString videoId {};
        std::optional<int64_t> trimStartMs {};
        std::optional<int64_t> trimEndMs {};
        std::vector<VideoTimestamp> timestamps {};
        bool syncPace = false;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        CopyArg<int64_t> trimStartMs {};
        CopyArg<int64_t> trimEndMs {};
        std::optional<std::vector<VideoTimestamp>> timestamps {};
        std::optional<bool> syncPace {};
    };

    VideoReference() = default;
    explicit VideoReference(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& url() const { return m.url; }
    const QString& videoId() const { return m.videoId; }
    const std::optional<int64_t>& trimStartMs() const { return m.trimStartMs; }
    const std::optional<int64_t>& trimEndMs() const { return m.trimEndMs; }
    const std::vector<VideoTimestamp>& timestamps() const { return m.timestamps; }
    bool syncPace() const { return m.syncPace; }

    // The trims in whole seconds, halves away from zero.
    std::optional<int64_t> startSeconds() const;
    std::optional<int64_t> endSeconds() const;

    VideoReference copyWith(const Changes& changes) const;

    Json toJson() const;
    static VideoReference fromJson(const Json& json);

    friend bool operator==(const VideoReference&, const VideoReference&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
