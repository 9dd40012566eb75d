#pragma once

#include "core/async/task.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

// What a confirmation asks.
struct ConfirmRequest {
    QString title;
    QString message;
    QString confirmLabel;
    char32_t icon = 0;
    bool isDestructive = false;
    // The text the user must type before the confirm button is enabled.
    std::optional<QString> typeToConfirm;
    // What the confirmation waits for before it can be confirmed, its confirm button busy
    // meanwhile; the warning it gives, if any, stands under the message in the error colour.
    // A failed step gives no warning.
    std::function<Task<std::optional<QString>>()> preparing {};
};

// Asks to confirm one action: a bottom sheet when the window is phone-sized, else a dialog at
// most 420 wide. True when confirmed; false on cancel, Escape, a tap outside or a drag away.
// A destructive confirmation is drawn in the error colour, opens with Cancel focused and is
// never confirmed by Enter.
Task<bool> showConfirm(QWidget* context, ConfirmRequest request);

// The body of a confirmation (inside its sheet or dialog).
class ConfirmBody : public QWidget {
public:
    ConfirmBody(ConfirmRequest request, QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* typedField() const { return m_field; }
    QLabel* warningLabel() const { return m_warning; }
    bool enterConfirms() const;
    bool canConfirm() const;
    // The widget that takes the focus when the body opens.
    QWidget* initialFocus() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void onTyped(const QString& text);
    void prepare();
    void prepared(const std::optional<QString>& warning);
    void answer(bool confirmed);

    ConfirmRequest m_request;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    QLineEdit* m_field = nullptr;
    QLabel* m_warning = nullptr;
    bool m_typedMatches = false;
    bool m_preparing = false;
    bool m_framed = false;
    friend Task<bool> showConfirm(QWidget*, ConfirmRequest);
};

} // namespace velmora
