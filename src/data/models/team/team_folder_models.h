#pragma once

#include "data/models/json_fwd.h"
#include "data/models/shared_value.h"

#include "core/copy_arg.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora {

// One folder of a team's folder tree. The records enforce no tree rules: the folder editor does,
// and tolerates manifests that break them.
class TeamFolder {
public:
    struct Fields {
        QString id {}; // lower-case dashed UUID once canonicalised
        QString name {};
        std::optional<int64_t> colorArgb {}; // none: the default colour
        std::optional<QString> parentId {}; // none: a top-level folder
        int64_t order = 0;
        QString description {};

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<QString> id {};
        std::optional<QString> name {};
        CopyArg<int64_t> colorArgb {};
        CopyArg<QString> parentId {};
        std::optional<int64_t> order {};
        std::optional<QString> description {};
    };

    TeamFolder() = default;
    explicit TeamFolder(Fields fields)
        : m(std::move(fields))
    {
    }

    const QString& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const std::optional<int64_t>& colorArgb() const { return m.colorArgb; }
    const std::optional<QString>& parentId() const { return m.parentId; }
    int64_t order() const { return m.order; }
    const QString& description() const { return m.description; }

    TeamFolder copyWith(const Changes& changes) const;

    Json toJson() const;
    // FormatError on a missing "id" or "name" and on any value of the wrong kind.
    static TeamFolder fromJson(const Json& json);

    friend bool operator==(const TeamFolder&, const TeamFolder&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

// All folders of one team: the plaintext that is sealed into the team row. `version` is the
// server's folders version it was read or written at and never part of the JSON form.
class TeamFolderManifest {
public:
    struct Fields {
        Shared<std::vector<TeamFolder>> folders {};
        int64_t version = 0;
        int64_t schema = 1;

        friend bool operator==(const Fields&, const Fields&) = default;
    };
    struct Changes {
        std::optional<std::vector<TeamFolder>> folders {};
        std::optional<int64_t> version {};
        std::optional<int64_t> schema {};
    };

    TeamFolderManifest() = default;
    explicit TeamFolderManifest(Fields fields)
        : m(std::move(fields))
    {
    }

    // No folders, version 0, schema 1.
    static const TeamFolderManifest& empty();

    const std::vector<TeamFolder>& folders() const { return *m.folders; }
    int64_t version() const { return m.version; }
    int64_t schema() const { return m.schema; }

    // The first folder with that id.
    std::optional<TeamFolder> byId(const QString& folderId) const;
    // Folder and parent ids in canonical UUID form. When every id already is, the copy shares
    // this manifest's very folder list (the same `folders()` object).
    TeamFolderManifest canonicalised() const;
    TeamFolderManifest copyWith(Changes changes) const;

    // "folders" and "schema"; never the version.
    Json toJson() const;
    // Version 0; FormatError on a folder that does not read or an element that is no object.
    static TeamFolderManifest fromJson(const Json& json);

    friend bool operator==(const TeamFolderManifest&, const TeamFolderManifest&) = default;
    std::size_t hash() const;
    QString toString() const;

private:
    Fields m;
};

} // namespace velmora
