/*
 * Shows the local and the cloud version of a play side by side and returns what the user picks.
 * The static show builds the dialog and awaits it; the buttons end it through answer, which
 * finishes with a choice, or through a plain finish, which means none. Previewing the cloud
 * version first runs the loader, and m_loading blocks answers until it ends. The summaries are
 * newline-separated text that versionCard splits into rows, so the order of their lines decides
 * which icon each one gets.
 */
#include "presentation/dialogs/restore_comparison_dialog.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Material icon "cloud_download".
constexpr char32_t kCloudDownload = 0xE2C0;

// Material icons of the info rows, in the summary's order: "calendar_today", "history"
// (the version), "layers" (the frames) and "category" (the objects).
constexpr char32_t kRowIcons[] = { 0xE935, 0xE889, 0xE53B, 0xE574 };

// A card: its title in a bold label style, one line per summary line behind its 14 px icon, cut
// with an ellipsis, and the full-width preview button.
QWidget* versionCard(
    const QString& title, const QString& summary, QPushButton* preview, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("versionCard"));
    // The selector names the card's object, so the border is not inherited by the labels inside
    // it.
    card->setStyleSheet(
        QStringLiteral("#versionCard { border: 1px solid %1; border-radius: 12px; }")
            .arg(theme.scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* heading = new QLabel(title, card);
    QFont bold = theme.texts.labelLarge.font();
    bold.setBold(true);
    heading->setFont(bold);
    column->addWidget(heading);
    const QStringList lines = summary.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        // Icons go by line position: the local summary's four lines use all of them, the cloud's
        // two only the first two. The index stops at 3, so a longer summary would repeat the last
        // icon instead of reading past the array.
        auto* icon = new IconLabel(kRowIcons[std::min<qsizetype>(i, 3)], 14, card);
        icon->setColor(browserMutedColor());
        row->addWidget(icon);
        auto* text = new OneLineLabel(lines[i], card);
        text->setFont(theme.texts.bodySmall.font());
        text->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
        row->addWidget(text, 1);
        column->addLayout(row);
    }
    // The card with fewer lines keeps its title level with the other's: the room left over
    // goes above the preview button.
    column->addStretch(1);
    // The caller creates the button without a parent; from here the card owns it.
    preview->setParent(card);
    preview->setProperty("buttonKind", QStringLiteral("text"));
    column->addWidget(preview);
    return card;
}

} // namespace

// Counts full 24-hour spans, not calendar dates, as the division drops the remainder: 23 hours
// gives 0 and reads as today, 47 hours gives 1. A moment ahead of now, as a clock that runs fast
// can produce, also gives less than 1 and reads as today.
QString RestoreComparisonDialog::ageText(const DateTime& at, const DateTime& now)
{
    const int64_t days = (now.microsecondsSinceEpoch - at.microsecondsSinceEpoch) / 86'400'000'000;
    if (days < 1)
        return browserText("strategies.deletedToday");
    return browserText("general.daysAgo", { { QStringLiteral("n"), days } });
}

RestoreComparisonDialog::RestoreComparisonDialog(
    Strategy local, RemoteStrategyMetadata cloud, PreviewLoader loader, QWidget* parent)
    : BrowserDialogFrame(browserText("strategies.restoreVersionChoice"), 560, parent)
    , m_local(std::move(local))
    , m_cloud(std::move(cloud))
    , m_loader(std::move(loader))
{
    auto* explanation = new QLabel(browserText("strategies.restoreVersionExplanation"), this);
    explanation->setWordWrap(true);
    column()->addWidget(explanation);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(12);
    const QColor accent = currentTheme().accentText();
    auto* previewLocal = new QPushButton(browserText("strategies.preview"));
    previewLocal->setObjectName(QStringLiteral("previewLocal"));
    previewLocal->setIcon(iconOfGlyph(ShellIcons::visibility, accent, 18));
    QObject::connect(
        previewLocal, &QPushButton::clicked, this, [this] { answer(RestoreChoice::previewLocal); });
    auto* previewCloudButton = new QPushButton(browserText("strategies.preview"));
    previewCloudButton->setObjectName(QStringLiteral("previewCloud"));
    previewCloudButton->setIcon(iconOfGlyph(kCloudDownload, accent, 18));
    // Goes through previewCloud rather than answer, since this choice is valid only once the
    // loader has brought a play.
    QObject::connect(previewCloudButton, &QPushButton::clicked, this, [this] { previewCloud(); });
    cards->addWidget(
        versionCard(browserText("strategies.thisDevice"), localSummary(), previewLocal, this));
    QWidget* cloudCard = versionCard(
        browserText("strategies.cloudVersion"), cloudSummary(), previewCloudButton, this);
    // While the cloud copy loads, a small turning ring stands where its preview button was.
    auto* spinner = new BusyRing(20, 2, cloudCard);
    spinner->setObjectName(QStringLiteral("cloudPreviewLoading"));
    spinner->hide();
    // Placed below the button in the same column. A hidden widget takes no room in a layout, so
    // showing one and hiding the other swaps them in place.
    cloudCard->layout()->addWidget(spinner);
    m_cloudButton = previewCloudButton;
    m_cloudSpinner = spinner;
    cards->addWidget(cloudCard);
    column()->addLayout(cards);
    // Collects each button that setBusy has to disable; the lambda below adds the bottom row to
    // it.
    m_buttons = { previewLocal, previewCloudButton };
    // An empty choice marks the cancel button: it finishes without a value, which show reports as
    // none.
    const auto add = [this](const char* key, bool emphasised, std::optional<RestoreChoice> choice,
                         const char* kind) {
        QPushButton* button = addButton(browserText(key), emphasised);
        button->setProperty("buttonKind", QString::fromLatin1(kind));
        QObject::connect(button, &QPushButton::clicked, this, [this, choice] {
            if (choice)
                answer(*choice);
            else
                finish();
        });
        m_buttons.push_back(button);
    };
    add("general.cancel", false, std::nullopt, "text");
    add("strategies.restoreLocalVersion", false, RestoreChoice::restoreLocal, "outlined");
    add("strategies.restoreCloudVersion", false, RestoreChoice::restoreCloud, "outlined");
    add("strategies.keepBoth", true, RestoreChoice::keepBoth, "filled");
    centreButtons();
}

// Line order must match kRowIcons: age, version, frames, objects. A play that was never modified
// takes its age from its creation time.
QString RestoreComparisonDialog::localSummary() const
{
    const DateTime now = DateTime::now();
    return QStringList {
        ageText(m_local.modifiedAt().value_or(m_local.createdAt()), now),
        QStringLiteral("v%1").arg(m_local.version()),
        browserText("strategies.framesCount",
            { { QStringLiteral("count"), int64_t(m_local.frames().size()) } }),
        browserText("strategies.objectsCount",
            { { QStringLiteral("count"), int64_t(m_local.objects().size()) } })
    }.join(QStringLiteral("\n"));
}

// Gives only age and version, the first two kinds of row, so the icons still match.
QString RestoreComparisonDialog::cloudSummary() const
{
    QStringList lines;
    lines.append(ageText(m_cloud.lastModifiedAt, DateTime::now()));
    lines.append(QStringLiteral("v%1").arg(m_cloud.version));
    return lines.join(QStringLiteral("\n"));
}

// Ignored while the cloud copy loads, so a call from code cannot close the dialog under the loader
// any more than a disabled button can.
void RestoreComparisonDialog::answer(RestoreChoice choice)
{
    if (m_loading)
        return;
    finish(choice);
}

// Cancel is disabled too, as it is one of m_buttons. The flag and the visible state change
// together here.
void RestoreComparisonDialog::setBusy(bool busy)
{
    m_loading = busy;
    for (QPushButton* button : m_buttons)
        button->setEnabled(!busy);
    m_cloudButton->setVisible(!busy);
    m_cloudSpinner->setVisible(busy);
}

void RestoreComparisonDialog::previewCloud()
{
    // Without a loader the click does nothing, and a second call during a load does not start
    // another.
    if (m_loading || !m_loader)
        return;
    setBusy(true);
    // The dialog holds the only strong reference, so the weak one expires with it. The callback
    // has to test that before using this.
    const std::weak_ptr<bool> alive = m_alive;
    m_loader().then([this, alive](const Task<std::optional<Strategy>>& done) {
        // The failure is not shown here; reading it marks it handled.
        const bool failed = done.error() != nullptr;
        if (alive.expired())
            return;
        // Must come before answer, which returns early while m_loading is set. After a failure or
        // an empty result the dialog just becomes usable again, with the other choices still open.
        setBusy(false);
        if (!failed && done.result())
            answer(RestoreChoice::previewCloud);
    });
}

Task<std::optional<RestoreChoice>> RestoreComparisonDialog::show(
    QWidget* context, Strategy local, RemoteStrategyMetadata cloud, PreviewLoader loader)
{
    auto* dialog
        = new RestoreComparisonDialog(std::move(local), std::move(cloud), std::move(loader));
    const std::any answer
        = co_await showBrowserDialog(context, QStringLiteral("restoreComparison"), dialog);
    // The pointer form of any_cast gives null instead of throwing when the result holds no
    // RestoreChoice, so a cancelled dialog ends as none.
    if (const auto* choice = std::any_cast<RestoreChoice>(&answer))
        co_return *choice;
    co_return std::nullopt;
}

} // namespace velmora
