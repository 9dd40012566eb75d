#pragma once

#include "data/models/backup/backup_contents.h"

#include "core/async/task.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace velmora::state {
class ProviderContainer;
}

namespace velmora {

class BackupNotice;
class BackupPasswordField;
class BackupProgressView;

struct PickedBackupFile {
    QByteArray bytes {};
    QString name {};
    // The last holder of a large file lets go of it on a worker: freeing up to 2 GiB holds the
    // window for a while.
    ~PickedBackupFile();
};

// Asks for one backup file; none when the user cancels.
using BackupFilePicker = std::function<Task<std::optional<PickedBackupFile>>()>;

// The system's file dialog for one "*.zip" file over `parent`, opened with open() and awaited,
// and the chosen file read. A file over 2 GiB is not read: BackupFormatException (notABackup).
// Other failures to read it are StateError.
Task<std::optional<PickedBackupFile>> pickBackupFile(QWidget* parent);
// The backup file at `path` read on a worker (up to 2 GiB would hold the window), with the same
// failures as pickBackupFile.
Task<PickedBackupFile> readBackupFile(QString path);

// The "Created" row's text: the manifest's moment in local time, the locale's "yMMMd" date and
// its "jm" time, in the language of `languageCode` ("en", "de", ...).
QString restoreCreatedText(const DateTime& at, QStringView languageCode);

// Describes a restore failure for the user.
QString describeRestoreError(const std::exception_ptr& error);

// Makes the library's screens reload after a restore, and starts a manual sync when the
// signed-in user has an active engine (neither awaited nor reported).
void refreshLibraryAfterRestore(state::ProviderContainer& container);

// Picks a backup file, previews it, asks for its password when sealed, restores it and shows
// the report. Clicking outside does not close it. UI thread.
class RestoreDialog : public QDialog {
public:
    enum class Phase { picking, preview, working, done, failed };

    // A null picker uses pickBackupFile over this dialog.
    RestoreDialog(state::ProviderContainer& container, BackupFilePicker picker, QWidget* parent);
    ~RestoreDialog() override;

    static Task<void> show(
        state::ProviderContainer& container, QWidget* parent, BackupFilePicker picker = {});

    using QDialog::show;
    Phase phase() const { return m_phase; }
    QString title() const;
    BackupPasswordField* passwordField() const { return m_password; }
    BackupProgressView* progressView() const { return m_progress; }
    QPushButton* pickButton() const { return m_pick; }
    // The current page, for reading what it shows.
    QWidget* page() const;

    void pickFile();
    void restoreNow();
    void startOver();

private:
    struct Preview {
        PickedBackupFile file;
        BackupManifest manifest;
    };

    void setPhase(Phase phase, QWidget* page);
    void showPicking();
    void showPreview(const QString& passwordError = {});
    void showFailed(const QString& message);
    void showReport(const RestoreReport& report);
    Task<void> runPick();
    Task<void> runRestore(QByteArray bytes, std::optional<QString> password);
    bool stillShown() const;

    state::ProviderContainer* m_container;
    BackupFilePicker m_picker;
    Phase m_phase = Phase::picking;
    std::optional<Preview> m_preview;
    bool m_picking = false;
    QLabel* m_title;
    QStackedWidget* m_pages;
    QWidget* m_page = nullptr;
    QWidget* m_actions;
    QPushButton* m_pick = nullptr;
    BackupPasswordField* m_password;
    BackupProgressView* m_progress = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace velmora
