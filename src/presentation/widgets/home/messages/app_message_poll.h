#pragma once

#include "core/async/task.h"
#include "data/services/messages/app_messages_api.h"
#include "presentation/providers/messages/app_messages_controller.h"
#include "presentation/widgets/still_shown.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class IconLabel;

// A poll on the message card: the choices with a "Vote" button until an answer is recorded,
// then the results (bars with percentages, or a caption while they are held back). Rows are
// keyed "app-message-poll-option-<index>", the button "app-message-poll-vote". UI thread.
class AppMessagePoll : public QWidget {
public:
    using Vote = std::function<Task<AnswerResult>(int64_t option)>;

    AppMessagePoll(QStringList options, std::optional<int64_t> answered,
        std::optional<AppMessageTally> tally, Vote vote, QWidget* parent = nullptr);

    std::optional<int64_t> selected() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    // The error line's text; empty when there is none.
    QString errorText() const;
    // Taps a choice: selects it, or clears the selection when it was the selected one.
    void toggle(int64_t option);
    Task<void> vote();

private:
    void buildChoices();
    void buildResults();
    void refreshChoices();

    QStringList m_options;
    std::optional<int64_t> m_answered;
    std::optional<AppMessageTally> m_tally;
    Vote m_vote;
    std::optional<int64_t> m_selected;
    bool m_busy = false;
    QVBoxLayout* m_layout;
    std::vector<QPushButton*> m_rows;
    std::vector<IconLabel*> m_radios;
    QPushButton* m_voteButton = nullptr;
    QLabel* m_error = nullptr;
};

// The percentage a results bar shows: count / total, rounded half away from zero; 0 without a
// total or a count for the option.
int pollPercent(const AppMessageTally& tally, int64_t option);

} // namespace velmora
