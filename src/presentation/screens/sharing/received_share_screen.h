#pragma once

#include "presentation/widgets/holder_widget.h"

#include "core/async/task.h"
#include "core/subscription.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

namespace routing {
class AppRouter;
}

class ReceivedShare;
class Strategy;

// What decides the offer of the received-share page: the account, the role and the share's
// permissions, and the copy already kept of it.
struct ReceivedShareFacts {
    bool signedIn = false;
    bool hasEncryptionKeys = false;
    bool coach = true; // no chosen role counts as coach
    bool allowCopying = true;
    bool allowEditing = false;
    // Whether the copy already kept follows the owner's updates; none without a copy.
    std::optional<bool> existingIsLive {};
};

// The one action the page offers, its texts and the line under it.
struct ReceivedShareOffer {
    enum class Action { switchToPlayer, unlock, import, openExisting, enableLiveUpdates, signIn };
    Action action = Action::signIn;
    const char* buttonKey = "";
    const char* infoKey = "";
    bool liveBanner = false;
    bool signInForLiveUpdates = false;
    friend bool operator==(const ReceivedShareOffer&, const ReceivedShareOffer&) = default;
};

ReceivedShareOffer receivedShareOffer(const ReceivedShareFacts& facts);
// "2 players, 1 other": the first frame's objects counted by kind; "Empty" without any.
QString receivedShareObjectSummary(const Strategy& strategy);

// The page a received live link opens ("/s/:shareId"): the shared play retrieved with the link
// key, its moving preview and details, and the one way to keep it that fits the user; the
// refusal explained when it cannot be opened. UI thread.
class ReceivedShareScreen : public HolderWidget {
public:
    enum class Shows { loading, error, success };

    ReceivedShareScreen(state::ProviderContainer& container, routing::AppRouter& router,
        QString shareId, QString keyB64, QWidget* parent = nullptr);
    ~ReceivedShareScreen() override;

    static void registerRoute();

    Shows shows() const { return m_shows; }
    bool importing() const { return m_importing; }

    Task<void> importStrategy();
    Task<void> switchToPlayerAndImport();
    Task<void> upgradeToLiveUpdating(ReceivedShare existing);
    void goToSignIn(std::optional<QString> email = {});
    void navigateAway();
    // Overwrites and drops the link key once a live import or an upgrade keeps it sealed.
    void forgetLinkKey();
    void openExistingStrategy(const QString& strategyId);
    Task<void> retrieveShare();

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void start();
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildSuccess();
    // Counts a kept copy; touches no part of the page, which may have gone during the import.
    static void recordImport(
        state::ProviderContainer& held, const QString& shareId, const Strategy& strategy);
    void setImporting(bool importing);

    routing::AppRouter* m_router;
    QString m_shareId;
    QString m_keyB64;
    std::optional<QByteArray> m_linkKey;
    bool m_importing = false;
    Shows m_shows = Shows::loading;
    QWidget* m_bar = nullptr;
    QWidget* m_body = nullptr;
    QString m_shownKey;
    // Starts the preview once the start-up veil over the page has gone.
    Subscription m_previewReveal;
};

} // namespace velmora
