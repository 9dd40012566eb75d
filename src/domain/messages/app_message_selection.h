#pragma once

#include "core/date_time.h"
#include "core/ordered_map.h"
#include "core/platform/backend_platform.h"
#include "core/semantic_version.h"
#include "data/models/messages/app_message.h"
#include "data/models/messages/app_message_stored_forms.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace velmora {

// What targeting knows of this installation and user.
struct AppMessageContext {
    QString platform = backendPlatformName();
    std::optional<SemanticVersion> appVersion;
    std::optional<QString> role;
    QString locale = QStringLiteral("en");
    bool firstRun = false;
    bool pollsAllowed = false;
};

// The first rule a message fails, in the order they are tried.
enum class AppMessageRejection {
    unknownKind,
    platform,
    role,
    locale,
    version,
    notStarted,
    ended,
    missingText,
    pollsNotAllowed,
    snoozed,
    dismissed,
    answered,
    alreadyShown,
};

// The card (announcement or poll) and the notice to show; either may be none.
struct AppMessageSelection {
    std::optional<AppMessage> card;
    std::optional<AppMessage> notice;
    friend bool operator==(const AppMessageSelection&, const AppMessageSelection&) = default;
};

// The text for `locale` ("pt-BR"), else its language ("pt"), else English, trimmed; none when
// each is missing or blank.
std::optional<QString> pickLocalised(
    const std::optional<LocalisedTexts>& texts, const QString& locale);

// Why `message` must not be shown now; none when it may be.
std::optional<AppMessageRejection> appMessageRejection(const AppMessage& message,
    const AppMessageContext& context, const std::optional<AppMessageMark>& mark,
    const DateTime& now);

// Negative when `a` comes first: higher priority, then newer, then the smaller id.
int compareAppMessages(const AppMessage& a, const AppMessage& b);

// Nothing on a first run; otherwise the first notice and the first other message of the
// messages that pass, in order.
AppMessageSelection selectAppMessages(const AppMessageContext& context,
    const std::vector<AppMessage>& messages, const AppMessageMarks& marks, const DateTime& now);

} // namespace velmora
