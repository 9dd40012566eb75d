#pragma once

#include "data/models/messages/app_message.h"
#include "presentation/analytics/analytics_report.h"
#include "presentation/widgets/holder_widget.h"
#include "presentation/widgets/home/messages/app_message_cta.h"

#include <QMargins>

class QPushButton;

namespace velmora {

class CollapsingSlot;

// One notice row, keyed "app-message-banner": a megaphone, the body on at most two lines, the
// call to action when the message has a label for it, and a close button
// ("app-message-banner-dismiss") unless the message always shows. A tap on the row opens the
// call to action. Reports "app_message_shown" after its first frame, then marks it shown.
class AppMessageNotice : public QWidget {
public:
    AppMessageNotice(state::ProviderContainer& container, AppMessage message, QMargins margins,
        AppMessageCtaTargets targets, AnalyticsReport report = {}, QWidget* parent = nullptr);

    const AppMessage& message() const { return m_message; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* ctaButton() const { return m_cta; }
    // Dismisses through the controller and reports whether it snoozed.
    Task<void> dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    state::ProviderContainer& m_container;
    AppMessage m_message;
    QMargins m_margins;
    AppMessageCtaTargets m_targets;
    AnalyticsReport m_report;
    QPushButton* m_close = nullptr;
    QPushButton* m_cta = nullptr;
};

// The banner slot of a home screen: the selected notice for its first-run flag, faded in and
// out; no room while there is none. UI thread.
class AppMessageBanner : public HolderWidget {
public:
    AppMessageBanner(state::ProviderContainer& container, bool firstRun, QMargins margins,
        AppMessageCtaTargets targets, AnalyticsReport report = {}, QWidget* parent = nullptr);

    // The notice shown, or none.
    AppMessageNotice* notice() const;

protected:
    void rebuild() override;

private:
    bool m_firstRun;
    QMargins m_margins;
    AppMessageCtaTargets m_targets;
    AnalyticsReport m_report;
    CollapsingSlot* m_slot;
    std::optional<QString> m_shownId;
};

} // namespace velmora
