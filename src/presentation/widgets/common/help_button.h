#pragma once

#include "domain/analytics/analytics_events.h"
#include <QString>
#include <QToolButton>

#include <optional>
#include <vector>

namespace velmora {

namespace routing {
class AppRouter;
}

// Where the help centre was opened from, and the topics of its questions.
using HelpSource = analytics::HelpSource;
using FaqCategory = analytics::FaqCategory;

// The names in routes and analytics: "coach_home", "getting_started" ...
QString helpSourceWireName(HelpSource source);
QString faqCategoryWireName(FaqCategory category);

// The questions of the help centre, in catalogue order.
enum class FaqQuestion {
    createStrategy,
    addPlayers,
    otherSports,
    objectTypes,
    drawingTools,
    playerCustom,
    multiSelect,
    objectScale,
    halfField,
    undoRedo,
    keyboard,
    createAnimations,
    ballMagnetism,
    animationSpeed,
    branches,
    frameDuration,
    visibility,
    share,
    import,
    playersEdit,
    templates,
    templateGroups,
    folders,
    cloudSync,
    exportOptions,
    community,
    switchRole,
    backup,
    theme,
    security,
    language,
};

// One entry of the catalogue in the current language.
struct FAQItem {
    FaqQuestion id;
    QString question;
    QString answer;
    FaqCategory category;
    char32_t icon = 0;
};

// "create_strategy", "add_players" ...
QString faqQuestionWireName(FaqQuestion question);
// The 31 entries in the current language, in catalogue order.
std::vector<FAQItem> faqItems();
// "Getting started", "Editor tools" ... in the current language.
QString faqCategoryName(FaqCategory category);
// The category whose wire name is `text`; none for any other text and for none.
std::optional<FaqCategory> faqCategoryFrom(const std::optional<QString>& text);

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
