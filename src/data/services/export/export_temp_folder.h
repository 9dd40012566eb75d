#pragma once

#include <QString>

namespace velmora {

// The folder under the system's temporary folder that holds this user's export files (videos,
// frame folders, share-preview clips): made 0700 on first use. The shared temporary folder lets
// anyone create names in it, so a folder there that is a link or belongs to someone else is
// refused with a StateError rather than written into.
QString exportTempFolder();

// `id` as one file-name part: characters outside A-Z a-z 0-9 '_' '-' percent-encoded (UTF-8),
// so a plain id stays as it is and none can leave the folder.
QString exportFileId(const QString& id);

} // namespace velmora
