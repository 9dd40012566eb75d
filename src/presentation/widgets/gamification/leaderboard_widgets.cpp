/*
 * Presents a team's weekly standings in two forms: a tile for a single entry and a compact card
 * with the leading rows. Both build plain child labels once in their constructors from the data
 * passed in, so new standings need a new widget. Names, points and rank colours come from the
 * shared helpers, which keeps the two forms alike. The labels take their colours from the theme at
 * construction, while the painted grounds read the theme on each paint.
 */
#include "presentation/widgets/gamification/leaderboard_widgets.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora::gamification {

namespace {

constexpr char32_t trophyIcon = 0xEA23; // emoji_events

// Plain text matters here because display names pass through: markup in a name is shown as typed.
// The font is a copy, so making it bold leaves the theme's font alone, and name() without a format
// drops the colour's alpha.
QLabel* plainLabel(const QString& text, QFont font, const QColor& colour, bool bold)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (bold)
        font.setWeight(QFont::Bold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

QString pointsText(const LeaderboardEntry& entry)
{
    return browserText("gamification.nPts", { { "n", QString::number(entry.points()) } });
}

QString rankText(const LeaderboardEntry& entry)
{
    return u'#' + QString::number(entry.rank());
}

} // namespace

// The colours of ranks 1 to 3 are fixed and do not follow the theme, so callers that use them for
// text pass them through readableInk first. Any other rank, 0 and negative ones included, gets the
// outline colour.
QColor rankColour(int64_t rank, const AppTheme& theme)
{
    switch (rank) {
    case 1:
        return QColor::fromRgba(0xFFFFC107);
    case 2:
        return QColor::fromRgba(0xFFBDBDBD);
    case 3:
        return QColor::fromRgba(0xFFA1887F);
    default:
        return theme.scheme.outline;
    }
}

// An entry without a display name is told by the start of its user id: with idChars 8,
// "a1b2c3d4e5" becomes "a1b2c3d4", and a shorter id is used whole.
QString leaderboardName(const LeaderboardEntry& entry, int idChars)
{
    if (entry.displayName())
        return *entry.displayName();
    return browserText("team.playerDisplayName", { { "id", entry.userId().left(idChars) } });
}

QString weekLine(const LeaderboardData& board)
{
    const DateTime& start = board.weekStart();
    const int64_t ms = start.millisecondsSinceEpoch();
    // A UTC start is read in UTC so that the day does not shift with the user's zone: Monday 00:00
    // UTC would be Sunday 21:00 at UTC-3, and the line would name the wrong day.
    const QDate day = start.isUtc ? QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).date()
                                  : QDateTime::fromMSecsSinceEpoch(ms).date();
    return browserText("gamification.weekOf",
        { { "date", QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year()) } });
}

LeaderboardTile::LeaderboardTile(const LeaderboardEntry& entry, bool isCurrentUser, QWidget* parent)
    : QWidget(parent)
    , m_current(isCurrentUser)
{
    const AppTheme& theme = currentTheme();
    setObjectName(
        isCurrentUser ? QStringLiteral("ownLeaderboardTile") : QStringLiteral("leaderboardTile"));
    auto* line = new QHBoxLayout(this);
    // The painted box is inset by 8 and 3 pixels, so these margins leave 16 at the sides and 7
    // above and below between its border and the text.
    line->setContentsMargins(24, 10, 24, 10);
    line->setSpacing(16);
    const QColor colour = rankColour(entry.rank(), theme);
    // The trophy replaces the number for the first three ranks, so the number moves to its
    // tooltip.
    if (entry.rank() >= 1 && entry.rank() <= 3) {
        auto* trophy = new IconLabel(trophyIcon, 28);
        trophy->setColor(colour);
        trophy->setToolTip(rankText(entry));
        line->addWidget(trophy);
    } else {
        auto* rank = plainLabel(
            rankText(entry), theme.texts.titleMedium.font(), theme.readableInk(colour), true);
        // As wide as the 28 px trophy, so that names line up between both kinds of tile; a wider
        // number can still grow.
        rank->setMinimumWidth(28);
        rank->setAlignment(Qt::AlignCenter);
        line->addWidget(rank);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(leaderboardName(entry, 8), theme.texts.bodyLarge.font(),
        theme.scheme.onSurface, isCurrentUser));
    texts->addWidget(plainLabel(browserText("gamification.nStrategiesViewed",
                                    { { "n", QString::number(entry.strategiesViewed()) } })
            + u' '
            + browserText(
                "gamification.nCompleted", { { "n", QString::number(entry.completedCount()) } }),
        theme.texts.bodySmall.font(), theme.scheme.onSurfaceVariant, false));
    // The stretch gives the texts all spare width and pushes the points to the right edge.
    line->addLayout(texts, 1);
    line->addWidget(
        plainLabel(pointsText(entry), theme.texts.titleSmall.font(), theme.scheme.onSurface, true));
}

namespace {
QColor ownLeaderboardTileGround(const AppTheme& theme)
{
    // The primary-container colour at 30 % over the surface.
    return Tones::blend(
        Tones::container(theme.scheme.primary, theme.baseSurface), 0.3, theme.baseSurface);
}
} // namespace

void LeaderboardTile::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset keeps 6 px between the boxes of tiles stacked without spacing and leaves room for
    // the shadow, which reaches 2 of the 3 px below the box.
    const QRectF box = QRectF(rect()).adjusted(8, 3, -8, -3);
    if (m_current) {
        // Raised: a soft shadow under the tinted tile.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 40));
        // Drawn before the tile, which then covers it except for the strip that the shift of 2 px
        // leaves below.
        painter.drawRoundedRect(box.translated(0, 2), 12, 12);
        painter.setBrush(ownLeaderboardTileGround(theme));
        painter.drawRoundedRect(box, 12, 12);
    } else {
        painter.setPen(QPen(theme.scheme.outlineVariant, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 12, 12);
    }
}

// Shows the first three entries in the order the board gives them, and the current user's own row
// below a divider if their rank is beyond 3. With rank 7 in a longer board that makes four rows,
// the last one "#7".
LeaderboardCompact::LeaderboardCompact(const LeaderboardData& board,
    std::optional<QString> currentUserId, std::function<void()> onViewAll, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    setObjectName(QStringLiteral("leaderboardCompact"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    // An empty board gets just this one line: no header, no "View All" button, and m_rows stays
    // empty.
    if (board.rankings().empty()) {
        auto* line = new QHBoxLayout;
        auto* icon = new IconLabel(ShellIcons::leaderboard, 20);
        icon->setColor(theme.scheme.onSurfaceVariant);
        line->addWidget(icon);
        line->addWidget(plainLabel(browserText("gamification.noActivityThisWeek"),
                            theme.texts.bodyMedium.font(), theme.scheme.onSurfaceVariant, false),
            1);
        column->addLayout(line);
        return;
    }
    auto* header = new QHBoxLayout;
    header->addWidget(plainLabel(browserText("gamification.leaderboard"),
                          theme.texts.titleMedium.font(), theme.scheme.onSurface, true),
        1);
    auto* viewAll = new QPushButton(browserText("gamification.viewAll"));
    viewAll->setProperty("buttonKind", QStringLiteral("text"));
    // Named with its section: the team's board holds the schedule's "View All" beside it.
    viewAll->setAccessibleName(browserText("gamification.leaderboard") + QStringLiteral(": ")
        + browserText("gamification.viewAll"));
    viewAll->setCursor(Qt::PointingHandCursor);
    QObject::connect(viewAll, &QPushButton::clicked, this, [onViewAll] {
        // The callback may be empty; a click then does nothing.
        if (onViewAll)
            onViewAll();
    });
    header->addWidget(viewAll);
    column->addLayout(header);

    // Adds one row and records its entry in m_rows, so m_rows follows the order on the card, the
    // own row below the divider included.
    const auto addRow = [&](const LeaderboardEntry& entry, bool own) {
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        // The medal's colour in its shade that reads on the card.
        auto* rank = plainLabel(rankText(entry), theme.texts.bodyMedium.font(),
            theme.readableInk(rankColour(entry.rank(), theme)), true);
        rank->setMinimumWidth(32);
        line->addWidget(rank);
        // The user's own row still prefers the display name; "You" stands in only when there is
        // none. Others without a name get the first 6 characters of their id, fewer than on the
        // tile.
        QString name = entry.displayName() ? *entry.displayName()
            : own                          ? browserText("gamification.you")
                                           : leaderboardName(entry, 6);
        auto* label = plainLabel(name, theme.texts.bodyMedium.font(), theme.scheme.onSurface, own);
        // Elided after the label has its font, since the label's own metrics, bold for the own
        // row, decide what fits into 220 px.
        label->setText(label->fontMetrics().elidedText(name, Qt::ElideRight, 220));
        line->addWidget(label, 1);
        line->addWidget(plainLabel(
            pointsText(entry), theme.texts.bodyMedium.font(), theme.scheme.onSurface, true));
        column->addLayout(line);
        m_rows.push_back(entry);
    };
    const std::vector<LeaderboardEntry>& rankings = board.rankings();
    // Without a current user no row counts as own, so the optional is tested before it is read.
    for (std::size_t i = 0; i < rankings.size() && i < 3; ++i)
        addRow(rankings[i], currentUserId && rankings[i].userId() == *currentUserId);
    if (currentUserId) {
        const auto own = std::find_if(rankings.begin(), rankings.end(),
            [&](const LeaderboardEntry& entry) { return entry.userId() == *currentUserId; });
        // An own rank of 3 or better adds no second row. A user who is missing from the rankings
        // gets none either.
        if (own != rankings.end() && own->rank() > 3) {
            auto* divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(
                QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
            column->addWidget(divider);
            addRow(*own, true);
            m_ownBelow = true;
        }
    }
}

void LeaderboardCompact::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = currentTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A true result means the contrast card has been painted already, so the usual ground and
    // border are left out.
    if (paintContrastCard(painter, QRectF(rect()), theme.baseSurface, 12))
        return;
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.setBrush(theme.baseSurface);
    // Half a pixel inwards puts the 1 px border on whole pixels and keeps it inside the widget; on
    // the bare rectangle half of it would be cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace velmora::gamification
