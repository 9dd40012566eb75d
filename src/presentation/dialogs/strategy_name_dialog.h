#pragma once

#include "core/async/task.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <optional>

class QLabel;
class QLineEdit;

namespace velmora {

// The dialog that names a play: the name is trimmed and must be 3 to 50 characters long; a
// refused name shows why under the field. UI thread.
class StrategyNameDialog : public BrowserDialogFrame {
public:
    StrategyNameDialog(const QString& title, const QString& confirmLabel,
        const QString& initialName, QWidget* parent = nullptr);

    // The accepted name, or none when cancelled or dismissed.
    static Task<std::optional<QString>> show(QWidget* context, const QString& title,
        const QString& confirmLabel, const QString& initialName);
    // Why `name` is refused, or none.
    static std::optional<QString> validate(const QString& name);

    QLineEdit* nameField() const { return m_field; }
    QString errorText() const;
    void submit();
    void cancel() { finish(); }

private:
    QLineEdit* m_field;
    QLabel* m_error;
};

} // namespace velmora
