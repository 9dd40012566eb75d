#pragma once

#include "data/models/backup/backup_contents.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora::state {
class ProviderContainer;
}

namespace velmora {

class BackupNotice;
class BackupPasswordField;
class BackupProgressView;

// Hands finished bytes to the user: (the dialog, bytes, MIME type, file name); completes with
// the path the file was saved under.
using BackupSaver = std::function<Task<QString>(QWidget*, QByteArray, QString, QString)>;

// Writes the bytes into the Downloads folder (mode 0644); a name already there gets " (2)",
// " (3)", ... before its extension. While `context` (the dialog) is shown it says "Saved to
// Downloads as" the name with "Open Folder", on the window under the dialog when it has one.
// Throws StateError when the file cannot be written.
Task<QString> saveToDownloads(
    QWidget* context, QByteArray bytes, QString mimeType, QString fileName);

// Chooses what to back up, optionally seals it with a password, shows the work and saves the
// archive. Clicking outside does not close it. UI thread.
class BackupDialog : public QDialog {
public:
    enum class Phase { choosing, working, done, failed };

    BackupDialog(state::ProviderContainer& container, BackupSaver saver, QWidget* parent);
    ~BackupDialog() override;

    // Opens the dialog over `parent` and completes when it closes.
    static Task<void> show(
        state::ProviderContainer& container, QWidget* parent, BackupSaver saver = saveToDownloads);

    using QDialog::show;
    Phase phase() const { return m_phase; }
    QString title() const;
    const BackupSelection& selection() const { return m_selection; }
    // The notice shown in the phase's content, or null.
    BackupNotice* notice() const;
    BackupPasswordField* passwordField() const { return m_password; }
    BackupPasswordField* confirmField() const { return m_confirm; }
    BackupProgressView* progressView() const { return m_progress; }
    bool isSaving() const { return m_saving; }

    void startBackup();
    void saveFile();

private:
    QWidget* buildChoosing();
    void setPhase(Phase phase);
    void setNotice(const QString& text);
    void setSelection(BackupSelection selection);
    void switchEncryption(bool on);
    bool validatePasswords();
    Task<void> run(BackupSelection selection, std::optional<QString> password);
    void showDone(BackupFile file);
    void showFailed(const QString& detail);
    // Puts `page` in place of the last phase's page.
    void showPage(QWidget* page);
    bool stillShown() const;

    state::ProviderContainer* m_container;
    BackupSaver m_saver;
    Phase m_phase = Phase::choosing;
    BackupSelection m_selection;
    std::optional<BackupFile> m_file;
    bool m_saving = false;

    QLabel* m_title;
    QStackedWidget* m_pages;
    QWidget* m_choosing;
    QVBoxLayout* m_noticeSlot;
    BackupNotice* m_notice = nullptr;
    QAbstractButton* m_encrypt;
    QWidget* m_passwordBlock;
    BackupPasswordField* m_password;
    BackupPasswordField* m_confirm;
    QWidget* m_otherPage = nullptr;
    BackupProgressView* m_progress = nullptr;
    QWidget* m_actions;
    QPushButton* m_saveAgain = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
