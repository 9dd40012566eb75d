#pragma once

#include <QFrame>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>
#include <variant>

class QColor;
class QIcon;
class QLabel;
class QLineEdit;
class QRegularExpression;
class QToolButton;

namespace velmora {

// The parts the authentication fields are made of, for the screens' own fields.
namespace authfields {
QIcon glyphIcon(char32_t code, const QColor& color);
// Removes what `unwanted` matches as it is typed or pasted, keeping the cursor in place.
void filterInput(QLineEdit* field, const QRegularExpression& unwanted);
// The small error-coloured line under a field, hidden.
QLabel* errorLine(QWidget* parent);
// Gives `owner` a column of a label over a line edit with a leading icon; returns the edit.
QLineEdit* labelledLineEdit(QWidget* owner, const QString& label, char32_t icon);
void showError(QLabel* label, const std::optional<QString>& error);
} // namespace authfields

// A validator of a field's text: an error text, or none when the text is fine.
using TextValidator = std::function<std::optional<QString>(const QString&)>;

// The e-mail input of every authentication screen: labelled "Email", no white space can be
// typed or pasted, and its check runs on the trimmed, lower-cased address. UI thread.
class EmailField : public QWidget {
public:
    struct Options {
        // Run once the format passes (sign-up passes validateDeliverable).
        TextValidator extraValidator {};
        std::function<void(const QString&)> onSubmitted {};
    };
    explicit EmailField(QWidget* parent = nullptr);
    explicit EmailField(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_field; }
    QString text() const;
    void setText(const QString& text);
    // Checks the text, shows the result under the field and returns it.
    std::optional<QString> validate();
    QString errorText() const;

    // "Email is required" or "Enter a valid email address"; none for a valid address.
    static std::optional<QString> validateEmail(const QString& value);
    // The sign-up check against addresses that look like test addresses.
    static std::optional<QString> validateDeliverable(const QString& value);

private:
    Options m_options;
    QLineEdit* m_field;
    QLabel* m_error;
};

// The password input of every authentication screen: hidden until its eye button shows it;
// tabs and line breaks cannot be typed or pasted; it never trims what it holds. UI thread.
class PasswordField : public QWidget {
public:
    struct Options {
        std::optional<QString> label {};
        TextValidator validator {};
        std::function<void(const QString&)> onChanged {};
        std::function<void(const QString&)> onSubmitted {};
    };
    explicit PasswordField(QWidget* parent = nullptr);
    explicit PasswordField(Options options, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_field; }
    QToolButton* visibilityButton() const { return m_eye; }
    QString text() const;
    bool isObscured() const { return m_obscured; }
    void toggleObscured();
    std::optional<QString> validate();
    QString errorText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showObscured();

    Options m_options;
    QLineEdit* m_field;
    QToolButton* m_eye;
    QLabel* m_error;
    bool m_obscured = true;
};

// What failed: nothing, a plain text or an exception.
using AuthError = std::variant<std::monostate, QString, std::exception_ptr>;

// The dismissible banner that turns any authentication failure into one sentence; it takes no
// room while there is nothing to say. UI thread.
class AuthErrorBanner : public QFrame {
public:
    explicit AuthErrorBanner(QWidget* parent = nullptr);

    void setError(const AuthError& error);
    // Without a callback the close button is disabled.
    void setOnDismiss(std::function<void()> onDismiss);
    QString message() const;
    QToolButton* closeButton() const { return m_close; }

    // The sentence shown for `error`, or none.
    static std::optional<QString> mapErrorToMessage(const AuthError& error);

private:
    QLabel* m_text;
    QToolButton* m_close;
    std::function<void()> m_onDismiss;
};

} // namespace velmora
