#pragma once

#include "core/async/task.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace velmora {

class HalfFieldRow;

// What the naming dialog of a new play gives: the trimmed name, the sport and whether half a
// field was asked for (the sport's own starting values where the sport is not chosen).
struct StrategyCreationResult {
    QString name;
    QString activityId;
    bool halfFieldMode = false;

    friend bool operator==(const StrategyCreationResult&, const StrategyCreationResult&) = default;
};

// How a naming dialog starts.
struct StrategyNameOptions {
    // The field's hint; "Enter strategy name" when none.
    std::optional<QString> hintText {};
    // The sport drop-down and, for sports that have one, the half-field switch.
    bool showActivitySelection = false;
    // The first registered sport when none ("rugby" without any).
    std::optional<QString> initialActivityId {};
};

// The dialog that names a play: the name is trimmed and must be 3 to 50 characters long; a
// refused name shows why under the field. UI thread.
class StrategyNameDialog : public BrowserDialogFrame {
public:
    using Options = StrategyNameOptions;
    // The dialog's least width.
    static constexpr int minimumWidth = 420;
    // The most characters a name may have, and where typing stops.
    static constexpr int maxNameLength = 50;

    StrategyNameDialog(const QString& title, const QString& confirmLabel,
        const QString& initialName, QWidget* parent = nullptr, Options options = {});

    // The accepted name, or none when cancelled or dismissed.
    static Task<std::optional<QString>> show(QWidget* context, const QString& title,
        const QString& confirmLabel, const QString& initialName);
    // The same with the sport and half-field choices; none when cancelled or dismissed.
    static Task<std::optional<StrategyCreationResult>> showForCreation(QWidget* context,
        const QString& title, const QString& confirmLabel, const QString& initialName,
        Options options);
    // Why `name` is refused, or none.
    static std::optional<QString> validate(const QString& name);

    QLineEdit* nameField() const { return m_field; }
    // None without the sport selection.
    QComboBox* activityBox() const { return m_activity; }
    bool showsHalfField() const;
    QString errorText() const;
    // The choice the dialog holds now.
    StrategyCreationResult creationResult() const;
    void submit();
    void cancel() { finish(); }
    // The scrolling content: at least 70 % of the window's width, at most 60 % of its height.
    QScrollArea* content() const { return m_scroll; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitToWindow();

    QScrollArea* m_scroll;
    QWidget* m_body;
    QObject* m_watchedWindow = nullptr;
    QLineEdit* m_field;
    // The field's text after the last edit the limit let through.
    QString m_keptText;
    QLabel* m_error;
    QLabel* m_counter = nullptr;
    QString m_activityId;
    QComboBox* m_activity = nullptr;
    HalfFieldRow* m_halfField = nullptr;
    bool m_forCreation = false;
};

} // namespace velmora
