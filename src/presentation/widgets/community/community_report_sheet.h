#pragma once

#include "data/models/community/community_moderation_models.h"

#include "core/async/task.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace velmora {

class BusyRing;

namespace state {
class ProviderContainer;
}

// The label of a report category ("Spam or misleading", ...) in the current language.
QString reportCategoryLabel(ReportCategory category);

// The sheet that files a report: a category (required), optional details of at most 300
// characters, the confidentiality note and "Send report". It closes with the outcome of the filed
// report; a failed attempt keeps the input and says so. UI thread.
class CommunityReportSheet : public QWidget {
public:
    using Submit = std::function<Task<ReportOutcome>(ReportCategory, QString, ReportTarget)>;
    static constexpr int kCommentLimit = 300;

    CommunityReportSheet(ReportTarget target, std::optional<QString> subject, Submit submit,
        QWidget* parent = nullptr);
    ~CommunityReportSheet() override;
    QSize sizeHint() const override;

    // Opens the sheet over the window of `context`, filing through the moderation repository;
    // none when dismissed.
    static Task<std::optional<ReportOutcome>> show(QWidget* context,
        state::ProviderContainer& container, std::optional<QString> subject, ReportTarget target);

    void choose(ReportCategory category);
    std::optional<ReportCategory> chosen() const { return m_category; }
    bool isSubmitting() const { return m_submitting; }
    bool hasFailed() const { return m_failed; }
    QPushButton* submitButton() const { return m_submitButton; }
    QPlainTextEdit* commentField() const { return m_comment; }
    // Files the report; the outcome reaches `onOutcome` (the sheet's route pops with it).
    Task<void> submit();
    void onOutcome(std::function<void(ReportOutcome)> callback)
    {
        m_onOutcome = std::move(callback);
    }

private:
    void refresh();

    ReportTarget m_target;
    int m_wantedHeight = 0;
    Submit m_submit;
    std::optional<ReportCategory> m_category;
    bool m_submitting = false;
    bool m_failed = false;
    std::vector<QRadioButton*> m_rows;
    QPlainTextEdit* m_comment = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_failedText = nullptr;
    QPushButton* m_submitButton = nullptr;
    BusyRing* m_submitRing = nullptr;
    QObject* m_submitRingSpot = nullptr;
    std::function<void(ReportOutcome)> m_onOutcome;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
