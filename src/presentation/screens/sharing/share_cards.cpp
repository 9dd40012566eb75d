/*
 * Builds the widgets that present a share: a statistic tile, a tappable summary card, a details
 * dialog and a compact access log. Card and dialog are snapshots: they derive the share's
 * lifecycle once from the `now` in their inputs, and that state picks icon, colours, notices and
 * wording. User actions leave through the callbacks in the inputs, and an empty show-link or
 * revoke callback leaves its button out. The access log inside the dialog instead watches a
 * provider and replaces its own content when rebuilt. Small helpers build the shared rows, bars,
 * chips and buttons, reading the current theme at the moment they are called.
 */
#include "presentation/screens/sharing/share_cards.h"

#include "data/providers/sharing/share_provider.h"
#include "presentation/screens/sharing/share_management.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/elided_label.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"
#include "presentation/widgets/frameless_scroll_area.h"
#include "presentation/widgets/sharing/sharing_parts.h"
#include "presentation/widgets/sync/progress_mark.h"

#include "i18n/date_skeleton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = SharingParts::Icons;

namespace {

// Private-use code points, meaningful only in the icon font that draws them. They mark a share
// without expiry, one that has expired, and the count of hits after expiry.
constexpr char32_t infinity = 0xEB3D;
constexpr char32_t timerOff = 0xE426;
constexpr char32_t door = 0xEFFC;

// A frame that runs an action when released over it; presses on its buttons stay theirs.
class TapFrame : public QFrame {
public:
    // `onTap` may be empty: the release handler tests it before calling. The pointing hand is set
    // either way.
    TapFrame(std::function<void()> onTap, QWidget* parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The base handler is not called, since QWidget's would ignore the press and pass it on to the
    // parent. Accepting it here keeps the frame as the receiver of the matching release.
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press of another button clears the flag, so pressing left and then right before
        // letting go cancels the tap.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release position is in the frame's own coordinates, so dragging off the card before
        // letting go does nothing. A release without an earlier left press on the frame itself
        // does not count either.
        const bool tapped = m_pressed && rect().contains(event->position().toPoint());
        // Cleared before the action runs, so an action that opens a nested event loop finds no
        // press left over.
        m_pressed = false;
        event->accept();
        if (tapped && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

// Joins a date and a time of day with one space, each in the form the locale gives its skeleton.
// The access log leaves the year out to keep its narrow column short; the details rows keep it.
QString dateTimeText(const DateTime& value, bool withYear = true)
{
    // Converted once and used for both halves, so date and time fall on the same side of local
    // midnight.
    const DateTime local = value.toLocal();
    return i18n::formatDateSkeleton(local, withYear ? u"yMMMd" : u"MMMd") + QLatin1Char(' ')
        + i18n::formatDateSkeleton(local, u"jm");
}

QWidget* glyphLabel(char32_t icon, const QColor& color, int size, QWidget* parent)
{
    auto* label = new IconLabel(icon, size, parent);
    label->setColor(color);
    return label;
}

// A name on one line, cut with an ellipsis to the room its row leaves.
QLabel* oneLineName(
    const QString& text, const QColor& color, int pixelSize, int weight, QWidget* parent)
{
    // Made without a parent and never shown: it only lends its font and palette, so the elided
    // name matches an ordinary label of the same size and weight. Both are copied into `name`,
    // which is why it can be deleted at once.
    QLabel* styled = SharingParts::label(text, color, pixelSize, weight);
    auto* name = new ElidedLabel(text, parent);
    name->setFont(styled->font());
    name->setPalette(styled->palette());
    delete styled;
    return name;
}

// The box of one info row: its value, on one line, is cut with an ellipsis so that it never
// takes more than two thirds of the row.
class InfoBox : public QFrame {
public:
    explicit InfoBox(QWidget* parent)
        : QFrame(parent)
    {
    }
    // Keeps the full text apart from the label, whose own text is overwritten with the cut form.
    // Tooltip and accessible name carry the full value, so nothing is lost to a reader when the
    // row is narrow. The label must live as long as this box; `infoRow` makes it a child of the
    // box.
    void setValue(QLabel* value, QString full)
    {
        m_value = value;
        m_full = std::move(full);
        m_value->setToolTip(m_full);
        m_value->setAccessibleName(m_full);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        // A row without a value, such as the permissions row with its chips, never calls
        // `setValue`, so there is nothing to cut.
        if (!m_value)
            return;
        // Two thirds of the whole box, not counting the layout's margins out: a box 300 wide gives
        // the value 200 pixels. Multiplying before dividing keeps the integer division from
        // rounding the fraction down to zero.
        const int room = contentsRect().width() * 2 / 3;
        // Cut from the full text rather than from the label's present text, so a value shortened
        // in a narrow box grows back when the box widens.
        const QString shown = m_value->fontMetrics().elidedText(m_full, Qt::ElideRight, room);
        // Setting a label's text asks for a new layout, which can resize the box again; skipping
        // an unchanged text ends that cycle.
        if (shown != m_value->text())
            m_value->setText(shown);
    }

private:
    QLabel* m_value = nullptr;
    QString m_full;
};

// Takes a ratio and draws it in thousandths, since QProgressBar counts in integers: 0.25 becomes
// 250. Ratios outside 0 to 1 are clamped, so 12 views of 10 (1.2) fill the bar at 1000.
QWidget* progressBar(double progress, const QColor& color, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QStringLiteral("share_progress"));
    bar->setRange(0, 1000);
    bar->setValue(static_cast<int>(std::clamp(progress, 0.0, 1.0) * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar { background: %1; border: none; "
                       "border-radius: 2px; } QProgressBar::chunk { background: "
                       "%2; border-radius: 2px; }")
            .arg(currentTheme().scheme.surfaceContainerHighest.name(), color.name()));
    // The unclamped ratio, readable from outside as a property; for 12 of 10 it holds 1.2 while
    // the bar itself stops at 1000.
    bar->setProperty("progress", progress);
    return bar;
}

// The rule selects by object name so that labels and buttons inside do not inherit the background.
// Tinted frames are nested in one another here; each sets its own sheet, which Qt prefers to an
// inherited one, so an inner tile keeps its own colour and radius. The colour is written with its
// alpha, as many callers pass translucent tints.
QWidget* tintedFrame(const QColor& background, QWidget* parent, int radius = 12)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("tinted"));
    frame->setStyleSheet(QStringLiteral("QFrame#tinted { background: %1; border-radius: %2px; }")
                             .arg(background.name(QColor::HexArgb))
                             .arg(radius));
    return frame;
}

// Icon and value side by side; a bar for a progress, else the label under them.
QWidget* miniStat(char32_t icon, const QString& value, const QString& label,
    std::optional<double> progress, std::optional<QColor> color, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // A given colour applies to icon and value alike. Without one the two differ: the value takes
    // the strong surface ink and the icon the muted one.
    const QColor shown = color.value_or(scheme.onSurface);
    row->addWidget(glyphLabel(icon, color.value_or(scheme.onSurfaceVariant), 14, box));
    row->addWidget(SharingParts::label(value, shown, 13, 600, box), 1);
    column->addLayout(row);
    // The bar turns to the error colour once the limit is reached: 9 of 10 gives 0.9 and stays
    // primary, 10 of 10 gives 1.0 and turns.
    if (progress)
        column->addWidget(
            progressBar(*progress, *progress >= 1.0 ? scheme.error : scheme.primary, box));
    else
        column->addWidget(SharingParts::label(label, scheme.onSurfaceVariant, 11, 400, box));
    return box;
}

// Asks for the look of the paused state itself instead of taking one, so callers only decide
// whether the notice appears. The card and the details dialog share it.
QWidget* pausedNotice(QWidget* parent)
{
    const ShareStatusLook look = shareStatusLook(
        ShareLifecycle::paused, currentTheme().isDark(), currentTheme().scheme.error);
    QWidget* box = tintedFrame(look.tint, parent, 10);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(glyphLabel(look.icon, look.foreground, 18, box), 0, Qt::AlignTop);
    row->addWidget(SharingParts::label(
                       SharingParts::text("sharing.pausedNotice"), look.foreground, 12, 400, box),
        1);
    return box;
}

// `parent` is also the context of the connection, so the action is disconnected when the card or
// footer holding the button is destroyed. Callers test the action for being empty before they come
// here.
QPushButton* showLinkButton(const std::function<void()>& action, QWidget* parent)
{
    QPushButton* button = SharingParts::outlinedButton(
        SharingParts::text("sharing.showLink"), Icons::qrCode, parent);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(button, &QPushButton::clicked, parent, action);
    return button;
}

// Appends its colour rule to the sheet the text button already has, keeping the rest of that
// style. The icon is made anew because a style sheet's text colour does not recolour an icon.
QPushButton* errorTextButton(const QString& label, char32_t icon, QWidget* parent)
{
    const QColor error = currentTheme().scheme.error;
    QPushButton* button = SharingParts::textButton(label, icon, parent);
    button->setIcon(SharingParts::glyphIcon(icon, error));
    button->setStyleSheet(
        button->styleSheet() + QStringLiteral("QPushButton { color: %1; }").arg(error.name()));
    return button;
}

// Unlike `errorTextButton`, this replaces the whole style sheet, so corners, padding and weight
// have to be spelled out here along with the two colours. A change to the ordinary filled button's
// sheet does not reach this one.
QPushButton* errorFilledButton(const QString& label, char32_t icon, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QPushButton* button = SharingParts::filledButton(label, icon, parent);
    button->setProperty("buttonKind", QStringLiteral("destructive"));
    button->setIcon(SharingParts::glyphIcon(icon, scheme.onError));
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                       "border-radius: 18px; padding: 8px 16px; font-weight: 600; }")
            .arg(scheme.error.name(), scheme.onError.name()));
    return button;
}

// A permission chip in the boxed row of the details, on that box's ground.
QWidget* miniChip(const QString& label, QWidget* parent)
{
    // Colours are worked out against `surfaceContainer` because that is what `infoRow` paints
    // behind the chips. If that ground changes, change it here too, or the chip's contrast is
    // computed for the wrong background.
    const ColorScheme& scheme = currentTheme().scheme;
    const ContainerColours colours = Tones::containerOn(scheme.primary, scheme.surfaceContainer);
    QLabel* chip = SharingParts::label(label, colours.ink, 12, 600, parent);
    chip->setObjectName(QStringLiteral("permissionChip"));
    // A pill: 18 high with corners of half that (a style sheet draws corners larger than half
    // the height square).
    chip->setFixedHeight(18);
    chip->setStyleSheet(
        QStringLiteral("QLabel#permissionChip { %1 border-radius: 9px; padding: 0px 10px; }")
            .arg(Tones::containerRules(colours)));
    return chip;
}

// One boxed row of the details: icon, label, value at most two thirds wide, then `child` and a
// bar for a progress.
QWidget* infoRow(char32_t icon, const QString& label, std::optional<QString> value,
    std::optional<QColor> valueColor, std::optional<double> progress,
    std::optional<QColor> progressColor, QWidget* child, QWidget* parent)
{
    // The optional arguments choose what appears: no `value` leaves the right side empty, no
    // `progress` leaves out the bar, and a null `child` adds nothing. Missing colours fall back to
    // the surface ink for the value and to primary for the bar.
    const AppTheme& theme = currentTheme();
    auto* box = new InfoBox(parent);
    box->setObjectName(QStringLiteral("tinted"));
    box->setStyleSheet(QStringLiteral("QFrame#tinted { background: %1; border-radius: 12px; }")
                           .arg(theme.scheme.surfaceContainer.name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(glyphLabel(icon, theme.scheme.onSurfaceVariant, 18, box));
    row->addWidget(SharingParts::label(label, theme.scheme.onSurfaceVariant, 13, 500, box), 1);
    if (value) {
        QLabel* shown = SharingParts::label(
            *value, valueColor.value_or(theme.scheme.onSurface), 13, 600, box);
        // Wrapping is off because `InfoBox` fits the value by cutting it to one line; a wrapping
        // label would break into further lines instead.
        shown->setWordWrap(false);
        shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        box->setValue(shown, *value);
        row->addWidget(shown);
    }
    column->addLayout(row);
    if (child) {
        // The box takes ownership here, so a caller may build the child without a parent, as the
        // details dialog does with its chips.
        child->setParent(box);
        column->addWidget(child);
    }
    if (progress)
        column->addWidget(
            progressBar(*progress, progressColor.value_or(theme.scheme.primary), box));
    return box;
}

// With 3 views and a limit of 10 the card shows "3/10" and the details "3 / 10"; without a limit
// both show "3". A limit of zero is still printed, although the callers draw no bar for it.
QString viewsValue(const ShareInfo& share, const QString& separator)
{
    QString value = QString::number(share.currentViews);
    if (share.maxViews)
        value += separator + QString::number(*share.maxViews);
    return value;
}

} // namespace

// Uses `color` at full strength for the glyph and at 14 percent for the tile behind it, so one
// colour argument sets both. The value is passed as ready text; nothing is counted or formatted
// here.
QWidget* makeStatCard(
    char32_t icon, const QColor& color, const QString& value, const QString& label, QWidget* parent)
{
    const ColorScheme& scheme = currentTheme().scheme;
    QWidget* card = tintedFrame(scheme.surfaceContainer, parent, 14);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    QColor tint = color;
    tint.setAlphaF(0.14);
    QWidget* tile = tintedFrame(tint, card, 8);
    tile->setFixedSize(32, 32);
    auto* inTile = new QHBoxLayout(tile);
    inTile->setContentsMargins(0, 0, 0, 0);
    inTile->addWidget(glyphLabel(icon, color, 18, tile), 0, Qt::AlignCenter);
    column->addWidget(tile);
    column->addWidget(SharingParts::label(value, scheme.onSurface, 22, 700, card));
    column->addWidget(SharingParts::label(label, scheme.onSurfaceVariant, 12, 400, card));
    return card;
}

// Builds the card for one share as it stands at `in.now`. Lifecycle and relative dates are taken
// from that same instant, so the status line and the expiry text cannot disagree because time
// passed between them. The card does not update itself: a changed share or a later time needs a
// new card.
QWidget* makeShareCard(const ShareCardInputs& in, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    const ShareInfo& share = in.share;
    const ShareLifecycle lifecycle = share.lifecycleAt(in.now);
    const ShareStatusLook look = shareStatusLook(lifecycle, theme.isDark(), scheme.error);
    const bool active = lifecycle == ShareLifecycle::active;
    const bool expired = lifecycle == ShareLifecycle::expired;

    auto* card = new TapFrame(in.onTap, parent);
    card->setObjectName(QStringLiteral("share_card"));
    card->setAccessibleName(in.playName);
    // Only an active share gets the primary border. The others use the theme's card border, or the
    // outline colour where the theme sets none.
    card->setStyleSheet(
        QStringLiteral("QFrame#share_card { background: %1; border-radius: 14px; "
                       "border: 1px solid %2; }")
            .arg(scheme.surfaceContainerHigh.name(),
                (active ? scheme.primary
                        : currentTheme().controls.cardBorder.value_or(scheme.outlineVariant))
                    .name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 8);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    QColor tileTint = active ? scheme.primary : scheme.onSurfaceVariant;
    tileTint.setAlphaF(0.14);
    QWidget* tile = tintedFrame(tileTint, card, 10);
    tile->setFixedSize(40, 40);
    auto* inTile = new QHBoxLayout(tile);
    inTile->setContentsMargins(0, 0, 0, 0);
    // Contrast needs an opaque ground, so the 14 percent tint is blended over the card's surface
    // first. That figure and surface must stay in step with `tileTint` and the card's background,
    // or the glyph is matched to a colour that is not there.
    inTile->addWidget(glyphLabel(look.icon,
                          active ? Tones::readableOn(scheme.primary,
                              { Tones::blend(scheme.primary, 0.14, scheme.surfaceContainerHigh) })
                                 : scheme.onSurfaceVariant,
                          22, tile),
        0, Qt::AlignCenter);
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(oneLineName(in.playName, scheme.onSurface, 15, 700, card));
    if (in.shareName)
        names->addWidget(oneLineName(*in.shareName, scheme.onSurfaceVariant, 13, 400, card));
    names->addWidget(SharingParts::label(look.label, look.foreground, 12, 600, card));
    header->addLayout(names, 1);
    header->addWidget(glyphLabel(ShellIcons::chevronRight, scheme.onSurfaceVariant, 20, card), 0,
        Qt::AlignVCenter);
    column->addLayout(header);

    auto* stats = new QHBoxLayout;
    stats->setSpacing(8);
    // Left empty for a missing or zero limit, which avoids dividing by zero and makes `miniStat`
    // show its label in place of a bar. 5 views of 20 give 0.25.
    std::optional<double> viewProgress;
    if (share.maxViews && *share.maxViews > 0)
        viewProgress
            = static_cast<double>(share.currentViews) / static_cast<double>(*share.maxViews);
    stats->addWidget(miniStat(Icons::visibility, viewsValue(share, QStringLiteral("/")),
                         SharingParts::text("sharing.views"), viewProgress, std::nullopt, card),
        1);
    stats->addWidget(miniStat(Icons::schedule, formatRelativeShareDate(share.createdAt, in.now),
                         SharingParts::text("sharing.created"), std::nullopt, std::nullopt, card),
        1);
    // Exactly one of four forms is chosen, starting from `isActive` rather than the lifecycle. The
    // missing expiry is tested first, so the two branches after it can dereference `expiresAt`.
    QWidget* third = nullptr;
    if (share.isActive) {
        if (!share.expiresAt)
            third = miniStat(infinity, SharingParts::text("sharing.never"),
                SharingParts::text("sharing.expires"), std::nullopt, std::nullopt, card);
        else if (expired)
            third = miniStat(timerOff, formatRelativeShareDate(*share.expiresAt, in.now),
                SharingParts::text("sharing.expired"), std::nullopt, scheme.error, card);
        else
            third = miniStat(Icons::timer, formatRelativeShareDate(*share.expiresAt, in.now),
                SharingParts::text("sharing.expires"), std::nullopt, std::nullopt, card);
    } else {
        // A share switched off without a recorded revocation time falls back to its creation time,
        // so the stat still has a date to show.
        third = miniStat(Icons::block,
            formatRelativeShareDate(share.revokedAt.value_or(share.createdAt), in.now),
            SharingParts::text("sharing.revokedLabel"), std::nullopt, scheme.error, card);
    }
    stats->addWidget(third, 1);
    column->addLayout(stats);

    auto* divider = new QFrame(card);
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
    column->addWidget(divider);
    // A paused share shows the notice in place of the link button, even when a show-link action
    // was given. In the details dialog the two are independent and can appear together.
    if (lifecycle == ShareLifecycle::paused)
        column->addWidget(pausedNotice(card));
    else if (in.onShowLink)
        column->addWidget(showLinkButton(in.onShowLink, card));

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // Revoking is offered only when the caller passes an action for it. Delete is connected
    // without such a test, so `onDelete` must be set: calling an empty std::function throws.
    if (in.onRevoke) {
        QPushButton* revoke
            = SharingParts::textButton(SharingParts::text("sharing.revoke"), Icons::block, card);
        QObject::connect(revoke, &QPushButton::clicked, card, in.onRevoke);
        actions->addWidget(revoke);
    }
    QPushButton* remove
        = errorTextButton(SharingParts::text("general.delete"), ShellIcons::deleteIcon, card);
    QObject::connect(remove, &QPushButton::clicked, card, in.onDelete);
    actions->addWidget(remove);
    column->addLayout(actions);
    return card;
}

// Builds header, scrolling body and footer, then measures them to fix the dialog's height.
// Anything added must go in before that measuring at the end, or the height will not account for
// it. `maxSize` is the room available and lowers the 500 by 700 limits when smaller. `container`
// is needed only by the access log; `onClose` and `onDelete` must be set, as they are connected
// untested.
QWidget* makeShareDetails(
    state::ProviderContainer& container, const ShareCardInputs& in, QSize maxSize, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    const ColorScheme& scheme = theme.scheme;
    const ShareInfo& share = in.share;
    const ShareLifecycle lifecycle = share.lifecycleAt(in.now);
    const ShareStatusLook look = shareStatusLook(lifecycle, theme.isDark(), scheme.error);
    const bool active = lifecycle == ShareLifecycle::active;

    auto* dialog = new QFrame(parent);
    dialog->setObjectName(QStringLiteral("share_details"));
    dialog->setStyleSheet(
        QStringLiteral("QFrame#share_details { background: %1; border-radius: 20px; }")
            .arg(theme.baseSurface.name()));
    // Fixed before any measuring, because the heights at the end are computed for
    // `dialog->width()`. Room for 360 gives a dialog 360 wide, room for 900 gives 500.
    dialog->setFixedWidth(std::min(500, maxSize.width()));
    dialog->setMaximumHeight(std::min(700, maxSize.height()));
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    QColor headerTint = active ? scheme.primary : scheme.surfaceContainerHighest;
    // Only the primary colour is thinned to a tint; the neutral ground of the other states stays
    // opaque.
    if (active)
        headerTint.setAlphaF(0.12);
    QWidget* header = tintedFrame(headerTint, dialog, 20);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 8, 8, 16);
    headerColumn->setSpacing(6);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch(1);
    auto* close = new QToolButton(header);
    close->setIcon(SharingParts::glyphIcon(Icons::close, scheme.onSurface, 22));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setToolTip(SharingParts::text("sharing.close"));
    close->setAccessibleName(SharingParts::text("sharing.close"));
    QObject::connect(close, &QToolButton::clicked, header, in.onClose);
    closeRow->addWidget(close);
    headerColumn->addLayout(closeRow);
    QWidget* tile = tintedFrame(look.tint, header, 14);
    tile->setFixedSize(52, 52);
    auto* inTile = new QHBoxLayout(tile);
    inTile->setContentsMargins(0, 0, 0, 0);
    inTile->addWidget(glyphLabel(look.icon, look.foreground, 28, tile), 0, Qt::AlignCenter);
    headerColumn->addWidget(tile, 0, Qt::AlignHCenter);
    QLabel* styledTitle = SharingParts::label(in.playName, scheme.onSurface, 18, 700);
    styledTitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LinesLabel* title = linesLabelLike(styledTitle, 2);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    title->setObjectName(QStringLiteral("details_title"));
    headerColumn->addWidget(title);
    if (in.shareName) {
        QLabel* name = SharingParts::label(*in.shareName, scheme.onSurfaceVariant, 13, 400, header);
        name->setAlignment(Qt::AlignCenter);
        headerColumn->addWidget(name);
    }
    QLabel* pill = SharingParts::label(look.label, look.foreground, 12, 600, header);
    pill->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 3px 12px;")
                            .arg(look.tint.name(QColor::HexArgb)));
    // On one line the centred pill is as wide as its text plus padding.
    pill->setWordWrap(false);
    headerColumn->addWidget(pill, 0, Qt::AlignHCenter);
    column->addWidget(header);

    // Body.
    auto* scroll = new FramelessScrollArea(dialog);
    // The body follows the width of the viewport, which is what lets the info rows cut their
    // values and the chips wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(20, 16, 20, 16);
    rows->setSpacing(10);
    // Same rule as on the card: no ratio without a positive limit. The bar's colour here follows
    // the lifecycle, whereas the card's bar goes by the ratio.
    std::optional<double> progress;
    if (share.maxViews && *share.maxViews > 0)
        progress = static_cast<double>(share.currentViews) / static_cast<double>(*share.maxViews);
    rows->addWidget(infoRow(Icons::visibility, SharingParts::text("sharing.views"),
        viewsValue(share, QStringLiteral(" / ")), std::nullopt, progress,
        lifecycle == ShareLifecycle::viewLimit ? scheme.error : scheme.onSurface, nullptr, body));
    // Imports and hits after expiry get a row only once there is something to count, so a fresh
    // share shows neither.
    if (share.importCount > 0)
        rows->addWidget(infoRow(Icons::download, SharingParts::text("sharing.imports"),
            QString::number(share.importCount), std::nullopt, std::nullopt, std::nullopt, nullptr,
            body));
    if (share.expiredHits > 0)
        rows->addWidget(infoRow(door, SharingParts::text("sharing.expiredHitsShort"),
            QString::number(share.expiredHits), std::nullopt, std::nullopt, std::nullopt, nullptr,
            body));
    if (lifecycle == ShareLifecycle::viewLimit) {
        const QColor orange
            = shareStatusLook(ShareLifecycle::viewLimit, theme.isDark(), scheme.error).foreground;
        QWidget* notice = tintedFrame(
            shareStatusLook(ShareLifecycle::viewLimit, theme.isDark(), scheme.error).tint, body,
            10);
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(glyphLabel(Icons::infoOutline, orange, 18, notice), 0, Qt::AlignTop);
        row->addWidget(SharingParts::label(SharingParts::text("sharing.viewLimitReachedNotice"),
                           orange, 12, 400, notice),
            1);
        rows->addWidget(notice);
    }
    if (lifecycle == ShareLifecycle::paused)
        rows->addWidget(pausedNotice(body));
    // Created without a parent because the row that will hold it does not exist yet; `infoRow`
    // adopts it below.
    auto* chips = new QWidget;
    // The chips wrap onto further lines where a narrow dialog or a long text needs it.
    auto* chipRow = new WrapLayout(chips, 6, 6);
    // Viewing has no flag to test, so its chip is present for every share and the row is never
    // empty.
    chipRow->addWidget(miniChip(SharingParts::text("sharing.permissionView"), chips));
    if (share.permissions.allowCopying)
        chipRow->addWidget(miniChip(SharingParts::text("sharing.permissionCopying"), chips));
    if (share.permissions.allowEditing)
        chipRow->addWidget(miniChip(SharingParts::text("sharing.permissionEditing"), chips));
    rows->addWidget(infoRow(Icons::security, SharingParts::text("sharing.permissions"),
        std::nullopt, std::nullopt, std::nullopt, std::nullopt, chips, body));
    rows->addWidget(infoRow(Icons::schedule, SharingParts::text("sharing.created"),
        dateTimeText(share.createdAt), std::nullopt, std::nullopt, std::nullopt, nullptr, body));
    if (share.lastAccessedAt)
        rows->addWidget(infoRow(ShellIcons::touchApp, SharingParts::text("sharing.lastAccessed"),
            dateTimeText(*share.lastAccessedAt), std::nullopt, std::nullopt, std::nullopt, nullptr,
            body));
    if (share.expiresAt) {
        // The lifecycle decides the wording, not a comparison of dates made here. In any state
        // other than expired the row keeps the "sharing.expires" label and the ordinary colour.
        const bool ended = lifecycle == ShareLifecycle::expired;
        rows->addWidget(infoRow(ended ? timerOff : Icons::timer,
            SharingParts::text(ended ? "sharing.expired" : "sharing.expires"),
            dateTimeText(*share.expiresAt), ended ? std::optional(scheme.error) : std::nullopt,
            std::nullopt, std::nullopt, nullptr, body));
    }
    if (share.revokedAt)
        rows->addWidget(infoRow(Icons::block, SharingParts::text("sharing.revokedLabel"),
            dateTimeText(*share.revokedAt), scheme.error, std::nullopt, std::nullopt, nullptr,
            body));
    // Loads its entries for itself through the container. The dialog's height is fixed from what
    // the log shows at build time, perhaps just its spinner; entries that arrive later make the
    // body taller and are reached by scrolling.
    rows->addWidget(new AccessLogCompact(container, share.shareId, body));
    rows->addStretch(1);
    // Called after the body has its layout and rows, as QScrollArea asks: a layout added later
    // would leave the body invisible. The scroll area owns the body from here on.
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    // Footer.
    auto* footer = new QWidget(dialog);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(20, 8, 20, 16);
    footerColumn->setSpacing(8);
    if (in.onShowLink)
        footerColumn->addWidget(showLinkButton(in.onShowLink, footer));
    auto* buttons = new QHBoxLayout;
    QPushButton* remove
        = errorTextButton(SharingParts::text("general.delete"), ShellIcons::deleteIcon, footer);
    QObject::connect(remove, &QPushButton::clicked, footer, in.onDelete);
    buttons->addWidget(remove, 1);
    // Stretch factors of 2 and 1 give revoking about twice the width of deleting; without a revoke
    // action, Delete fills the whole row.
    if (in.onRevoke) {
        QPushButton* revoke
            = errorFilledButton(SharingParts::text("sharing.revokeShare"), Icons::block, footer);
        QObject::connect(revoke, &QPushButton::clicked, footer, in.onRevoke);
        buttons->addWidget(revoke, 2);
    }
    footerColumn->addLayout(buttons);
    column->addWidget(footer);
    // The body scrolls in what the header and footer leave: the dialog is as tall as its parts
    // up to its cap, never taller, so the footer always sits below the body.
    const int width = dialog->width();
    // Wrapped text gets taller as it gets narrower, so a part whose layout depends on width is
    // measured at the dialog's width. A plain size hint could assume a different width and cut off
    // the last lines.
    const auto heightOf = [width](QWidget* part) {
        QLayout* layout = part->layout();
        return layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                     : part->sizeHint().height();
    };
    const int cap = std::min(700, maxSize.height());
    const int fixedParts = heightOf(header) + heightOf(footer);
    // With a cap of 700, header and footer of 300 together and a body of 900, the scroll area asks
    // for at least 400 and the dialog becomes 700 high. A body of 250 gives a minimum of 250 and a
    // dialog of 550, with nothing to scroll.
    scroll->setMinimumHeight(std::min(heightOf(body), std::max(80, cap - fixedParts)));
    dialog->setFixedHeight(std::min(cap, fixedParts + heightOf(body)));
    return dialog;
}

// The title row is built once and stays; only the content under it is exchanged by `rebuild`. The
// first build comes last because it adds to `m_column` and looks the log up by `m_shareId`.
AccessLogCompact::AccessLogCompact(
    state::ProviderContainer& container, QString shareId, QWidget* parent)
    : HolderWidget(container, parent)
    , m_shareId(std::move(shareId))
{
    setObjectName(QStringLiteral("access_log"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 6, 0, 0);
    m_column->setSpacing(8);
    const ColorScheme& scheme = currentTheme().scheme;
    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(glyphLabel(Icons::history, scheme.onSurfaceVariant, 18, this));
    title->addWidget(SharingParts::label(SharingParts::text("sharing.recentAccess"),
                         scheme.onSurface, 14, 600, this),
        1);
    m_column->addLayout(title);
    rebuildNow();
}

// Matches the stored type exactly, including case. A type not listed here falls through to the
// clock icon, so an unfamiliar entry still gets a row with a glyph.
char32_t AccessLogCompact::iconOf(const QString& accessType)
{
    if (accessType == QLatin1String("view"))
        return outlined(Icons::visibility);
    if (accessType == QLatin1String("download"))
        return outlined(Icons::download);
    if (accessType == QLatin1String("import"))
        return ShellIcons::save;
    return Icons::schedule;
}

// Shows one of three contents for the log's present state: a spinner, a failure box or the
// entries. Each branch has to leave its widget in `m_content`, because the next run finds what to
// remove through that field.
void AccessLogCompact::rebuild()
{
    // Drops the watches of the previous run before watching again, so repeated rebuilds do not
    // pile them up.
    clearWatches();
    const state::AsyncValue<std::vector<ShareAccessEntry>> log
        = watch(shareAccessLogProvider(m_shareId));
    if (m_content) {
        m_column->removeWidget(m_content);
        // Deletion waits for the event loop, so the old content is hidden at once; otherwise it
        // would stay visible beside its replacement until then.
        m_content->hide();
        m_content->deleteLater();
    }
    const ColorScheme& scheme = currentTheme().scheme;
    // The spinner is for a first load only. While a refresh runs with earlier entries at hand,
    // those stay on show.
    if (log.isLoading() && !log.hasValue()) {
        auto* spinner = new ProgressMark(20);
        spinner->setRunning(true);
        m_content = spinner;
        m_column->addWidget(m_content, 0, Qt::AlignHCenter);
        return;
    }
    // An error wins over a value still held, so a failed refresh replaces the earlier entries with
    // this box. A log that is neither loading nor holding a value ends here too, which guarantees
    // a value below.
    if (log.hasError() || !log.hasValue()) {
        QColor tint = scheme.error;
        tint.setAlphaF(0.12);
        QWidget* box = tintedFrame(tint, this, 10);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->addWidget(SharingParts::label(SharingParts::text("sharing.failedToLoadAccessLog"),
                           scheme.error, 13, 500, box),
            1);
        m_content = box;
        m_column->addWidget(m_content);
        return;
    }
    const std::vector<ShareAccessEntry>& entries = *log.value();
    QWidget* box = tintedFrame(scheme.surfaceContainer, this);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(6);
    // The box then holds just this centred line, as `shown` is zero and the loop below does not
    // run.
    if (entries.empty()) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(glyphLabel(Icons::visibilityOff, scheme.onSurfaceVariant, 18, box));
        row->addWidget(SharingParts::label(
            SharingParts::text("sharing.noAccessRecorded"), scheme.onSurfaceVariant, 13, 400, box));
        row->addStretch(1);
        rows->addLayout(row);
    }
    // Takes up to three entries from the front, in the order the provider delivers them: five
    // entries show indexes 0 to 2, two show both. Nothing is sorted here.
    const size_t shown = std::min<size_t>(entries.size(), 3);
    for (size_t i = 0; i < shown; ++i) {
        const ShareAccessEntry& entry = entries[i];
        // Dividers go before every row but the first, so three rows have two lines and none hangs
        // at the top or bottom.
        if (i > 0) {
            auto* divider = new QFrame(box);
            divider->setFixedHeight(dividerThickness());
            divider->setStyleSheet(
                QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()));
            rows->addWidget(divider);
        }
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        QColor tileTint = scheme.primary;
        tileTint.setAlphaF(0.12);
        QWidget* tile = tintedFrame(tileTint, box, 8);
        tile->setFixedSize(32, 32);
        auto* inTile = new QHBoxLayout(tile);
        inTile->setContentsMargins(0, 0, 0, 0);
        auto* icon = new IconLabel(iconOf(entry.accessType), 18, tile);
        // The 0.12 repeats the tile's alpha, so the ink is chosen for the ground it is really
        // drawn on; change both together.
        icon->setColor(currentTheme().readableInkOnTint(scheme.primary, 0.12));
        icon->setObjectName(QStringLiteral("access_icon"));
        // Exposes the chosen glyph as a number, so it can be read back from the widget found by
        // its object name.
        icon->setProperty("glyph", static_cast<uint>(iconOf(entry.accessType)));
        inTile->addWidget(icon, 0, Qt::AlignCenter);
        row->addWidget(tile);
        auto* who = new QVBoxLayout;
        who->setSpacing(0);
        // Only the presence of an accessor id matters: it picks the general user label over the
        // anonymous one, and the id itself is not displayed.
        who->addWidget(SharingParts::label(
            SharingParts::text(entry.accessorId ? "sharing.userLabel" : "sharing.anonymousLabel"),
            scheme.onSurface, 13, 600, box));
        who->addWidget(SharingParts::label(
            entry.deviceType.value_or(SharingParts::text("sharing.unknownDevice")),
            scheme.onSurfaceVariant, 11, 400, box));
        row->addLayout(who, 1);
        QLabel* when = SharingParts::label(
            dateTimeText(entry.accessedAt, false), scheme.onSurfaceVariant, 11, 400, box);
        // Kept on one line, so the user and device column, which has the stretch, gives way first
        // when the row is narrow.
        when->setWordWrap(false);
        row->addWidget(when);
        rows->addLayout(row);
    }
    m_content = box;
    m_column->addWidget(m_content);
}

} // namespace velmora
