#pragma once

#include "core/async/task.h"

#include <QString>

#include <optional>

namespace velmora {

// One file handed to the share sheet, with its content type ("video/mp4", "image/gif",
// "image/png").
struct SharedFile {
    QString path;
    QString contentType;
    friend bool operator==(const SharedFile&, const SharedFile&) = default;
};

// The system's share sheet: shares a text with a subject, optionally with one file; the task
// completes when the sheet has closed, and fails when the sheet cannot be shown. UI thread.
class SystemShareSheet {
public:
    virtual ~SystemShareSheet() = default;
    virtual Task<void> share(QString text, QString subject, std::optional<SharedFile> file) = 0;
};

} // namespace velmora
