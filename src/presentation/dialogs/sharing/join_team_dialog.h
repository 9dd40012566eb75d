#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmora {

// The team id and the secret of a pasted invitation: a join link of either form with a team and
// a fragment, white space around it ignored; none for anything else.
std::optional<std::pair<QString, QString>> parseInviteLink(const QString& text);
// "/join?t=<team>#<secret>": where the join screen previews the invitation.
QString joinLocation(const QString& teamId, const QString& secret);

// Takes a pasted team invitation and hands it to the join screen. Shown in the window, never
// through a nested loop. UI thread.
class JoinTeamDialog : public QWidget {
public:
    // `navigate` opens a location of the window once the dialog has closed.
    explicit JoinTeamDialog(
        std::function<void(const QString&)> navigate, QWidget* parent = nullptr);

    // Opens the dialog over `context`'s window; completes when it closes.
    static void show(QWidget* context, std::function<void(const QString&)> navigate);

    void setLinkText(const QString& text);
    void processLink(const QString& text);
    const std::optional<QString>& error() const { return m_error; }

private:
    void refresh();

    std::function<void(const QString&)> m_navigate;
    bool m_processing = false;
    std::optional<QString> m_error;
    QPlainTextEdit* m_field = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_join = nullptr;
    QWidget* m_errorBox = nullptr;
    QLabel* m_errorText = nullptr;
};

} // namespace velmora
