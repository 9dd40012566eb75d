#pragma once

#include "data/models/messages/app_message.h"
#include "presentation/analytics/analytics_report.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/home/messages/app_message_cta.h"

class QPushButton;
class QVBoxLayout;

namespace velmora {

class AppMessagePoll;

// The message card of a home screen, keyed "app-message-card": header with the eyebrow and a
// close button ("app-message-card-not-now"), the title, the body, then the poll, or the call to
// action or "Got it" ("app-message-card-cta"). Follows the message's mark and tally in the
// controller. A dismissal offers Undo for 5 s. Reports "app_message_shown" after its first
// frame, then marks it shown. Message texts are shown as plain text. UI thread.
class AppMessageCard : public HolderWidget {
public:
    AppMessageCard(state::ProviderContainer& container, AppMessage message,
        AppMessageCtaTargets targets, AnalyticsReport report = {}, QWidget* parent = nullptr);

    const AppMessage& message() const { return m_message; }
    AppMessagePoll* poll() const { return m_poll; }
    // Dismisses through the controller with the undo snack bar; Undo puts the mark back.
    Task<void> dismiss();
    Task<AnswerResult> vote(int64_t option);
    // The confirmation the dismissal shows for the mark watched now.
    QString dismissalText() const;

protected:
    void rebuild() override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppMessage m_message;
    AppMessageCtaTargets m_targets;
    AnalyticsReport m_report;
    QVBoxLayout* m_content;
    QWidget* m_pollSlot = nullptr;
    AppMessagePoll* m_poll = nullptr;
    std::optional<AppMessageMark> m_mark;
    std::optional<AppMessageTally> m_tally;
    bool m_built = false;
};

} // namespace velmora
