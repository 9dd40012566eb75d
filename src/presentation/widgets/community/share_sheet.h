#pragma once

#include "core/async/task.h"
#include "core/platform/system_share_sheet.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmora {

// What the share sheet offers: the subject and text as plain text with "Copy"; for a file also
// "Save a copy" (a save dialog, never a nested loop) and "Show in folder". UI thread.
class ShareSheetPanel : public QWidget {
public:
    ShareSheetPanel(
        QString text, QString subject, std::optional<SharedFile> file, QWidget* parent = nullptr);

    // Puts the text on the clipboard; the button then reads "Copied".
    void copy();
    // Copies the file to `target` (replacing a file there) with mode 0644; false when it fails.
    bool saveCopyTo(const QString& target);
    // Asks where to save the copy, then saves it.
    Task<void> saveCopy();
    void showInFolder();
    // What the status line says after a save ("Saved to ..." or the failure); empty before.
    QString status() const;

private:
    QString m_text;
    std::optional<SharedFile> m_file;
    QPushButton* m_copy = nullptr;
    QLabel* m_status = nullptr;
};

// The share sheet of the desktop: an in-window bottom sheet over the window `context` gives,
// completing when the user closes it. Fails with StateError when there is no window. UI thread.
class InWindowShareSheet final : public SystemShareSheet {
public:
    using ContextSource = std::function<QWidget*()>;
    explicit InWindowShareSheet(ContextSource context);

    Task<void> share(QString text, QString subject, std::optional<SharedFile> file) override;

private:
    ContextSource m_context;
};

} // namespace velmora
