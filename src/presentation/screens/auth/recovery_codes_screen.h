#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"

#include <QString>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

namespace routing {
class AppRouter;
}

// The page at "/auth/recovery-codes": makes a set of recovery codes for the signed-in user
// (or replaces every code with `regenerate`), shows them once, copies them and goes on. The
// codes live only as long as the screen. UI thread.
class RecoveryCodesScreen : public HolderWidget {
public:
    RecoveryCodesScreen(state::ProviderContainer& container, routing::AppRouter& router,
        std::optional<QString> returnPath, bool regenerate, QWidget* parent = nullptr);

    const QStringList& codes() const { return m_codes; }
    bool isGenerating() const { return m_generating; }
    std::optional<QString> error() const { return m_error; }

    Task<void> generateCodes();
    // Shows a made set (generation ends with it).
    void showCodes(QStringList codes);
    // One numbered line per code, joined by line feeds.
    static QString copiedText(const QStringList& codes);
    void copyAllCodes();
    void done();
    static void registerRoute();

private:
    void showState();

    routing::AppRouter* m_router;
    std::optional<QString> m_returnPath;
    bool m_regenerate;
    QStackedWidget* m_views;
    QVBoxLayout* m_list;
    QLabel* m_errorText;
    QStringList m_codes;
    bool m_generating = true;
    std::optional<QString> m_error;
};

} // namespace velmora
