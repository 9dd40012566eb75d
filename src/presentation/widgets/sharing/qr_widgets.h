#pragma once

#include "data/models/sharing/share_models.h"
#include "presentation/painting/qr_code.h"

#include "core/animation/animation_controller.h"
#include "core/async/task.h"
#include "core/date_time.h"

#include <QDialog>
#include <QMarginsF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPainter;

namespace velmora {

// "in 2 d 1 h", "in 3 h 0 m", "in 59 min", "in <1 min", or "expired" once `expiry` has passed.
QString linkExpiryLabel(const DateTime& expiry, const DateTime& now);
// The text handed to the share sheet with a link, naming the play when a name is given.
QString linkShareText(const QString& name, const QString& link);

// Opens the in-window share sheet over `context`'s window (inside it when that is a dialog)
// with linkShareText of `name` and `link` as text and subject; completes when it closes. With
// no window to show it in, the text goes to the clipboard with a snack bar.
Task<void> shareLinkText(QWidget* context, QString name, QString link);

// One receipt of a link: its icon and short text.
struct ShareReceipt {
    char32_t icon = 0;
    QString text;
    friend bool operator==(const ShareReceipt&, const ShareReceipt&) = default;
};
// The receipts of `share` at `now`, in order: views (of the limit), imports when there are
// any, when it was last opened, and for an ended link the times it was opened after it ended.
std::vector<ShareReceipt> shareReceipts(const ShareInfo& share, const DateTime& now);

// A link's receipts as small icon-and-text items in the secondary text colour, wrapping onto
// further lines when the width runs out. UI thread.
class ShareReceiptsLine : public QWidget {
public:
    ShareReceiptsLine(const ShareInfo& share, const DateTime& now, QWidget* parent = nullptr);

    const std::vector<ShareReceipt>& receipts() const { return m_receipts; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Each item's rectangle at `width`, from the top left.
    std::vector<QRect> layoutAt(int width) const;

    std::vector<ShareReceipt> m_receipts;
};

// The side of a QR card in a slot at most `maxWidth` x `maxHeight` with `padding` around it
// (its expand chip's room): 72 kept beside it, 100 to 400, never taller than the slot, 0 when
// no room is left. Unbounded slots pass infinity.
int cardSizeWithin(double maxWidth, double maxHeight, const QMarginsF& padding = {});

// A QR code of `data` on a white rounded card of `side` pixels, its padding the code's quiet
// zone; "Too detailed for a QR code" when the text does not fit a QR symbol. With an expand
// action the card is a button ("Show larger") and a round expand chip sits centred on its
// bottom right corner: the widget is then 28 wider and 14 taller than the card, the card at
// (14, 0). UI thread.
class QrCard : public QWidget {
public:
    QrCard(const QString& data, int side, QWidget* parent = nullptr);

    bool encoded() const { return m_code.has_value(); }
    int side() const { return m_side; }
    void setSide(int side);
    // The white card's square in the widget.
    QRect cardRect() const;
    void setOnExpand(std::function<void()> onExpand);
    // The card alone (no chip), `scale` device pixels per logical pixel, transparent outside
    // its rounded corners.
    QImage capture(double scale) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void paintCard(QPainter& painter, const QRectF& card) const;
    void place();

    std::optional<QrCode> m_code;
    int m_side;
    std::function<void()> m_onExpand;
    QWidget* m_chip = nullptr;
};

// The white card of a QR code: rounded, padded by its quiet zone; "Too detailed for a QR code"
// without a code.
void paintQrCard(QPainter& painter, const QRectF& card, const std::optional<QrCode>& code);

// The QR code grown from its card to a large square on a white page, with the title and "Tap
// anywhere to close" under it; a tap or Escape shrinks it back and closes it. 300 ms each way
// on the scheduler's ticker. UI thread.
class QrLightbox : public QDialog {
public:
    // `cardRect` gives the card's global rectangle, or none (the lightbox then grows from the
    // target's centre).
    QrLightbox(const QString& data, const QString& title,
        std::function<std::optional<QRect>()> cardRect, QWidget* parent = nullptr);
    ~QrLightbox() override;

    // The square the enlarged card takes on a page of `size`.
    static QRect targetRect(QSize size);
    // One frame at animation value `t` (0 to 1, eased here).
    void paintFrame(QPainter& painter, QSize page, double t) const;
    double progress() const;
    void setProgress(double t);
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void measureOrigin();

    QString m_title;
    std::optional<QrCode> m_code;
    std::function<std::optional<QRect>()> m_cardRect;
    std::optional<QRectF> m_origin;
    AnimationController m_controller;
    Subscription m_ticks;
    Subscription m_statuses;
    AnimationStatus m_lastStatus = AnimationStatus::dismissed;
    bool m_opened = false;
    bool m_closing = false;
};

// Opens the lightbox over `context`'s window; completes when it has closed.
Task<void> showQrLightbox(
    QWidget* context, QString data, std::function<std::optional<QRect>()> cardRect, QString title);
// The global rectangle of a shown, laid-out card; none otherwise.
std::optional<QRect> qrCardRect(const QWidget* card);

// A QR card over the views that go under it, the card as large as the room they leave: given
// a slot of at most maxWidth x maxHeight (fitWithin), the card's side is cardSizeWithin the
// height the trailing views leave, when at least 100 pixels stay beside `reservedHeight`
// (scaled by the text scale); with less, the column scrolls and the card is 100. UI thread.
class QrColumn : public QWidget {
public:
    struct Inputs {
        // The card (or what stands in its place) and how it takes a side.
        QWidget* qr = nullptr;
        std::function<void(int side)> sizeQr {};
        double reservedHeight = 0;
        std::vector<QWidget*> trailing {};
        // Room around the card for its expand chip.
        QMarginsF qrPadding {};
        double textScale = 1.0;
    };
    QrColumn(Inputs inputs, QWidget* parent = nullptr);

    // Sizes the card for a slot of at most `maxWidth` x `maxHeight`.
    void fitWithin(int maxWidth, int maxHeight);
    int qrSide() const { return m_side; }
    bool scrolls() const { return m_scroll != nullptr; }

private:
    Inputs m_inputs;
    QWidget* m_inner = nullptr;
    QWidget* m_scroll = nullptr;
    int m_side = 0;
};

// A read-only link in one line with its copy button. UI thread.
class ShareLinkField : public QWidget {
public:
    ShareLinkField(const QString& label, const QString& link, char32_t icon,
        std::function<void()> onCopy, QWidget* parent = nullptr);
    QString link() const { return m_link; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_link;
    // Floats on the outline's top edge, which leaves a gap for it.
    QLabel* m_label = nullptr;
};

// A live link just created or shown again: its QR code, the link with its copy button, Share,
// an optional notice and the link's expiry and view limit. UI thread.
class LiveLinkCard : public QWidget {
public:
    struct Inputs {
        ShareResult result;
        bool shownAgain = false;
        QString name; // the share text's and the lightbox's title
        DateTime now; // the server-corrected present
        std::optional<QString> notice {};
    };
    LiveLinkCard(Inputs inputs, QWidget* parent = nullptr);

    QrCard* qrCard() const { return m_card; }
    QrColumn* column() const { return m_column; }
    void copyLink();
    void shareLink();

private:
    Inputs m_inputs;
    QrCard* m_card = nullptr;
    QrColumn* m_column = nullptr;
};

} // namespace velmora
