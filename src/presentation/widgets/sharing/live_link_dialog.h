#pragma once

#include "data/models/sharing/share_models.h"

#include "core/async/task.h"
#include "core/date_time.h"

#include <QString>
#include <QWidget>

#include <optional>

namespace velmora {

class QrCard;

// An existing live link shown again outside the share dialog: its card (QR code, link, copy and
// share, limits), "Copy QR" and "Done". UI thread.
class LiveLinkDialog : public QWidget {
public:
    struct Inputs {
        ShareResult result;
        QString playName; // the title and the QR image's name
        std::optional<QString> shareName {};
        DateTime now {}; // the server-corrected present at opening
    };
    LiveLinkDialog(Inputs inputs, QSize screen, QWidget* parent = nullptr);

    QrCard* qrCard() const { return m_card; }
    void copyQr();

private:
    Inputs m_inputs;
    QrCard* m_card = nullptr;
};

// Opens the dialog over `context`'s window; completes when it closes.
Task<void> showLiveLinkDialog(QWidget* context, ShareResult result,
    std::optional<QString> shareName, DateTime serverNow, QString playName);

} // namespace velmora
