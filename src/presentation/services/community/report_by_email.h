#pragma once

#include "data/models/community/community_moderation_models.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace velmora {

// Reporting by mail, open to anyone with or without an account: a mail to the support address
// with "Report: " and what is reported as its subject and a body to fill in. UI thread.
class EmailReport {
public:
    // Opens a mail link; false when nothing took it.
    using Opener = std::function<bool(const QUrl&)>;

    // The desktop's mail handler by default.
    explicit EmailReport(Opener open = {});

    // What is reported: the post's web address without its scheme, or "@handle".
    static QString describe(const ReportTarget& target);
    // The mailto link of a report of `target`.
    static QString mailto(const ReportTarget& target);
    // Opens the mail; when no mail app takes it, "No mail app found. Write to <address> with a
    // link to the content." for 8 s.
    void send(QWidget* context, const ReportTarget& target) const;

private:
    Opener m_open;
};

} // namespace velmora
