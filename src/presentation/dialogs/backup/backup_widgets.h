#pragma once

#include "data/models/backup/backup_contents.h"

#include <QFrame>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QProgressBar;
class QToolButton;

namespace velmora {

class IconLabel;
class LinesLabel;

// The current language's text of a key path.
QString backupText(const char* keyPath);
// "1000 B", "1.5 KB", "1.0 MB".
QString backupSizeText(qint64 bytes);

// What the backup and the restore dialog share: a title, a 400-pixel page stack that scrolls,
// and a row of actions beneath.
struct BackupDialogParts {
    QLabel* title;
    QStackedWidget* pages;
    QWidget* actions;
};
BackupDialogParts buildBackupDialogParts(QDialog* dialog, int tallest);
// Empties the row of actions (its buttons go later), leaving the stretch before new ones.
void clearBackupActions(QWidget* actions);
// A shown button at the end of the row, of the theme's `kind` ("text", "filled"), or its raised
// button for none; any but a text button is the default one.
QPushButton* addBackupAction(QWidget* actions, const QString& text, const char* kind);

enum class BackupTone { success, info, warning, error };

// A tinted box: the tone's icon, the title, an optional detail and further widgets beneath.
class BackupNotice : public QFrame {
public:
    BackupNotice(BackupTone tone, const QString& title, const QString& detail = {},
        std::vector<QWidget*> extras = {}, QWidget* parent = nullptr);
    BackupTone tone() const { return m_tone; }
    QString title() const;
    QString detail() const;
    // Replaces the detail of a notice made with one.
    void setDetail(const QString& detail);

private:
    BackupTone m_tone;
    QLabel* m_title;
    QLabel* m_detail = nullptr;
};

// A label taking the free width and its value in bold at the right.
class BackupStatRow : public QWidget {
public:
    BackupStatRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    QString label() const;
    QString value() const;

private:
    QLabel* m_label;
    QLabel* m_value;
};

QString backupStepLabel(BackupStep step, bool restoring);

// The rows of plays, templates, folders (both kinds) and plans; rows of 0 only with showZero.
std::vector<BackupStatRow*> backupCountRows(const BackupCounts& counts, bool showZero = false);

// A busy indicator, the step's label and, with a total, a bar and "done / total".
class BackupProgressView : public QWidget {
public:
    BackupProgressView(const BackupProgress& progress, bool restoring, QWidget* parent = nullptr);
    void setProgress(const BackupProgress& progress);
    QString stepText() const;
    // "12 / 40", or empty without a total.
    QString countText() const;
    bool showsBar() const;

private:
    bool m_restoring;
    QLabel* m_step;
    QProgressBar* m_bar;
    QLabel* m_count;
};

// A hidden-text field with a key icon, a label, an error of up to two lines and a show/hide
// button.
class BackupPasswordField : public QWidget {
public:
    BackupPasswordField(const QString& label, QWidget* parent = nullptr);
    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setError(const QString& error);
    QString error() const;
    QToolButton* revealButton() const { return m_reveal; }
    void onChanged(std::function<void()> callback) { m_changed = std::move(callback); }
    void onSubmitted(std::function<void()> callback) { m_submitted = std::move(callback); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRevealed(bool revealed);
    void placeReveal();

    QLineEdit* m_edit;
    LinesLabel* m_error;
    QToolButton* m_reveal;
    std::function<void()> m_changed;
    std::function<void()> m_submitted;
};

} // namespace velmora
