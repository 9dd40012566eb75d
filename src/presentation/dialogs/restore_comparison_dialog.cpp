#include "presentation/dialogs/restore_comparison_dialog.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

QWidget* versionCard(
    const QString& title, const QString& summary, QPushButton* preview, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("versionCard"));
    card->setStyleSheet(
        QStringLiteral("#versionCard { border: 1px solid %1; border-radius: 12px; }")
            .arg(currentTheme().scheme.outlineVariant.name()));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    auto* heading = new QLabel(title, card);
    heading->setFont(currentTheme().texts.titleSmall.font());
    column->addWidget(heading);
    auto* lines = new QLabel(summary, card);
    lines->setWordWrap(true);
    lines->setStyleSheet(QStringLiteral("color: %1").arg(browserMutedColor().name()));
    column->addWidget(lines);
    preview->setParent(card);
    column->addWidget(preview, 0, Qt::AlignLeft);
    return card;
}

} // namespace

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
    auto* previewLocal = new QPushButton(browserText("strategies.preview"));
    previewLocal->setObjectName(QStringLiteral("previewLocal"));
    QObject::connect(
        previewLocal, &QPushButton::clicked, this, [this] { answer(RestoreChoice::previewLocal); });
    auto* previewCloudButton = new QPushButton(browserText("strategies.preview"));
    previewCloudButton->setObjectName(QStringLiteral("previewCloud"));
    QObject::connect(previewCloudButton, &QPushButton::clicked, this, [this] { previewCloud(); });
    cards->addWidget(
        versionCard(browserText("strategies.thisDevice"), localSummary(), previewLocal, this));
    QWidget* cloudCard = versionCard(
        browserText("strategies.cloudVersion"), cloudSummary(), previewCloudButton, this);
    // While the cloud copy loads, a small busy bar stands where its preview button was.
    auto* spinner = new QProgressBar(cloudCard);
    spinner->setObjectName(QStringLiteral("cloudPreviewLoading"));
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(20, 20);
    spinner->hide();
    cloudCard->layout()->addWidget(spinner);
    m_cloudButton = previewCloudButton;
    m_cloudSpinner = spinner;
    cards->addWidget(cloudCard);
    column()->addLayout(cards);
    m_buttons = { previewLocal, previewCloudButton };
    const auto add = [this](const char* key, bool emphasised, std::optional<RestoreChoice> choice) {
        QPushButton* button = addButton(browserText(key), emphasised);
        QObject::connect(button, &QPushButton::clicked, this, [this, choice] {
            if (choice)
                answer(*choice);
            else
                finish();
        });
        m_buttons.push_back(button);
    };
    add("general.cancel", false, std::nullopt);
    add("strategies.restoreLocalVersion", false, RestoreChoice::restoreLocal);
    add("strategies.restoreCloudVersion", false, RestoreChoice::restoreCloud);
    add("strategies.keepBoth", true, RestoreChoice::keepBoth);
}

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

QString RestoreComparisonDialog::cloudSummary() const
{
    QStringList lines;
    lines.append(ageText(m_cloud.lastModifiedAt, DateTime::now()));
    lines.append(QStringLiteral("v%1").arg(m_cloud.version));
    return lines.join(QStringLiteral("\n"));
}

void RestoreComparisonDialog::answer(RestoreChoice choice)
{
    if (m_loading)
        return;
    finish(choice);
}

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
    if (m_loading || !m_loader)
        return;
    setBusy(true);
    const std::weak_ptr<bool> alive = m_alive;
    m_loader().then([this, alive](const Task<std::optional<Strategy>>& done) {
        // The failure is not shown here; reading it marks it handled.
        const bool failed = done.error() != nullptr;
        if (alive.expired())
            return;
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
    if (const auto* choice = std::any_cast<RestoreChoice>(&answer))
        co_return *choice;
    co_return std::nullopt;
}

} // namespace velmora
