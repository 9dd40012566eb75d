#pragma once

#include "domain/analytics/analytics_events.h"
#include <QString>
#include <QToolButton>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

// Where the help centre was opened from, and the topics of its questions.
using HelpSource = analytics::HelpSource;
using FaqCategory = analytics::FaqCategory;

// "/help-centre", with "topic=" and the topic's name when given and "back=lessons" from the
// discover screen.
QString helpCentreLocation(HelpSource source, std::optional<FaqCategory> topic);
// Records "help_centre_opened" and pushes the help centre over the current screen.
void openHelpCentre(
    routing::AppRouter& router, HelpSource source, std::optional<FaqCategory> topic = {});

// The compact help icon button ("Help and answers") that opens the help centre on one topic.
// With no router it does nothing. UI thread.
class HelpButton : public QToolButton {
public:
    HelpButton(routing::AppRouter* router, HelpSource source, std::optional<FaqCategory> topic,
        QWidget* parent = nullptr);
};

} // namespace velmora
