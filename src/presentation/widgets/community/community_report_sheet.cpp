#include "presentation/widgets/community/community_report_sheet.h"

#include "core/async/scheduler.h"
#include "core/utils/handle_utils.h"
#include "data/providers/community/community_moderation_providers.h"
#include "presentation/dialogs/dialog_leave.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_glyphs.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include "core/state/provider_container.h"

#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmora {

namespace {

constexpr ReportCategory categories[]
    = { ReportCategory::childSafety, ReportCategory::illegalContent, ReportCategory::harassment,
          ReportCategory::hate, ReportCategory::sexual, ReportCategory::violence,
          ReportCategory::personalData, ReportCategory::impersonation, ReportCategory::spam,
          ReportCategory::ipInfringement, ReportCategory::other };

} // namespace

QString reportCategoryLabel(ReportCategory category)
{
    const QByteArray key = labelKey(category).toLatin1();
    const QString shown = CommunityParts::text(key.constData());
    return shown == labelKey(category) ? labelOf(category) : shown;
}

namespace {

constexpr int submitIconSize = 18;

// Keeps the submit button's ring where the button draws its icon (centred with the label, the
// style's 4 px between them), so the label stays put while a report is sent.
class IconSpotRing final : public QObject {
public:
    IconSpotRing(QPushButton* button, BusyRing* ring)
        : QObject(ring)
        , m_button(button)
        , m_ring(ring)
    {
        button->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }

    void place()
    {
        const int content
            = submitIconSize + 4 + m_button->fontMetrics().horizontalAdvance(m_button->text());
        const QSize side = m_ring->sizeHint();
        const int left = (m_button->width() - content) / 2 + (submitIconSize - side.width()) / 2;
        m_ring->setGeometry(QRect(QPoint(left, (m_button->height() - side.height()) / 2), side));
    }

private:
    QPushButton* m_button;
    BusyRing* m_ring;
};

} // namespace

CommunityReportSheet::CommunityReportSheet(
    ReportTarget target, std::optional<QString> subject, Submit submit, QWidget* parent)
    : QWidget(parent)
    , m_target(std::move(target))
    , m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("CommunityReportSheet"));
    // Escape waits for a report being sent.
    setDialogLeave(*this, { .busy = [this] { return m_submitting; } });
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setObjectName(QStringLiteral("reportScroll"));
    scroll->setStyleSheet(QStringLiteral(
        "#reportScroll, #reportScroll > QWidget > QWidget { background: transparent; }"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(6);

    const QString title = std::holds_alternative<ReportPostTarget>(m_target)
        ? CommunityParts::text("community.moderation.reportPostTitle")
        : CommunityParts::text("community.moderation.reportProfileTitle",
            { { QStringLiteral("handle"),
                HandleUtils::formatForDisplay(std::get<ReportProfileTarget>(m_target).handle) } });
    column->addWidget(CommunityParts::plainLabel(title, theme.scheme.onSurface, 20, 700, body));
    if (subject && !subject->isEmpty()) {
        auto* line
            = CommunityParts::oneLineLabel(*subject, theme.scheme.onSurfaceVariant, 14, 400, body);
        line->setObjectName(QStringLiteral("reportSubject"));
        column->addWidget(line);
    }
    column->addSpacing(6);
    column->addWidget(
        CommunityParts::plainLabel(CommunityParts::text("community.moderation.reportWhy"),
            theme.scheme.onSurface, 15, 600, body));
    auto* group = new QButtonGroup(this);
    for (const ReportCategory category : categories) {
        auto* row = new QRadioButton(reportCategoryLabel(category), body);
        row->setStyleSheet(QStringLiteral(
            "QRadioButton::indicator { width: 14px; height: 14px; border-radius: 8px;"
            " border: 2px solid %1; background: transparent; }"
            "QRadioButton::indicator:checked { background: %2; border-color: %2; }")
                               .arg(theme.scheme.outline.name(), theme.scheme.primary.name()));
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(30);
        group->addButton(row);
        QObject::connect(row, &QRadioButton::clicked, this, [this, category] { choose(category); });
        column->addWidget(row);
        m_rows.push_back(row);
    }
    column->addSpacing(8);
    column->addWidget(
        CommunityParts::plainLabel(CommunityParts::text("community.moderation.commentLabel"),
            theme.scheme.onSurfaceVariant, 13, 500, body));
    m_comment = new QPlainTextEdit(body);
    m_comment->setPlaceholderText(CommunityParts::text("community.moderation.commentHint"));
    m_comment->setAccessibleName(CommunityParts::text("community.moderation.commentLabel"));
    m_comment->setTabChangesFocus(true);
    column->addWidget(m_comment);
    // Two lines, growing to three as the text runs on; then it scrolls.
    CommunityParts::growWithText(m_comment, 2, 3);
    m_counter = CommunityParts::plainLabel(
        QStringLiteral("0/%1").arg(kCommentLimit), theme.scheme.onSurfaceVariant, 11, 400, body);
    m_counter->setAlignment(Qt::AlignRight);
    column->addWidget(m_counter);
    QObject::connect(m_comment, &QPlainTextEdit::textChanged, this, [this] {
        // The limit stops typing and pasting alike: what is over it is cut at once.
        const QString typed = m_comment->toPlainText();
        if (typed.size() > kCommentLimit) {
            const QSignalBlocker hold(m_comment);
            m_comment->setPlainText(typed.left(kCommentLimit));
            m_comment->moveCursor(QTextCursor::End);
        }
        m_counter->setText(QStringLiteral("%1/%2")
                               .arg(std::min<qsizetype>(typed.size(), kCommentLimit))
                               .arg(kCommentLimit));
    });
    auto* note
        = CommunityParts::plainLabel(CommunityParts::text("community.moderation.confidentiality"),
            theme.scheme.onSurfaceVariant, 12, 400, body);
    note->setWordWrap(true);
    column->addWidget(note);
    m_failedText = CommunityParts::plainLabel(
        CommunityParts::text("community.moderation.failed"), theme.scheme.error, 13, 500, body);
    m_failedText->setWordWrap(true);
    m_failedText->hide();
    column->addWidget(m_failedText);
    m_submitButton = new QPushButton(CommunityParts::text("community.moderation.submit"), body);
    m_submitButton->setMinimumHeight(44);
    m_submitButton->setCursor(Qt::PointingHandCursor);
    m_submitButton->setIconSize(QSize(submitIconSize, submitIconSize));
    m_submitRing = new BusyRing(14, 2, m_submitButton);
    m_submitRing->setObjectName(QStringLiteral("reportSubmitRing"));
    m_submitRing->hide();
    m_submitRingSpot = new IconSpotRing(m_submitButton, m_submitRing);
    QObject::connect(
        m_submitButton, &QPushButton::clicked, this, [this] { runDetached(this->submit()); });
    column->addWidget(m_submitButton);
    scroll->setWidget(body);
    outer->addWidget(scroll);
    // What the sheet asks for; the window caps the sheet and the rest scrolls. A minimum height
    // instead would let the sheet run past the window's bottom, "Send report" out of reach.
    m_wantedHeight = std::min(680, body->sizeHint().height() + 8);
    refresh();
}

QSize CommunityReportSheet::sizeHint() const
{
    return QSize(QWidget::sizeHint().width(), m_wantedHeight);
}

CommunityReportSheet::~CommunityReportSheet()
{
    *m_alive = false;
}

void CommunityReportSheet::choose(ReportCategory category)
{
    if (m_submitting)
        return;
    m_category = category;
    refresh();
}

void CommunityReportSheet::refresh()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const QSignalBlocker hold(m_rows[i]);
        m_rows[i]->setChecked(m_category == categories[i]);
        m_rows[i]->setEnabled(!m_submitting);
    }
    m_comment->setReadOnly(m_submitting);
    m_failedText->setVisible(m_failed);
    m_submitButton->setEnabled(m_category.has_value() && !m_submitting);
    m_submitButton->setText(CommunityParts::text("community.moderation.submit"));
    // While sending, the ring stands in for the flag and the label keeps its place.
    QPixmap blank(submitIconSize, submitIconSize);
    blank.fill(Qt::transparent);
    m_submitButton->setIcon(m_submitting
            ? QIcon(blank)
            : CommunityParts::glyphIcon(ShellIcons::flag,
                m_submitButton->palette().color(QPalette::ButtonText), submitIconSize));
    m_submitRing->setColor(m_submitButton->palette().color(QPalette::ButtonText));
    static_cast<IconSpotRing*>(m_submitRingSpot)->place();
    m_submitRing->setVisible(m_submitting);
}

Task<void> CommunityReportSheet::submit()
{
    if (!m_category || m_submitting)
        co_return;
    m_submitting = true;
    m_failed = false;
    refresh();
    const std::shared_ptr<bool> alive = m_alive;
    const ReportCategory category = *m_category;
    const QString comment = m_comment->toPlainText();
    const ReportTarget target = m_target;
    std::optional<ReportOutcome> outcome;
    try {
        outcome = co_await m_submit(category, comment, target);
    } catch (...) {
        outcome.reset();
    }
    if (!*alive)
        co_return;
    m_submitting = false;
    if (!outcome) {
        m_failed = true;
        refresh();
        co_return;
    }
    refresh();
    if (m_onOutcome)
        m_onOutcome(*outcome);
}

Task<std::optional<ReportOutcome>> CommunityReportSheet::show(QWidget* context,
    state::ProviderContainer& container, std::optional<QString> subject, ReportTarget target)
{
    state::ProviderContainer* held = &container;
    // The repository is taken when the user sends, so a sheet opened offline files once online;
    // a submitted report has the list under My reports load again.
    Submit submit = [held](ReportCategory category, QString comment, ReportTarget target) {
        return held->notifier(reportSubmitterProvider)
            ->submit(category, std::move(comment), std::move(target));
    };
    auto* sheet
        = new CommunityReportSheet(std::move(target), std::move(subject), std::move(submit));
    sheet->onOutcome([sheet](ReportOutcome outcome) { popModalOf(sheet, std::any(outcome)); });
    const std::any result = co_await showAppSheet(context, sheet);
    if (const auto* outcome = std::any_cast<ReportOutcome>(&result))
        co_return *outcome;
    co_return std::nullopt;
}

} // namespace velmora
