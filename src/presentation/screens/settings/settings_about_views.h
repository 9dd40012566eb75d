#pragma once

#include "core/async/task.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

namespace velmora {

// One entry of the licence page: the name shown and the licence text.
struct ThirdPartyLicence {
    QString name;
    QString text;
};

// The libraries, programs and fonts the application uses with their licences, read from the
// packaged list (entries start with a line "@@ name").
std::vector<ThirdPartyLicence> parseThirdPartyLicences(const QString& list);
std::vector<ThirdPartyLicence> thirdPartyLicences();

// The in-window about dialog over the window of `context`: the name, `version`, the
// description, the build and the release date. Completes when it closes.
Task<void> showAboutDialog(QWidget* context, QString version);

// The in-window licence page: the entries on the left, the chosen one's text on the right.
Task<void> showLicencePage(QWidget* context, QString version);

} // namespace velmora
