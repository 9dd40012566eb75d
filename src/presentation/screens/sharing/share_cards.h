#pragma once

#include "data/models/sharing/share_models.h"
#include "presentation/widgets/holder_widget.h"

#include "core/date_time.h"

#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace velmora {

// What one share's card and its details show, and what their buttons do. An empty show-link
// or revoke action hides that button.
struct ShareCardInputs {
    ShareInfo share;
    QString playName;
    std::optional<QString> shareName {};
    DateTime now {}; // the server-corrected present
    std::function<void()> onTap {};
    std::function<void()> onShowLink {};
    std::function<void()> onRevoke {};
    std::function<void()> onDelete {};
    std::function<void()> onClose {}; // the details' close button
};

// One share of the management screen: status, views, age, expiry and its actions. A tap
// anywhere but on a button opens the details. UI thread.
QWidget* makeShareCard(const ShareCardInputs& inputs, QWidget* parent);

// The details of one share: numbers, notices, permissions, dates and the latest accesses, with
// the card's actions in its footer. At most `maxSize`. UI thread.
QWidget* makeShareDetails(state::ProviderContainer& container, const ShareCardInputs& inputs,
    QSize maxSize, QWidget* parent = nullptr);

// The three newest accesses of a share, read afresh each time it is shown. UI thread.
class AccessLogCompact : public HolderWidget {
public:
    AccessLogCompact(state::ProviderContainer& container, QString shareId, QWidget* parent);

    // The icon of an access type, by its exact text.
    static char32_t iconOf(const QString& accessType);

protected:
    void rebuild() override;

private:
    QString m_shareId;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// A count badge, a stat card and a filter tab of the management screen.
QWidget* makeStatCard(char32_t icon, const QColor& color, const QString& value,
    const QString& label, QWidget* parent);

} // namespace velmora
