/*
 * Draws QR codes and the widgets around a shared link, and words the link's expiry, limits and
 * use. LiveLinkCard joins the parts: a QrCard, a link field, a share button and the limits go into
 * a QrColumn, whose fitWithin works out the card's side and passes it back through sizeQr. The
 * owner calls fitWithin once it knows the room; until then the card keeps its starting side.
 * Pressing the card opens a QrLightbox that grows out of the card's place on screen and shrinks
 * back on closing. Card, captured image and lightbox all draw through paintQrCard.
 */
#include "presentation/widgets/sharing/qr_widgets.h"

#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/text_scaler.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/community/share_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/sharing/sharing_parts.h"

#include "core/analytics/analytics_service.h"
#include "core/animation/curves.h"
#include "core/platform_errors.h"
#include "domain/analytics/analytics_events.h"

#include <QApplication>

#include <QAbstractButton>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

// The number goes in as ready-made digits, without group separators.
i18n::TextArg numberArg(int64_t n)
{
    return i18n::TextArg(QString::number(n));
}

// Microseconds, the unit of DateTime's epoch count. An hour is already 3,600,000,000 and no longer
// fits 32 bits, hence the 64-bit type.
constexpr int64_t kQrMinute = 60'000'000;
constexpr int64_t kQrHour = 60 * kQrMinute;
constexpr int64_t kQrDay = 24 * kQrHour;

} // namespace

// Takes the largest unit that fits at least once and adds the remainder in the next smaller one,
// rounding down. With 25 hours and 30 minutes left, 25 / 24 gives 1 day and 25 % 24 gives 1 hour;
// the minutes are dropped. Exactly zero left still reads as less than a minute, and only a
// negative rest as expired.
QString linkExpiryLabel(const DateTime& expiry, const DateTime& now)
{
    const int64_t left = expiry.microsecondsSinceEpoch - now.microsecondsSinceEpoch;
    if (left < 0)
        return SharingParts::text("sharing.expired");
    if (left / kQrDay >= 1)
        return SharingParts::text("sharing.inDaysHours",
            { { QStringLiteral("days"), numberArg(left / kQrDay) },
                { QStringLiteral("hours"), numberArg((left / kQrHour) % 24) } });
    if (left / kQrHour >= 1)
        return SharingParts::text("sharing.inHoursMinutes",
            { { QStringLiteral("hours"), numberArg(left / kQrHour) },
                { QStringLiteral("minutes"), numberArg((left / kQrMinute) % 60) } });
    if (left / kQrMinute >= 1)
        return SharingParts::text(
            "sharing.inMinutes", { { QStringLiteral("minutes"), numberArg(left / kQrMinute) } });
    return SharingParts::text("sharing.inLessThanMinute");
}

QString linkShareText(const QString& name, const QString& link)
{
    // A name of nothing but white space counts as no name, so the text never quotes a blank.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return SharingParts::text(
            "sharing.shareTextUnnamed", { { QStringLiteral("url"), i18n::TextArg(link) } });
    return SharingParts::text("sharing.shareText",
        { { QStringLiteral("name"), i18n::TextArg(trimmed) },
            { QStringLiteral("url"), i18n::TextArg(link) } });
}

// A coroutine that takes its strings by value, as they must last across the await. The context is
// watched through a QPointer because its widget may be destroyed while the sheet is open; in that
// case the clipboard fallback is skipped. Only a StateError leads to that fallback, and other
// exceptions leave through the task.
Task<void> shareLinkText(QWidget* context, QString name, QString link)
{
    const QString shared = linkShareText(name, link);
    const QPointer<QWidget> over(context);
    // Held by the coroutine until the sharing has finished, and it asks for the widget anew
    // through `over` instead of keeping a raw pointer.
    const auto sheet = std::make_shared<InWindowShareSheet>([over] { return over.data(); });
    bool shown = true;
    try {
        Task<void> sharing = sheet->share(shared, shared, std::nullopt);
        co_await sharing;
    } catch (const StateError&) {
        shown = false;
    }
    // Nowhere to show the sheet: the text goes to the clipboard instead.
    if (!shown && over) {
        AppSnack snack = AppSnack::of(over);
        QApplication::clipboard()->setText(shared);
        snack.show(AppSnackKind::success, SharingParts::text("sharing.shareLinkCopied"), {},
            Scheduler::Milliseconds(2000));
    }
}

// ---- ShareReceiptsLine

namespace {

constexpr char32_t kDoorIcon = 0xEB4F;
constexpr int kReceiptIcon = 14;
constexpr int kReceiptGap = 4;
constexpr int kReceiptSpacing = 12;
constexpr int kReceiptRun = 4;

QString openedAgo(const DateTime& then, const DateTime& now)
{
    // Whole minutes, rounded down. A `then` slightly ahead of `now`, as with differing clocks,
    // gives zero or less and reads as "just now". 90 minutes become 1 hour and 1500 minutes become
    // 1 day.
    const int64_t minutes = (now.microsecondsSinceEpoch - then.microsecondsSinceEpoch) / kQrMinute;
    if (minutes < 1)
        return SharingParts::text("sharing.justNow");
    if (minutes < 60)
        return SharingParts::text(
            "sharing.minutesAgo", { { QStringLiteral("minutes"), numberArg(minutes) } });
    if (minutes >= 60 * 24)
        return SharingParts::text(
            "sharing.daysAgo", { { QStringLiteral("days"), numberArg(minutes / (60 * 24)) } });
    return SharingParts::text(
        "sharing.hoursAgo", { { QStringLiteral("hours"), numberArg(minutes / 60) } });
}

// Measuring in layoutAt and drawing in paintEvent both use this font; if they differed, texts
// would no longer fit their boxes.
QFont receiptFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    return font;
}

} // namespace

// Views and last opening are listed for every share, imports only when there were some. Hits after
// the end are added only for an expired or revoked share that had any. The order here is the order
// on screen and in the accessible name.
std::vector<ShareReceipt> shareReceipts(const ShareInfo& share, const DateTime& now)
{
    std::vector<ShareReceipt> out;
    out.push_back({ Icons::visibility,
        share.maxViews ? SharingParts::text("sharing.viewsOfMax",
            { { QStringLiteral("views"), numberArg(share.currentViews) },
                { QStringLiteral("maxViews"), numberArg(*share.maxViews) } })
                       : SharingParts::text("sharing.viewsCount",
                           { { QStringLiteral("views"), numberArg(share.currentViews) } }) });
    if (share.importCount > 0)
        out.push_back({ Icons::download,
            SharingParts::text("sharing.importsCount",
                { { QStringLiteral("n"), numberArg(share.importCount) } }) });
    out.push_back({ Icons::history,
        share.lastAccessedAt ? SharingParts::text("sharing.lastOpened",
            { { QStringLiteral("ago"), i18n::TextArg(openedAgo(*share.lastAccessedAt, now)) } })
                             : SharingParts::text("sharing.neverOpened") });
    const ShareLifecycle lifecycle = share.lifecycleAt(now);
    if ((lifecycle == ShareLifecycle::expired || lifecycle == ShareLifecycle::revoked)
        && share.expiredHits > 0)
        out.push_back({ kDoorIcon,
            SharingParts::text("sharing.expiredHits",
                { { QStringLiteral("n"), numberArg(share.expiredHits) } }) });
    return out;
}

// The receipts are worded once, against the `now` given here, so "minutes ago" does not advance
// while the widget lives. The size policy has to announce height-for-width, or a layout would not
// ask how tall the wrapped line gets.
ShareReceiptsLine::ShareReceiptsLine(const ShareInfo& share, const DateTime& now, QWidget* parent)
    : QWidget(parent)
    , m_receipts(shareReceipts(share, now))
{
    setObjectName(QStringLiteral("shareReceiptsLine"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    QStringList said;
    for (const ShareReceipt& receipt : m_receipts)
        said << receipt.text;
    setAccessibleName(said.join(QStringLiteral(", ")));
}

// Flows the receipts from left to right and returns one box for each, in the same order as
// m_receipts. With a width of 100 and receipts 60 and 50 wide, the first ends at 60, the second
// would start at 72 and end at 122, so it moves to x = 0 on the next line.
std::vector<QRect> ShareReceiptsLine::layoutAt(int width) const
{
    const QFontMetrics metrics(receiptFont());
    const int lineHeight = std::max(kReceiptIcon, metrics.height());
    std::vector<QRect> boxes;
    int x = 0;
    int y = 0;
    for (const ShareReceipt& receipt : m_receipts) {
        const int wide = kReceiptIcon + kReceiptGap + metrics.horizontalAdvance(receipt.text);
        // A receipt at the start of a line stays there even when it is wider than the room;
        // without the `x > 0` test such a receipt would leave an empty line above itself.
        if (x > 0 && x + wide > width) {
            x = 0;
            y += lineHeight + kReceiptRun;
        }
        boxes.emplace_back(x, y, wide, lineHeight);
        x += wide + kReceiptSpacing;
    }
    return boxes;
}

int ShareReceiptsLine::heightForWidth(int width) const
{
    const std::vector<QRect> boxes = layoutAt(width);
    // QRect::bottom() is the last row inside the box, so the height is one more.
    return boxes.empty() ? 0 : boxes.back().bottom() + 1;
}

QSize ShareReceiptsLine::sizeHint() const
{
    // A width no real line reaches, so nothing wraps and the hint is the size of the single line.
    const std::vector<QRect> boxes = layoutAt(std::numeric_limits<int>::max() / 2);
    return boxes.empty() ? QSize() : QSize(boxes.back().right() + 1, boxes.back().bottom() + 1);
}

QSize ShareReceiptsLine::minimumSizeHint() const
{
    // At width 0 each receipt takes a line of its own, which is the tallest the widget can get;
    // the width itself may shrink to nothing.
    return QSize(0, heightForWidth(0));
}

void ShareReceiptsLine::paintEvent(QPaintEvent*)
{
    const QColor colour = currentTheme().scheme.onSurfaceVariant;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(receiptFont());
    // The same flow that answered heightForWidth, so the painted lines match the height the layout
    // gave. Box i belongs to receipt i.
    const std::vector<QRect> boxes = layoutAt(width());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const QRect& box = boxes[i];
        paintIcon(painter, QRectF(box.left(), box.top(), kReceiptIcon, box.height()),
            m_receipts[i].icon, colour, kReceiptIcon);
        painter.setPen(colour);
        painter.drawText(box.adjusted(kReceiptIcon + kReceiptGap, 0, 0, 0),
            Qt::AlignLeft | Qt::AlignVCenter, m_receipts[i].text);
    }
}

// ---- QrCard

namespace {

// The card and the lightbox's page are white in every theme: the light theme's inks read there.
const ColorScheme& inksOnWhite()
{
    // Made on first use and then kept, so painting does not build a light theme each time.
    static const ColorScheme scheme = AppTheme::getLightTheme().scheme;
    return scheme;
}

// Room the expand chip takes beside and under the card: it sits centred on the card's bottom
// right corner.
constexpr int kChipRoom = 14;

// The small round "Show larger" button on a QR card's corner; the card itself is the button
// announced to accessibility.
class ExpandChip final : public QAbstractButton {
public:
    explicit ExpandChip(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("qrExpandChip"));
        setFixedSize(2 * kChipRoom, 2 * kChipRoom);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip(SharingParts::text("sharing.qrExpand"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& scheme = currentTheme().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor shade(0, 0, 0, 40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        // The shade reaches one pixel lower than the disc painted over it, so only a thin edge
        // shows below the button.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 2, -1, 0));
        painter.setBrush(isDown() ? scheme.primary.darker(115) : scheme.primary);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        paintIcon(painter, QRectF(rect()), Icons::openInFull, scheme.onPrimary, 16);
    }
};

} // namespace

// Encoding happens once, here. When the data does not fit a code, m_code stays empty and painting
// shows a message in its place.
QrCard::QrCard(const QString& data, int side, QWidget* parent)
    : QWidget(parent)
    , m_code(QrCode::encode(data))
    , m_side(side)
{
    setObjectName(QStringLiteral("qrCard"));
    setAccessibleName(QStringLiteral("qr code"));
    place();
}

void QrCard::setSide(int side)
{
    if (side == m_side)
        return;
    m_side = side;
    place();
    update();
}

// The square in the widget's own coordinates. Painting, the press test and the lightbox's origin
// all start from it, so they agree on where the card is whether or not it has a chip.
QRect QrCard::cardRect() const
{
    return QRect(m_chip ? kChipRoom : 0, 0, m_side, m_side);
}

void QrCard::place()
{
    // With its chip the card stands in a box of the chip's room beside and under it.
    const int room = m_chip ? kChipRoom : 0;
    // A card of side 200 with its chip takes a box of 228 by 214. The room is added on both sides
    // so that the square stays centred, but at the bottom only once.
    setFixedSize(m_side + 2 * room, m_side + room);
    if (m_chip)
        m_chip->move(m_side, m_side - kChipRoom);
}

// The chip exists exactly while there is an action. Giving another action keeps the chip, because
// its click handler looks up m_onExpand at the time of the click; giving an empty one removes the
// chip, the pointing cursor and the tooltip.
void QrCard::setOnExpand(std::function<void()> onExpand)
{
    m_onExpand = std::move(onExpand);
    setCursor(m_onExpand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(m_onExpand ? SharingParts::text("sharing.qrExpand") : QString());
    if (m_onExpand && !m_chip) {
        auto* chip = new ExpandChip(this);
        m_chip = chip;
        QObject::connect(chip, &QAbstractButton::clicked, this, [this] {
            if (m_onExpand)
                m_onExpand();
        });
        m_chip->show();
    } else if (!m_onExpand && m_chip) {
        delete m_chip;
        m_chip = nullptr;
    }
    // Needed after the chip came or went, as both the widget's size and the card's offset depend
    // on it.
    place();
}

void QrCard::paintCard(QPainter& painter, const QRectF& card) const
{
    paintQrCard(painter, card, m_code);
}

// Draws the card at whatever size `card` has, in the painter's current coordinates. This is what
// lets the widget, the export image and the lightbox use it unchanged.
void paintQrCard(QPainter& painter, const QRectF& card, const std::optional<QrCode>& code)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath rounded;
    rounded.addRoundedRect(card, 12, 12);
    painter.fillPath(rounded, Qt::white);
    // Five percent of the width but at least 10: a card of 400 gets 20, and cards of 200 and below
    // stay at 10.
    const double padding = std::max(0.05 * card.width(), 10.0);
    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);
    if (!code) {
        painter.setPen(inksOnWhite().onSurfaceVariant);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextWordWrap,
            SharingParts::text("sharing.qrTooDenseTitle"));
        return;
    }
    // The module image carries its own quiet zone: the card's padding stands in for it.
    const QImage& modules = code->image();
    const int zone = QrCode::kQuietZone;
    const QRect symbol(zone, zone, modules.width() - 2 * zone, modules.height() - 2 * zone);
    // Smoothing would blur the edges between light and dark modules when the small module image is
    // scaled up.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(inner, modules, symbol);
}

void QrCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintCard(painter, QRectF(cardRect()));
}

// Paints the card afresh rather than grabbing the widget, so the chip and its room stay out and
// the code is drawn at full resolution. A side of 200 at scale 3 gives 600 by 600 pixels; corners
// outside the rounded card stay transparent.
QImage QrCard::capture(double scale) const
{
    const int pixels = static_cast<int>(std::ceil(scale * m_side));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintCard(painter, QRectF(0, 0, m_side, m_side));
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

void QrCard::mousePressEvent(QMouseEvent* event)
{
    // The whole card reacts, the room around it for the chip does not.
    if (m_onExpand && event->button() == Qt::LeftButton
        && cardRect().contains(event->position().toPoint())) {
        m_onExpand();
        return;
    }
    QWidget::mousePressEvent(event);
}

// ---- ShareLinkField

ShareLinkField::ShareLinkField(const QString& label, const QString& link, char32_t icon,
    std::function<void()> onCopy, QWidget* parent)
    : QWidget(parent)
    , m_link(link)
{
    const ColorScheme& scheme = currentTheme().scheme;
    setObjectName(QStringLiteral("shareLinkField"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 0, 6, 6);
    column->setSpacing(2);
    m_label = SharingParts::label(label, scheme.onSurfaceVariant, 11, 500, this);
    m_label->setContentsMargins(4, 0, 4, 0);
    column->addWidget(m_label, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(4, 0, 0, 0);
    auto* glyph = new IconLabel(icon, 18, this);
    glyph->setColor(scheme.onSurfaceVariant);
    row->addWidget(glyph);
    // Cut with an ellipsis at the room the field leaves it.
    auto* shown = new OneLineLabel(link, this);
    shown->setObjectName(QStringLiteral("shownLink"));
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    shown->setFont(mono);
    shown->setMinimumWidth(80);
    shown->setToolTip(QString());
    row->addWidget(shown, 1);
    auto* copy = new QToolButton(this);
    copy->setIcon(SharingParts::glyphIcon(Icons::copy, currentTheme().accentText(), 20));
    copy->setAutoRaise(true);
    copy->setToolTip(SharingParts::text("team.copyLink"));
    copy->setAccessibleName(SharingParts::text("team.copyLink"));
    // `onCopy` is held by the connection and may be empty, in which case a click does nothing.
    QObject::connect(copy, &QToolButton::clicked, this, [onCopy] {
        if (onCopy)
            onCopy();
    });
    row->addWidget(copy);
    column->addLayout(row);
}

void ShareLinkField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect label = m_label->geometry();
    // The outline's upper edge lies at half the label's height. For a label 14 high at the top,
    // that is y = 7, and the clip below leaves out the label's width down to y = 9, so the line
    // does not cross the text.
    const double top = label.top() + label.height() / 2.0;
    // The outline runs through the label's middle and stops on either side of it.
    painter.setClipRegion(QRegion(rect()).subtracted(
        QRegion(label.left(), 0, label.width(), static_cast<int>(std::ceil(top)) + 2)));
    painter.setPen(QPen(currentTheme().scheme.outline, 1));
    painter.setBrush(Qt::NoBrush);
    // The half pixels put the one pixel pen on pixel centres, and keep the lower and right edges
    // inside the widget.
    painter.drawRoundedRect(QRectF(0.5, top, width() - 1.0, height() - top - 0.5), 8, 8);
}

// ---- LiveLinkCard

int cardSizeWithin(double maxWidth, double maxHeight, const QMarginsF& padding)
{
    // With a room of 500 by 400 and a padding of 14 left, right and below, w is 400 and h is 386,
    // so the side becomes 386.
    const double w = maxWidth - 72 - (padding.left() + padding.right());
    const double h = maxHeight - (padding.top() + padding.bottom());
    double side = std::clamp(std::min(w, h), 100.0, 400.0);
    // The lower bound of 100 may exceed the height there is, so the height has the last word: h =
    // 60 gives 60, and no height at all gives 0. The width has no such say, so a narrow room can
    // still give a side of 100.
    side = std::min(side, h);
    return side > 0 ? static_cast<int>(side) : 0;
}

// ---- QrColumn

namespace {

// The height a view takes at `width`, within its own bounds (a fixed height has no hint).
int heightAt(QWidget* widget, int width)
{
    const int hint
        = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    // The clamp is what gives a fixed-height view its true height, since its minimum and maximum
    // are then equal and override any hint.
    return std::clamp(hint, widget->minimumHeight(), widget->maximumHeight());
}

} // namespace

// Stacks the QR widget over the trailing views and takes them all into its own widget tree,
// whatever parent they came with. The extra m_inner widget lets fitWithin move the whole stack
// into a scroll area in one step.
QrColumn::QrColumn(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("qrColumn"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_inner = new QWidget(this);
    auto* column = new QVBoxLayout(m_inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* slot = new QWidget(m_inner);
    auto* slotLayout = new QVBoxLayout(slot);
    // The padding is the room a QR card keeps for its expand chip inside its own box.
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (m_inputs.qr) {
        m_inputs.qr->setParent(slot);
        // A card keeps its square in the middle; a box that asks for the width gets it.
        const bool fills = m_inputs.qr->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        slotLayout->addWidget(m_inputs.qr, 0, fills ? Qt::Alignment() : Qt::AlignHCenter);
    }
    column->addWidget(slot);
    for (QWidget* view : m_inputs.trailing) {
        view->setParent(m_inner);
        column->addWidget(view);
    }
    outer->addWidget(m_inner);
}

// Decides between fitting the card and scrolling the column, then reports the side through sizeQr.
// The test uses the reserved height, scaled with the text: LiveLinkCard's 220 with a padding of 14
// needs 334 pixels at scale 1, and 444 at scale 1.5. Once there is room, the real heights of the
// trailing views are used instead of that estimate.
void QrColumn::fitWithin(int maxWidth, int maxHeight)
{
    const QMarginsF& p = m_inputs.qrPadding;
    const bool roomy
        = maxHeight - m_inputs.reservedHeight * m_inputs.textScale >= p.top() + p.bottom() + 100;
    if (roomy) {
        const int spacing = m_inner->layout()->spacing();
        int under = 0;
        // One spacing per view is right because the QR slot above them adds the gap before the
        // first.
        for (QWidget* view : m_inputs.trailing)
            under += heightAt(view, maxWidth) + spacing;
        m_side = cardSizeWithin(maxWidth, maxHeight - under, p);
    } else {
        m_side = 100;
        // Built at most once, so a repeated call with too little room does not wrap the column
        // again.
        if (!m_scroll) {
            // Too little room even for the smallest card: the whole column scrolls.
            auto* area = new QScrollArea(this);
            area->setFrameShape(QFrame::NoFrame);
            area->setWidgetResizable(true);
            area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // m_inner has to leave the outer layout before the scroll area takes it over as its
            // own widget.
            layout()->removeWidget(m_inner);
            area->setWidget(m_inner);
            layout()->addWidget(area);
            m_scroll = area;
        }
    }
    if (m_inputs.sizeQr)
        m_inputs.sizeQr(m_side);
}

LiveLinkCard::LiveLinkCard(Inputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("liveLinkCard"));
    const ColorScheme& scheme = currentTheme().scheme;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_card = new QrCard(m_inputs.result.shareUrl, 200, this);
    QrCard* card = m_card;
    // Its own lightbox unless the owner gives the card another expand action.
    card->setOnExpand([card, url = m_inputs.result.shareUrl, title = m_inputs.name] {
        // The card may be destroyed while its lightbox is open. The guarded pointer then becomes
        // null, qrCardRect answers with nothing, and the closing animation shrinks into the middle
        // instead.
        const QPointer<QrCard> from(card);
        Task<void> showing = showQrLightbox(
            card, url, [from] { return qrCardRect(from); }, title);
        // Nobody awaits this task, so its error is read and dropped here.
        showing.then([](const Task<void>& done) { (void)done.error(); });
    });
    // The order of this list is the order under the QR code: link field, share button, then the
    // notice and the limits where there are any.
    std::vector<QWidget*> trailing { new ShareLinkField(
        SharingParts::text("sharing.shareLink"), m_inputs.result.shareUrl, Icons::link,
        [this] { copyLink(); }, this) };
    QPushButton* share
        = SharingParts::filledButton(SharingParts::text("general.share"), Icons::share, this);
    QObject::connect(share, &QPushButton::clicked, this, [this] { shareLink(); });
    trailing.push_back(share);
    if (m_inputs.notice)
        trailing.push_back(
            SharingParts::noticeBox(scheme.primary, Icons::info, *m_inputs.notice, this));
    if (m_inputs.result.expiresAt || m_inputs.result.maxViews) {
        // The limits share one full-width box.
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("linkLimits"));
        box->setAttribute(Qt::WA_StyledBackground, true);
        box->setStyleSheet(QStringLiteral("#linkLimits { background: %1; border-radius: 10px; }")
                               .arg(scheme.surfaceContainer.name()));
        auto* boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(12, 8, 12, 8);
        auto* items = new QWidget(box);
        auto* limits = new WrapLayout(items, 12, 6);
        limits->setSpreadEvenly(true);
        boxColumn->addWidget(items);
        // Each limit its icon and text, spread evenly over the box's lines.
        const auto limit = [&](char32_t icon, const QString& said) {
            auto* item = new QWidget(items);
            auto* row = new QHBoxLayout(item);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(6);
            auto* glyph = new IconLabel(icon, 16, item);
            glyph->setColor(scheme.onSurfaceVariant);
            row->addWidget(glyph);
            row->addWidget(SharingParts::label(said, scheme.onSurfaceVariant, 12, 500, item));
            limits->addWidget(item);
        };
        if (m_inputs.result.expiresAt)
            limit(Icons::timer,
                SharingParts::text("sharing.expiresFormatted",
                    { { QStringLiteral("time"),
                        i18n::TextArg(
                            linkExpiryLabel(*m_inputs.result.expiresAt, m_inputs.now)) } }));
        if (m_inputs.result.maxViews)
            limit(Icons::visibility,
                SharingParts::text("sharing.viewsMax",
                    { { QStringLiteral("count"), numberArg(*m_inputs.result.maxViews) } }));
        trailing.push_back(box);
    }
    // The column takes over the card and all trailing views. The side padding of 14 equals the
    // card's room for its chip, so the square together with its chip stays within the width.
    m_column = new QrColumn({ .qr = m_card,
                                .sizeQr = [card](int side) { card->setSide(side); },
                                .reservedHeight = 220,
                                .trailing = std::move(trailing),
                                .qrPadding = QMarginsF(14, 0, 14, 14),
                                .textScale = TextScaler::factorFor(this) },
        this);
    column->addWidget(m_column);
}

void LiveLinkCard::copyLink()
{
    AppSnack snack = AppSnack::of(this);
    track(analytics::ShareLinkAction(analytics::ShareLinkAct::copy,
        m_inputs.shownAgain ? analytics::ShareLinkOrigin::again
                            : analytics::ShareLinkOrigin::fresh));
    QApplication::clipboard()->setText(m_inputs.result.shareUrl);
    snack.show(AppSnackKind::success, SharingParts::text("sharing.shareLinkCopied"), {},
        Scheduler::Milliseconds(2000));
}

// Recorded when the button is pressed, before it is known whether the sheet appears or is used.
void LiveLinkCard::shareLink()
{
    track(analytics::ShareLinkAction(analytics::ShareLinkAct::share,
        m_inputs.shownAgain ? analytics::ShareLinkOrigin::again
                            : analytics::ShareLinkOrigin::fresh));
    Task<void> sharing = shareLinkText(this, m_inputs.name, m_inputs.result.shareUrl);
    sharing.then([](const Task<void>& done) { (void)done.error(); });
}

} // namespace velmora

namespace velmora {

// ---- QrLightbox

QrLightbox::QrLightbox(const QString& data, const QString& title,
    std::function<std::optional<QRect>()> cardRect, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_title(title)
    , m_code(QrCode::encode(data))
    , m_cardRect(std::move(cardRect))
    , m_controller(std::chrono::milliseconds(300))
{
    setObjectName(QStringLiteral("qrLightbox"));
    setAccessibleName(SharingParts::text("sharing.qrLightboxHint"));
    setAttribute(Qt::WA_TranslucentBackground);
    QWidget* window = parent ? parent->window() : nullptr;
    setFixedSize(window ? window->size() : QSize(1280, 800));
    if (window)
        move(window->mapToGlobal(QPoint(0, 0)));
    setFocusPolicy(Qt::StrongFocus);
    m_ticks = m_controller.addListener([this] { update(); });
    // The origin is measured as the lightbox opens and again as it starts to close: the card
    // may have moved meanwhile.
    m_statuses = m_controller.addStatusListener([this](AnimationStatus status) {
        // Repeats of the same status are ignored, so the origin is measured once per direction and
        // accept() is not called twice for one ending.
        if (status == m_lastStatus)
            return;
        m_lastStatus = status;
        if (status == AnimationStatus::forward || status == AnimationStatus::reverse)
            measureOrigin();
        // The dismissed status alone is not enough: the dialog closes only after dismiss() asked
        // for it.
        if (status == AnimationStatus::dismissed && m_closing)
            accept();
    });
}

QrLightbox::~QrLightbox() = default;

// The largest square that leaves 32 pixels at the sides and above, and 104 below for the title and
// hint. On a page of 1280 by 800 the side is 664, the centre is (640, 364), and the square runs
// from y = 32 to 696.
QRect QrLightbox::targetRect(QSize size)
{
    const int side = std::max(0, std::min(size.width() - 64, size.height() - 64 - 72));
    const QPoint centre(size.width() / 2, (size.height() - 136) / 2 + 32);
    return { centre.x() - side / 2, centre.y() - side / 2, side, side };
}

// The callback answers in screen coordinates, while painting needs the lightbox's own. Without an
// answer the origin is cleared, and paintFrame then grows the card out of the target's centre.
void QrLightbox::measureOrigin()
{
    const std::optional<QRect> global = m_cardRect ? m_cardRect() : std::nullopt;
    if (global)
        m_origin = QRectF(QRect(mapFromGlobal(global->topLeft()), global->size()));
    else
        m_origin.reset();
}

double QrLightbox::progress() const
{
    return m_controller.value();
}

void QrLightbox::setProgress(double t)
{
    m_controller.setValue(t);
    update();
}

// Plays the animation backwards, and the status listener closes the dialog when it ends. Further
// presses during that time are ignored.
void QrLightbox::dismiss()
{
    if (m_closing)
        return;
    m_closing = true;
    // An animation already at its start has nothing to play back, so the dialog is closed directly
    // instead of waiting for a status change.
    if (m_controller.isDismissed()) {
        accept();
        return;
    }
    m_controller.reverse();
}

// Paints one moment of the animation: the white page fades in while the card moves and grows from
// origin to target. With t = 0.5, an origin at x = 100 and a target at x = 308, the card's left
// edge is at 204. The card itself is drawn opaque; only the page and the texts follow the fade.
void QrLightbox::paintFrame(QPainter& painter, QSize page, double value) const
{
    const double t = Curves::easeInOutCubic.transform(std::clamp(value, 0.0, 1.0));
    const QRectF target = QRectF(targetRect(page));
    const QRectF origin = m_origin.value_or(QRectF(target.center(), QSizeF(0, 0)));
    const QRectF now(origin.left() + (target.left() - origin.left()) * t,
        origin.top() + (target.top() - origin.top()) * t,
        origin.width() + (target.width() - origin.width()) * t,
        origin.height() + (target.height() - origin.height()) * t);
    painter.save();
    painter.setOpacity(t);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(page)), Qt::white);
    painter.restore();
    if (now.width() > 0 && now.height() > 0) {
        // The big card drawn at the target's size, scaled onto the growing rectangle.
        painter.save();
        painter.translate(now.topLeft());
        painter.scale(now.width() / target.width(), now.height() / target.height());
        // Because the card is laid out at its final size, its padding and corners scale along with
        // the code instead of changing proportion during the growth.
        paintQrCard(painter, QRectF(QPointF(0, 0), target.size()), m_code);
        painter.restore();
    }
    // The page is white in every theme: the texts take the light theme's inks, in the shades
    // that read on white.
    const ColorScheme& scheme = inksOnWhite();
    const QColor white(Qt::white);
    painter.save();
    painter.setOpacity(t);
    QFont font = painter.font();
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Tones::readableOn(scheme.onSurface, { white }));
    // On a page 800 high the target ends at 696, so the title takes y 708 to 734 and the hint 738
    // to 756. Both rely on the space targetRect keeps free below the square.
    const QRectF titleRect(32, target.bottom() + 12, page.width() - 64, 26);
    painter.drawText(titleRect, Qt::AlignCenter,
        painter.fontMetrics().elidedText(m_title, Qt::ElideRight, int(titleRect.width())));
    font.setPixelSize(12);
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Tones::readableOn(scheme.onSurfaceVariant, { white }));
    painter.drawText(QRectF(32, titleRect.bottom() + 4, page.width() - 64, 18), Qt::AlignCenter,
        SharingParts::text("sharing.qrLightboxHint"));
    painter.restore();
}

void QrLightbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintFrame(painter, size(), m_controller.value());
}

void QrLightbox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Key presses reach the lightbox only with the focus, and Escape depends on that.
    setFocus();
    // A dialog can be shown again after being hidden, and the opening animation should run just
    // the first time.
    if (!m_opened) {
        m_opened = true;
        m_controller.forward();
    }
}

void QrLightbox::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    dismiss();
}

void QrLightbox::keyPressEvent(QKeyEvent* event)
{
    // Caught before QDialog sees it, whose own Escape handling would close the dialog at once
    // without the way back. Other keys are passed on as unhandled.
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    event->ignore();
}

Task<void> showQrLightbox(
    QWidget* context, QString data, std::function<std::optional<QRect>()> cardRect, QString title)
{
    if (!context)
        co_return;
    auto* lightbox = new QrLightbox(data, title, std::move(cardRect), context->window());
    // The lightbox deletes itself on closing, so nothing may use the pointer after the await
    // below.
    lightbox->setAttribute(Qt::WA_DeleteOnClose);
    Task<int> shown = openDialog(*lightbox);
    co_await shown;
}

// Gives nothing for a card that is gone, hidden or without size, which callers take as "no origin
// to animate from". Widgets other than a QrCard count with their whole area.
std::optional<QRect> qrCardRect(const QWidget* card)
{
    if (!card || !card->isVisible() || card->size().isEmpty())
        return std::nullopt;
    // A QR card's own square, without the room of its chip.
    const auto* qr = dynamic_cast<const QrCard*>(card);
    const QRect local = qr ? qr->cardRect() : card->rect();
    return QRect(card->mapToGlobal(local.topLeft()), local.size());
}

} // namespace velmora
