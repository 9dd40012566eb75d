/*
 * Asks whether a new session goes to the squad or to the coach alone, and hands the choice back as
 * an awaited value. showPlanTargetSheet builds the sheet widget and waits on the app sheet around
 * it. A tapped tile closes that sheet with its PlanSource wrapped in a std::any, and the waiting
 * coroutine unwraps it. The type put in by the tile and the type read by the coroutine must
 * therefore stay the same.
 */
#include "presentation/widgets/planner/plan_target_sheet.h"

#include "i18n/app_locale.h"
#include "i18n/date_skeleton.h"
#include "i18n/locale_settings.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/plan_source_mark.h"
#include "presentation/widgets/planner/planner_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <any>

namespace velmora {

namespace {

// The colour is written with its alpha (HexArgb), so a translucent theme colour keeps its
// transparency in the style sheet. Plain text format stops Qt from reading a title as rich text.
QLabel* targetLabel(
    const QString& text, int pixels, int weight, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb)));
    return label;
}

// One target: its mark, title over subtitle and a chevron; a tap closes the sheet with it.
class TargetTile : public PlanTapCard {
public:
    // The tap closure holds the target by value and closes the enclosing modal with it.
    // Look::plain makes the base class skip its border and its own object name, so the name set in
    // the body is the one that tileTitles searches for.
    TargetTile(PlanSource target, const QString& title, const QString& subtitle, QWidget* parent)
        : PlanTapCard(
            title, [this, target] { popModalOf(this, std::any(target)); }, parent, Look::plain)
    {
        const AppTheme& theme = currentTheme();
        setObjectName(QStringLiteral("plan-target-tile"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, 12, 16, 12);
        row->setSpacing(14);
        row->addWidget(new PlanSourceMark(target, 10, {}, 1.0, this), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(targetLabel(title, 14, 600, theme.scheme.onSurface, this));
        texts->addWidget(targetLabel(subtitle, 12, 400, theme.scheme.onSurfaceVariant, this));
        row->addLayout(texts, 1);
        auto* chevron = new IconLabel(ShellIcons::chevronRight, 20, this);
        chevron->setColor(theme.scheme.onSurfaceVariant);
        row->addWidget(chevron);
        // Mouse events pass through the labels, mark and chevron to the card, which then sees
        // press and release in its own coordinates. The loop has to stay last: a child added after
        // it would not be covered.
        for (QWidget* child : findChildren<QWidget*>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

} // namespace

// Formats the day by the language's pattern and raises only the first character, for languages
// that write weekday names in lower case: "lundi 5 mai" becomes "Lundi 5 mai". An empty result is
// returned before front() is called, which needs at least one character.
QString PlanTargetSheet::dayLine(const DateTime& day, QStringView languageCode)
{
    QString text = i18n::formatDateSkeleton(day, u"MMMMEEEEd", languageCode);
    if (text.isEmpty())
        return text;
    // Turkish and Azerbaijani pair "i" with the dotted capital U+0130, so that letter is replaced
    // directly. Other first letters in these languages go through QLocale below.
    const bool dottedI = languageCode == u"tr" || languageCode == u"az";
    if (dottedI && text.front() == u'i')
        return QChar(0x0130) + text.mid(1);
    return QLocale(languageCode.toString()).toUpper(text.left(1)) + text.mid(1);
}

// The day is optional. With it, a muted line in the app's current language follows the title;
// without it, fixed spacing takes that place.
PlanTargetSheet::PlanTargetSheet(std::optional<DateTime> day, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(0);
    auto* title = targetLabel(
        plannerText("home.coach.addWhereTitle"), 16, 700, theme.scheme.onSurface, this);
    title->setContentsMargins(20, 0, 20, 0);
    column->addWidget(title);
    if (day) {
        auto* line = targetLabel(
            dayLine(*day, i18n::languageCode(i18n::LocaleSettings::instance().currentLocale())), 13,
            400, theme.scheme.onSurfaceVariant, this);
        line->setObjectName(QStringLiteral("plan-target-day"));
        line->setContentsMargins(20, 2, 20, 0);
        column->addWidget(line);
    } else {
        // Without a day line the title keeps a little room above the tiles.
        column->addSpacing(8);
    }
    column->addWidget(new TargetTile(PlanSource::team, plannerText("home.coach.addForSquad"),
        plannerText("home.coach.addForSquadSub"), this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setLineWidth(dividerThickness());
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.outlineVariant.name()));
    column->addWidget(divider);
    column->addWidget(new TargetTile(PlanSource::personal, plannerText("home.coach.addPrivate"),
        plannerText("home.coach.addPrivateSub"), this));
    column->addSpacing(8);
}

QStringList PlanTargetSheet::tileTitles() const
{
    // Reads the accessible names, which PlanTapCard sets from the title. findChildren follows the
    // order of the children, so the squad tile comes before the private one.
    QStringList titles;
    for (const QFrame* tile : findChildren<QFrame*>(QStringLiteral("plan-target-tile")))
        titles << tile->accessibleName();
    return titles;
}

Task<std::optional<PlanSource>> showPlanTargetSheet(QWidget* context, std::optional<DateTime> day)
{
    auto* sheet = new PlanTargetSheet(std::move(day));
    const AppSheetLook look { .cornerRadius = 28, .handleRadius = 4, .handleTop = 12 };
    const std::any result = co_await showAppSheet(context, sheet, look);
    // The pointer form of any_cast gives null instead of throwing when the result is empty or
    // holds another type. A sheet closed without a choice thus ends as nullopt.
    if (const auto* target = std::any_cast<PlanSource>(&result))
        co_return *target;
    co_return std::nullopt;
}

} // namespace velmora
