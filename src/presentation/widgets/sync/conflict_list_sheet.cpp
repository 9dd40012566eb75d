/*
 * Builds a scrolling sheet of sync conflicts, shows it and waits for it to finish. Each row works
 * out its age label, colour and subtitle when it is made, and painting only reads those stored
 * values. The age rules and the wording of elapsed time are plain functions that take the current
 * time as an argument, so their results depend only on what is passed in. A tap goes from the row
 * to the handler given by the caller; nothing here closes the sheet in response.
 */
#include "presentation/widgets/sync/conflict_list_sheet.h"

#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "core/platform_errors.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The fixed offsets in the row's painting rely on this height: the title spans 14 to 38 and the
// subtitle 38 to 58, which leaves 14 below to match the 14 above. Change them together.
constexpr int kRowHeight = 72;

// One conflict: a round mark in its age colour, the play's name, its versions and age, and the
// age label; a tap hands the conflict back.
class ConflictListTile final : public QWidget {
public:
    ConflictListTile(SyncConflict conflict, ConflictListSheet::TapHandler onTap, QWidget* parent)
        : QWidget(parent)
        , m_conflict(std::move(conflict))
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("conflictRow"));
        setFixedHeight(kRowHeight);
        setCursor(Qt::PointingHandCursor);
        // The clock is read once so that the severity and the relative time describe the same
        // moment. Neither is refreshed while the row exists, so a sheet left open keeps the ages
        // it started with.
        const DateTime now = DateTime::now();
        m_severity = conflictSeverity(m_conflict.localModifiedAt, now);
        m_subtitle = browserText("conflictList.localVsCloud",
                         { { QStringLiteral("local"), m_conflict.localVersion },
                             { QStringLiteral("cloud"), m_conflict.cloudVersion } })
            + QStringLiteral(" \u2022 ") + relativeTimePhrase(m_conflict.localModifiedAt, now);
        // The name is painted rather than held in a child label, so assistive tools can learn it
        // only from here.
        setAccessibleName(m_conflict.strategyName);
    }
    const ConflictSeverity& severity() const { return m_severity; }
    QString subtitle() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF mark(16, (height() - 40) / 2.0, 40, 40);
        QColor tint = m_severity.color;
        tint.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(mark);
        painter.setFont(iconFont(22));
        painter.setPen(m_severity.color);
        painter.drawText(mark, Qt::AlignCenter, glyphText(ShellIcons::syncProblem));

        const QFont labelFont = theme.texts.labelSmall.font();
        const QFontMetrics labelMetrics(labelFont);
        // The badge is measured before the texts because they get whatever width it leaves. The
        // extra 16 gives the label 8 of padding on each side.
        const int badgeWidth = labelMetrics.horizontalAdvance(m_severity.label) + 16;
        const QRectF badge(width() - 16 - badgeWidth, (height() - 20) / 2.0, badgeWidth, 20);
        // This pen draws the badge's outline and, still set further down, its label.
        painter.setPen(QPen(m_severity.color, 1));
        QColor badgeFill = m_severity.color;
        badgeFill.setAlphaF(0.12);
        painter.setBrush(badgeFill);
        painter.drawRoundedRect(badge, 10, 10);
        painter.setFont(labelFont);
        painter.drawText(badge, Qt::AlignCenter, m_severity.label);

        const int textLeft = 72;
        // Text starts 16 after the mark, which ends at 56, and stops 12 short of the badge. In a
        // row 400 wide with a label 40 wide, the badge is 56 wide and starts at 328, leaving 244
        // for text; anything longer is elided.
        const int textWidth = int(badge.left()) - 12 - textLeft;
        const QFont titleFont = theme.texts.titleMedium.font();
        painter.setFont(titleFont);
        painter.setPen(theme.scheme.onSurface);
        painter.drawText(QRect(textLeft, 14, textWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(titleFont).elidedText(m_conflict.strategyName, Qt::ElideRight, textWidth));
        const QFont bodyFont = theme.texts.bodySmall.font();
        painter.setFont(bodyFont);
        painter.setPen(browserMutedColor());
        painter.drawText(QRect(textLeft, 38, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(bodyFont).elidedText(m_subtitle, Qt::ElideRight, textWidth));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Qt sends the release to the widget that was pressed even if the pointer has moved away,
        // so the bounds test lets a user cancel by dragging off the row. An empty handler makes
        // the row inert.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onTap)
            m_onTap(m_conflict);
    }

private:
    SyncConflict m_conflict;
    ConflictListSheet::TapHandler m_onTap;
    ConflictSeverity m_severity;
    QString m_subtitle;
};

} // namespace

ConflictSeverity conflictSeverity(const DateTime& localModifiedAt, const DateTime& now)
{
    // Counts full 24-hour spans, not calendar days: the division drops the remainder, so 6 days
    // and 23 hours gives 6 and is still "old", while exactly 7 days is "stale". A modification
    // time ahead of `now` gives zero or less and counts as recent.
    const int64_t days
        = (now.microsecondsSinceEpoch - localModifiedAt.microsecondsSinceEpoch) / 86'400'000'000;
    if (days >= 7)
        return { browserText("conflictList.stale"), QColor(0xFFD32F2F) };
    if (days < 3)
        return { browserText("conflictList.recent"), QColor(0xFFFFA726) };
    return { browserText("conflictList.old"), QColor(0xFFF57C00) };
}

QString relativeTimePhrase(const DateTime& then, const DateTime& now)
{
    // A time in the future is clamped to zero and reads "a moment ago" instead of giving a
    // negative count.
    const int64_t seconds = std::max<int64_t>(
        0, (now.microsecondsSinceEpoch - then.microsecondsSinceEpoch) / 1'000'000);
    const int64_t minutes = seconds / 60;
    const int64_t hours = minutes / 60;
    const int64_t days = hours / 24;
    // One unit uses the ready phrase with its article, as in "an hour ago"; larger counts are
    // built from the unit, as in "2 hours ago".
    const auto phrase = [](int64_t count, const char* one, const char* unit) {
        return count == 1 ? QString::fromLatin1(one) + QStringLiteral(" ago")
                          : QString::number(count) + QLatin1Char(' ') + QString::fromLatin1(unit)
                + QStringLiteral("s ago");
    };
    // The checks run from the smallest unit up, so each count is at least 1 when its branch is
    // reached. Units are truncated: 90 minutes is "an hour ago".
    if (seconds < 60)
        return QStringLiteral("a moment ago");
    if (minutes < 60)
        return phrase(minutes, "a minute", "minute");
    if (hours < 24)
        return phrase(hours, "an hour", "hour");
    if (days < 30)
        return phrase(days, "a day", "day");
    // Months are 30 days and years 365, so 59 days is "a month ago", 364 days is "12 months ago"
    // and 365 is "a year ago".
    if (days < 365)
        return phrase(days / 30, "a month", "month");
    return phrase(days / 365, "a year", "year");
}

ConflictListSheet::ConflictListSheet(
    std::vector<SyncConflict> conflicts, TapHandler onConflictTap, QWidget* parent)
    : QWidget(parent)
    , m_conflicts(std::move(conflicts))
    , m_onTap(std::move(onConflictTap))
{
    setObjectName(QStringLiteral("conflictListSheet"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(24, 4, 24, 12);
    header->setSpacing(12);
    auto* mark = new QLabel(glyphText(ShellIcons::warning), this);
    mark->setFont(iconFont(28));
    mark->setStyleSheet(QStringLiteral("color: #FFFF9800"));
    header->addWidget(mark, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(browserText("conflictList.title"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(theme.texts.titleLarge.font());
    titles->addWidget(title);
    // Counts `m_conflicts`, which the initializer list has already filled.
    auto* subtitleLabel = new QLabel(subtitle(), this);
    subtitleLabel->setObjectName(QStringLiteral("sheetSubtitle"));
    // The ARGB form keeps the muted colour's alpha, which the default form of `name()` would drop.
    subtitleLabel->setStyleSheet(
        QStringLiteral("color: %1").arg(browserMutedColor().name(QColor::HexArgb)));
    titles->addWidget(subtitleLabel);
    header->addLayout(titles, 1);
    column->addLayout(header);
    auto* divider = new QFrame(this);
    divider->setFixedHeight(dividerThickness());
    divider->setStyleSheet(
        QStringLiteral("background: %1").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the list follow the viewport's width, from which the rows place their badge and elide
    // their text.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 8, 0, 8);
    rows->setSpacing(0);
    for (const SyncConflict& conflict : m_conflicts) {
        auto* tile = new ConflictListTile(conflict, m_onTap, list);
        // These pointers do not own the rows; `list` does, as their parent.
        m_rows.push_back(tile);
        rows->addWidget(tile);
    }
    // Takes up the spare height so that a short list stays at the top.
    rows->addStretch(1);
    // The scroll area takes ownership of `list`, which was made without a parent.
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

QString ConflictListSheet::subtitle() const
{
    const auto count = int64_t(m_conflicts.size());
    return browserText(
        "conflictList.conflictsRequireResolution", { { QStringLiteral("count"), count } });
}

// In the order of the conflicts passed in, one row for each; the pointers are valid only while the
// sheet's list exists.
std::vector<QWidget*> ConflictListSheet::rows() const
{
    return m_rows;
}

Task<void> ConflictListSheet::show(
    QWidget* context, std::vector<SyncConflict> conflicts, TapHandler onConflictTap)
{
    const routing::Navigator* navigator = navigatorOf(context);
    // Checked before the sheet is created, so a failure here leaves no parentless widget behind.
    if (!navigator)
        throw StateError(QStringLiteral("No navigator shows the sheet"));
    auto* sheet = new ConflictListSheet(std::move(conflicts), std::move(onConflictTap));
    Task<std::any> shown = showAppSheet(context, sheet,
        AppSheetLook { .sizes = AppSheetSizes { .initial = 0.7, .min = 0.5, .max = 0.95 } });
    // The result is dropped: a choice reaches the caller through the tap handler, not through this
    // task.
    co_await shown;
}

} // namespace velmora
