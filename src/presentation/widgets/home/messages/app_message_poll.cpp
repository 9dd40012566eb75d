/*
 * Draws a poll in one of two shapes, picked once in the constructor: selectable choices with a
 * vote button when no answer is given, or the results when there is one. In the choice shape,
 * toggle() keeps the selection in m_selected and vote() hands it to the m_vote callback, with
 * m_busy blocking both while the answer is awaited. refreshChoices() then brings the rows, radio
 * icons and button in line with those two fields. The widget does not turn itself from choices
 * into results: that takes a new poll constructed with the answer.
 */
#include "presentation/widgets/home/messages/app_message_poll.h"
#include "presentation/widgets/foundation/one_line_label.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// An option's share of the votes, or 0 when it cannot be computed: no total, a total of zero or
// less, no counts, or an index outside the counts. With counts 3 and 5 and a total of 8, option 0
// gives 0.375 and option 2 gives 0.
double fractionFor(const AppMessageTally& tally, int64_t option)
{
    if (!tally.total || *tally.total <= 0 || !tally.counts || option < 0
        || option >= int64_t(tally.counts->size()))
        return 0.0;
    return double((*tally.counts)[std::size_t(option)]) / double(*tally.total);
}

// A rounded 6-pixel track filled to a share of its width.
class ResultTrack : public QWidget {
public:
    // The clamp keeps the filled part inside the widget even when a count is larger than the
    // total.
    ResultTrack(double fraction, QColor fill, QWidget* parent)
        : QWidget(parent)
        , m_fraction(std::clamp(fraction, 0.0, 1.0))
        , m_fill(std::move(fill))
    {
        setFixedHeight(6);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(card_style::faded(currentTheme().scheme.onSurface, 0.08));
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        if (m_fraction <= 0.0)
            return;
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_fraction, height()), 3, 3);
    }

private:
    double m_fraction;
    QColor m_fill;
};

// The 36-pixel left padding leaves room for the radio icon that buildChoices() places by hand.
QString rowSheet(bool selected)
{
    const AppTheme& theme = currentTheme();
    return QStringLiteral(
        "QPushButton { text-align: left; padding: 8px 10px 8px 36px; border: none; "
        "border-radius: 8px; background: %1; color: %2; }")
        .arg(selected ? card_style::faded(theme.accent(), 0.14).name(QColor::HexArgb)
                      : QStringLiteral("transparent"),
            theme.scheme.onSurface.name(QColor::HexArgb));
}

} // namespace

// Each option is rounded on its own, so the figures need not add up to 100: three options with one
// vote each show 33, 33 and 33. A share of 3 in 8 is 37.5 and shows as 38.
int pollPercent(const AppMessageTally& tally, int64_t option)
{
    return int(std::round(fractionFor(tally, option) * 100.0));
}

AppMessagePoll::AppMessagePoll(QStringList options, std::optional<int64_t> answered,
    std::optional<AppMessageTally> tally, Vote vote, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_answered(answered)
    , m_tally(std::move(tally))
    , m_vote(std::move(vote))
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("app-message-poll"));
    m_layout->setContentsMargins(0, 4, 0, 0);
    m_layout->setSpacing(4);
    if (m_answered)
        buildResults();
    else
        buildChoices();
}

// isVisible() also needs the poll itself to be on screen, so the text is empty while a parent is
// hidden, even after a failed vote.
QString AppMessagePoll::errorText() const
{
    return m_error && m_error->isVisible() ? m_error->text() : QString();
}

void AppMessagePoll::buildChoices()
{
    const AppTheme& theme = currentTheme();
    for (int i = 0; i < m_options.size(); ++i) {
        auto* row = card_style::keyedButton(
            this, QStringLiteral("app-message-poll-option-") + QString::number(i), QString());
        // The button's own text is empty because a child label draws the option, so assistive
        // tools get the name from here.
        row->setAccessibleName(m_options[i]);
        // The option on one line, cut with an ellipsis: a long one never widens the poll.
        auto* rowLine = new QHBoxLayout(row);
        rowLine->setContentsMargins(36, 8, 10, 8);
        auto* text = new OneLineLabel(m_options[i], row);
        text->setObjectName(QStringLiteral("app-message-poll-option-text"));
        // Lets clicks on the text reach the button beneath it.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        rowLine->addWidget(text);
        // The 16 added pixels are the row layout's top and bottom margins, 8 each.
        row->setMinimumHeight(text->sizeHint().height() + 16);
        auto* radio = new IconLabel(ShellIcons::radioButtonUnchecked, 18, row);
        radio->setColor(theme.accent());
        // m_radios and m_rows grow together, one entry per option in the same order;
        // refreshChoices() uses one index for both.
        m_radios.push_back(radio);
        // The icon is outside the row's layout: it spans 10 to 28 pixels, which leaves 8 before
        // the text at 36.
        radio->move(10, 9);
        QObject::connect(row, &QPushButton::clicked, this, [this, i] { toggle(i); });
        m_layout->addWidget(row);
        m_rows.push_back(row);
    }
    m_error = card_style::plainLabel(this, QStringLiteral("app-message-poll-error"));
    m_error->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.error.name(QColor::HexArgb)));
    m_error->hide();
    m_layout->addWidget(m_error);
    m_voteButton = card_style::keyedButton(
        this, QStringLiteral("app-message-poll-vote"), editorText("appMessages.vote"));
    m_voteButton->setProperty("buttonKind", QStringLiteral("filled"));
    m_voteButton->setStyleSheet(
        card_style::filledButtonSheet(theme.accent(), card_style::onAccent()));
    // Nothing awaits the task a click starts, so its end is received here and its error dropped. A
    // failed answer reaches the user through m_error, set in vote().
    QObject::connect(m_voteButton, &QPushButton::clicked, this,
        [this] { vote().then([](const Task<void>& done) { (void)done.error(); }); });
    m_layout->addWidget(m_voteButton, 0, Qt::AlignRight);
    refreshChoices();
}

// Derives the look of the choices from m_selected and m_busy alone, so every change to either
// field must be followed by a call.
void AppMessagePoll::refreshChoices()
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool on = m_selected == int64_t(i);
        m_rows[i]->setStyleSheet(rowSheet(on));
        m_rows[i]->setEnabled(!m_busy);
        m_radios[i]->setCodePoint(
            on ? ShellIcons::radioButtonChecked : ShellIcons::radioButtonUnchecked);
    }
    if (m_voteButton) {
        setButtonBusy(m_voteButton, m_busy);
        // Set after the busy state, so that the selection and m_busy decide last whether the
        // button can be pressed.
        m_voteButton->setEnabled(m_selected.has_value() && !m_busy);
    }
}

// Refused while a vote is under way, so the selection cannot drift from the option being sent, and
// in the results shape. The option is stored as given, so it must be the index of a choice.
void AppMessagePoll::toggle(int64_t option)
{
    if (m_busy || m_answered)
        return;
    m_selected = m_selected == option ? std::nullopt : std::optional<int64_t>(option);
    if (m_error)
        m_error->hide();
    refreshChoices();
}

Task<void> AppMessagePoll::vote()
{
    // In the results shape toggle() never sets m_selected, so this check also ends the call there,
    // before m_error, which only buildChoices() creates, is used.
    if (!m_selected || m_busy || !m_vote)
        co_return;
    const StillShown shown(this);
    // Set before the first suspension, so a second call made during the wait returns at once.
    m_busy = true;
    m_error->hide();
    refreshChoices();
    AnswerResult result = AnswerUnavailable {};
    try {
        result = co_await m_vote(*m_selected);
    } catch (...) {
        // A callback that throws is treated like an unavailable answer, so the steps below still
        // run and the rows do not stay locked.
        result = AnswerUnavailable {};
    }
    // The poll may have gone during the wait, so no member is touched before this check.
    if (!shown)
        co_return;
    m_busy = false;
    // Every outcome but a recorded answer shows the same message, and the selection is kept so the
    // user can press the button again.
    if (!std::holds_alternative<AnswerRecorded>(result)) {
        m_error->setText(editorText("appMessages.tryLater"));
        m_error->show();
    }
    refreshChoices();
}

// Needs m_answered to be set; the constructor calls it only then.
void AppMessagePoll::buildResults()
{
    const AppTheme& theme = currentTheme();
    const QColor onSurface = theme.scheme.onSurface;
    const int64_t answered = *m_answered;
    // The answer may be an index the options do not have; without this check, reading the chosen
    // text below would go out of range.
    const bool validAnswer = answered >= 0 && answered < m_options.size();
    // Without counts there is nothing to draw bars from: a suppressed tally promises results
    // later, while a missing or unsuppressed one says they are closed. The user's own choice is
    // still listed.
    if (!m_tally || !m_tally->counts) {
        QLabel* caption = card_style::plainLabel(this, QStringLiteral("app-message-poll-caption"));
        caption->setText(editorText(m_tally && m_tally->suppressed ? "appMessages.resultsSoon"
                                                                   : "appMessages.resultsClosed"));
        caption->setStyleSheet(QStringLiteral("color: %1;")
                                   .arg(card_style::faded(onSurface, 0.75).name(QColor::HexArgb)));
        m_layout->addWidget(caption);
        if (validAnswer) {
            auto* line = new QHBoxLayout;
            auto* tick = new IconLabel(ShellIcons::check, 16, this);
            tick->setColor(theme.accent());
            line->addWidget(tick);
            auto* chosen = new OneLineLabel(m_options[int(answered)], this);
            chosen->setObjectName(QStringLiteral("app-message-poll-chosen"));
            chosen->setStyleSheet(QStringLiteral("font-weight: 600;"));
            line->addWidget(chosen, 1);
            m_layout->addLayout(line);
        }
        return;
    }
    QLabel* thanks = card_style::plainLabel(this, QStringLiteral("app-message-poll-caption"));
    thanks->setText(editorText("appMessages.thanks"));
    m_layout->addWidget(thanks);
    // Runs over the options, not the counts, so an option the tally has no count for still gets a
    // row, with 0 %.
    for (int i = 0; i < m_options.size(); ++i) {
        const bool mine = i == answered;
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        if (mine) {
            auto* tick = new IconLabel(ShellIcons::check, 16, this);
            tick->setColor(theme.accent());
            line->addWidget(tick);
        }
        // One line, cut with an ellipsis.
        auto* text = new OneLineLabel(m_options[i], this);
        text->setObjectName(QStringLiteral("app-message-poll-result-text"));
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        QLabel* percent
            = card_style::plainLabel(this, QStringLiteral("app-message-poll-percent"), false);
        percent->setText(QString::number(pollPercent(*m_tally, i)) + QStringLiteral(" %"));
        if (mine) {
            text->setStyleSheet(QStringLiteral("font-weight: 600;"));
            percent->setStyleSheet(QStringLiteral("font-weight: 600;"));
        }
        line->addWidget(text, 1);
        line->addWidget(percent);
        m_layout->addLayout(line);
        // The bar takes the unrounded fraction, so it can differ slightly from the rounded figure
        // above it.
        auto* track = new ResultTrack(
            fractionFor(*m_tally, i), mine ? theme.accent() : theme.scheme.outline, this);
        track->setObjectName(QStringLiteral("app-message-poll-bar-") + QString::number(i));
        m_layout->addWidget(track);
    }
    QLabel* votes = card_style::plainLabel(this, QStringLiteral("app-message-poll-votes"), false);
    // Counts can be present without a total; the line then shows 0.
    votes->setText(editorText(
        "appMessages.votes", { { "count", QString::number(m_tally->total.value_or(0)) } }));
    votes->setStyleSheet(
        QStringLiteral("color: %1;").arg(card_style::faded(onSurface, 0.65).name(QColor::HexArgb)));
    m_layout->addWidget(votes, 0, Qt::AlignRight);
}

} // namespace velmora
