#pragma once

#include "presentation/screens/editor/flows/editor_neighbours.h"

#include "data/models/sharing/share_models.h"
#include "data/models/strategy.h"
#include "presentation/painting/frame_fit.h"

#include "core/async/scheduler.h"
#include "core/async/task.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;

namespace velmora {

namespace state {
class ProviderContainer;
}
class CrossFadeHost;
class QrCard;
class QrColumn;
class PreviewStill;

// What the share dialog was opened with.
struct ShareDialogInputs {
    Strategy strategy; // as the editor shows it
    bool isSandbox = false;
    bool canSetViewerFrame = false;
    std::optional<ShareDialogDraft> draft {};
    bool openPreview = false;
    // Opens a location of the application (the sign-in and sign-up pages); may be empty.
    std::function<void(const QString&)> navigate {};
};

// The one window through which the owner shares a play: a QR snapshot that carries the whole
// play, or a live link made on the backend from a form (name, lifetime, view limit,
// permissions). Opened with open(), never exec(). UI thread.
class ShareStrategyDialog : public QDialog {
public:
    ShareStrategyDialog(
        state::ProviderContainer& container, ShareDialogInputs inputs, QWidget* parent = nullptr);
    ~ShareStrategyDialog() override;

    // Opens the dialog over `parent` and answers how it closed.
    static Task<ShareDialogExit> openOver(
        state::ProviderContainer& container, ShareDialogInputs inputs, QWidget* parent);

    // The mode a fresh opening starts in: live access only off the sandbox, online, with a
    // settled account that is signed in and unlocked.
    static ShareMode openingMode(state::ProviderContainer& container, bool isSandbox);
    // The user-facing message of a failed creation, from the failure's text.
    static QString createErrorMessage(const QString& failure);

    ShareMode mode() const { return m_mode; }
    void selectShareMode(ShareMode mode);
    Task<void> createCloudShare();
    ShareOptions options() const;
    // Puts a link on screen in live access, as a creation does.
    void showLink(ShareResult result);
    // The play's links as last loaded (newest first).
    const std::vector<ShareInfo>& existingShares() const { return m_existingShares; }
    Task<void> loadExistingShare();
    // The form's option nearest to an old link's limit or lifetime; a tie goes to the larger.
    static int64_t nearestViews(int64_t views);
    static int64_t nearestExpirySeconds(int64_t seconds);
    // A new link is being created (from the framing check to the backend's answer).
    bool isCreating() const { return m_isCreating; }
    const std::optional<ShareResult>& shareResult() const { return m_shareResult; }
    const std::optional<QString>& createError() const { return m_createError; }
    // How the dialog closed: done, or back to the editor to adjust or drop the framing.
    const ShareDialogExit& exit() const { return m_exit; }
    // The form as it stands, for the dialog reopened after a framing detour.
    ShareDialogDraft draft() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void rebuildOnce();
    QWidget* buildHeader();
    QWidget* buildModeSelector();
    QWidget* buildLiveContent();
    QWidget* buildLiveFooter();
    QWidget* buildQrContent();
    QWidget* buildQrFooter();
    QWidget* buildForm();
    QWidget* progress(const QString& text);
    QWidget* errorBox(const QString& message, std::function<void()> retry);
    // With `showsWait` (a toggle of "Allow editing"), the spinner shows for a frame at least.
    Task<void> generateDeepLink(bool showsWait = false);
    void countOpen();
    bool isGuest() const;
    bool isLocked() const;
    bool authLoading() const;
    DateTime serverNow() const;
    void startExpirationTimer();
    void leaveFor(const QString& location);
    void noteGuestShare();
    // Hands the preferred data link on as a share text.
    void shareOfflineLink();
    // The preview panel's fit and still of the play, made once for every rebuild.
    FrameFit previewFit();
    std::shared_ptr<const PreviewStill> previewStill();
    // Offers live access instead of an offline link: an account's switch, a guest's sign-up.
    QWidget* liveLinkCta(QWidget* parent);
    QWidget* buildLinkList();
    // Puts `page` in a scroll area that takes the room the dialog's other parts leave it.
    QScrollArea* scrolledInRoom(QWidget* page);
    QWidget* linkCard(const ShareInfo& share, QWidget* parent);
    Task<void> revokeShare(QString id);
    Task<void> deleteShare(QString id);
    Task<void> showLinkAgain(ShareInfo share);
    void regenerate(const ShareInfo& share);
    void countOpen(std::optional<int> links);
    Task<void> showComparison();
    Task<void> expandQr(QrCard* card, QString data);
    // Leaves for the editor to adjust or drop the framing, with the draft; none when the
    // framing cannot be set.
    std::function<void()> framingExit(ShareDialogExit::Kind kind);
    // The sheet of what a link's recipients see.
    void showLinkPreview();

    state::ProviderContainer* m_container;
    ShareDialogInputs m_inputs;
    ShareDialogExit m_exit;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ShareMode m_mode = ShareMode::qrLocal;
    ShareMode m_openedOn = ShareMode::qrLocal;
    bool m_openCounted = false;
    bool m_previewAsked = false;
    // Live access.
    std::optional<ShareResult> m_shareResult;
    bool m_isCreating = false;
    std::optional<QString> m_createError;
    std::optional<QString> m_shareName;
    bool m_allowCopying = true;
    bool m_allowEditing = false;
    std::optional<int64_t> m_expiresInSeconds;
    std::optional<int64_t> m_maxViews;
    int64_t m_serverOffsetUs = 0;
    TimerHandle m_expirationTimer;
    // QR snapshot.
    bool m_qrAllowEditing = false;
    bool m_isGeneratingLink = true;
    std::optional<QString> m_deepLink;
    std::optional<QString> m_webLink;
    std::optional<QString> m_linkError;
    bool m_isTooLarge = false;
    // The field's size, not the amount of data, keeps the play out of a link.
    bool m_isFieldTooLarge = false;
    // Building widgets delivers events, after which queued steps run: one that asks for a
    // rebuild meanwhile waits for the running one to end.
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
    // Opened over a screen narrower than 600: the header is the compact one.
    bool m_compactHeader = false;
    int64_t m_generation = 0;
    // The play's links.
    std::vector<ShareInfo> m_existingShares;
    bool m_isCheckingExisting = false;
    bool m_loadFailed = false;
    bool m_isRevoking = false;
    bool m_isDeleting = false;
    // The ended links' section as the user left it; none until then (open only without live
    // links).
    std::optional<bool> m_endedExpanded;
    bool m_regenerated = false;
    // The form for a new link is wanted rather than the list of links.
    bool m_composing = false;
    std::optional<ShareInfo> m_shownAgain;
    QSet<QString> m_keyedShareIds;
    QHash<QString, QString> m_shareNames;
    QrCard* m_qrCard = nullptr;
    QrCard* m_liveQrCard = nullptr;
    QrColumn* m_qrColumn = nullptr;
    // The scrolling content: the play's links or the new link's form.
    QScrollArea* m_scrolled = nullptr;
    std::optional<FrameFit> m_previewFit;
    std::shared_ptr<const PreviewStill> m_previewStill;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    // The caption under the mode selector outlives rebuilds, so a change of mode cross-fades.
    QPointer<CrossFadeHost> m_caption;
    std::optional<ShareMode> m_captionMode;
    std::unique_ptr<QLabel> m_nextCaption;
    std::function<void()> m_authWatchClose;
};

// The sharing dialogs of the editor over the container; what start-up installs. `navigate`
// opens a location of the running window.
std::shared_ptr<SharingDialogs> makeSharingDialogs(
    state::ProviderContainer& container, std::function<void(const QString&)> navigate = {});

} // namespace velmora
