/*
 * Shows how strong a new password is and works out when to ask the policy about it.
 * LivePasswordEvaluation takes each text change, updates the length flag and a local rating at
 * once, and calls back; 500 ms after the last change it awaits the policy and calls back again if
 * the text is still the same. PasswordStrengthIndicator only paints a PasswordStrengthInputs value
 * handed to setInputs. The two classes do not know each other, so whoever owns both passes the
 * inputs on from the change callback.
 */
#include "presentation/widgets/auth/password_strength_indicator.h"

#include "core/platform_errors.h"
#include "core/text.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Compared with QString::size(), which counts UTF-16 units: a character outside the basic plane
// counts as two.
constexpr int strengthMinimumLength = 14;

QColor strengthGreen()
{
    return QColor(0x2E, 0x7D, 0x32);
}

QColor red()
{
    return QColor(0xD3, 0x2F, 0x2F);
}

QLabel* hintLabel(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(currentTheme().texts.bodySmall.font());
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

} // namespace

PasswordStrengthIndicator::PasswordStrengthIndicator(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("passwordStrength"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(4);
    for (QWidget*& segment : m_segments) {
        segment = new QWidget(this);
        segment->setFixedHeight(4);
        segment->setAttribute(Qt::WA_StyledBackground);
        bar->addWidget(segment, 1);
    }
    m_level = new QLabel(this);
    m_level->setFont(currentTheme().texts.labelMedium.font());
    // A floor for the level's width, so that the bars keep their length when one short word
    // replaces another.
    m_level->setMinimumWidth(56);
    m_level->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(m_level);
    column->addLayout(bar);
    // The label starts with no valid colour and the icon with none set; the setInputs call that
    // ends the constructor paints both.
    const auto row = [this, column](const char* key) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        Row made { new IconLabel(ShellIcons::radioButtonUnchecked, 16, this),
            hintLabel(browserText(key), {}, this) };
        line->addWidget(made.icon, 0, Qt::AlignTop);
        line->addWidget(made.text, 1);
        column->addLayout(line);
        return made;
    };
    m_length = row("auth.passwordStrength.minLength");
    m_breach = row("auth.passwordStrength.notBreached");
    m_hints = new QWidget(this);
    m_hintColumn = new QVBoxLayout(m_hints);
    m_hintColumn->setContentsMargins(0, 2, 0, 0);
    m_hintColumn->setSpacing(4);
    column->addWidget(m_hints);
    setInputs({});
}

// Works on the enum's numeric value, as strengthLabel and the bar do, so the order of
// PasswordStrength matters; 3 and anything else fall to the strongest.
QColor PasswordStrengthIndicator::strengthColor(PasswordStrength strength)
{
    switch (static_cast<int>(strength)) {
    case 0:
        return red();
    case 1:
        return QColor(0xEF, 0x6C, 0x00);
    case 2:
        return QColor(0xB5, 0x8B, 0x00);
    default:
        return strengthGreen();
    }
}

QString PasswordStrengthIndicator::strengthLabel(PasswordStrength strength)
{
    switch (static_cast<int>(strength)) {
    case 0:
        return browserText("auth.passwordStrength.weak");
    case 1:
        return browserText("auth.passwordStrength.fair");
    case 2:
        return browserText("auth.passwordStrength.good");
    default:
        return browserText("auth.passwordStrength.strong");
    }
}

void PasswordStrengthIndicator::setInputs(const PasswordStrengthInputs& inputs)
{
    m_inputs = inputs;
    const QColor color = strengthColor(inputs.strength);
    const int index = static_cast<int>(inputs.strength);
    // The level's value is the index of the last filled segment: value 2 colours segments 0, 1 and
    // 2 and leaves 3 grey, which filledSegments reports as 3.
    for (int i = 0; i < 4; ++i) {
        const QColor fill = i <= index ? color : QColor(0xE0, 0xE0, 0xE0);
        m_segments[i]->setStyleSheet(
            QStringLiteral("background: %1; border-radius: 2px;").arg(fill.name()));
    }
    m_level->setText(strengthLabel(inputs.strength));
    // The bars keep the level's colour; its word takes the shade that reads on the page.
    m_level->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentTheme().readableInk(color).name()));
    paintRow(m_length, inputs.meetsMinLength, false);
    // A known breach wins over "not checked". The other branch sets the text again because
    // paintUnchecked may have replaced it.
    if (inputs.breachUnchecked && !inputs.isBreached) {
        paintUnchecked(m_breach);
    } else {
        m_breach.text->setText(browserText("auth.passwordStrength.notBreached"));
        paintRow(m_breach, !inputs.isBreached, true);
    }
    // takeAt hands the item over to the caller, and deleting a layout does not delete the widgets
    // it arranged. So each line's icon and label go first, then their items, then the line itself;
    // otherwise old hints would stay as children of m_hints.
    while (QLayoutItem* item = m_hintColumn->takeAt(0)) {
        if (QLayout* line = item->layout()) {
            while (QLayoutItem* part = line->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item->widget();
        delete item;
    }
    const AppTheme& theme = currentTheme();
    for (const QString& hint : inputs.suggestions) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        auto* bulb = new IconLabel(ShellIcons::lightbulbOutline, 14, m_hints);
        bulb->setColor(theme.readableInk(
            theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.secondary));
        line->addWidget(bulb, 0, Qt::AlignTop);
        line->addWidget(hintLabel(hint, theme.scheme.onSurfaceVariant, m_hints), 1);
        m_hintColumn->addLayout(line);
    }
    m_hints->setVisible(!inputs.suggestions.isEmpty());
}

// An unmet requirement is red only when `isWarning` is set: a breach is an alarm, while a password
// that is still too short stays in the neutral text colour.
void PasswordStrengthIndicator::paintRow(Row& row, bool met, bool isWarning)
{
    const AppTheme& theme = currentTheme();
    const QColor color = theme.readableInk(met        ? strengthGreen()
            : isWarning                               ? red()
            : theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                      : theme.scheme.onSurface);
    row.icon->setCodePoint(met ? ShellIcons::checkCircle : ShellIcons::radioButtonUnchecked);
    row.icon->setColor(color);
    row.text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    // Kept as a property because the colour otherwise lives only inside the style sheet;
    // breachRowColor and lengthRowColor read it back.
    row.text->setProperty("rowColor", color);
}

void PasswordStrengthIndicator::paintUnchecked(Row& row)
{
    const AppTheme& theme = currentTheme();
    const QColor color = theme.scheme.onSurfaceVariant.isValid() ? theme.scheme.onSurfaceVariant
                                                                 : theme.scheme.onSurface;
    row.icon->setCodePoint(ShellIcons::helpOutline);
    row.icon->setColor(color);
    row.text->setText(browserText("auth.passwordStrength.breachNotChecked"));
    row.text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    row.text->setProperty("rowColor", color);
}

QString PasswordStrengthIndicator::levelText() const
{
    return m_level->text();
}

int PasswordStrengthIndicator::filledSegments() const
{
    return static_cast<int>(m_inputs.strength) + 1;
}

QString PasswordStrengthIndicator::breachRowText() const
{
    return m_breach.text->text();
}

QColor PasswordStrengthIndicator::breachRowColor() const
{
    return m_breach.text->property("rowColor").value<QColor>();
}

QColor PasswordStrengthIndicator::lengthRowColor() const
{
    return m_length.text->property("rowColor").value<QColor>();
}

LivePasswordEvaluation::LivePasswordEvaluation(Evaluate evaluate, std::function<void()> onChange)
    : m_evaluate(std::move(evaluate))
    , m_onChange(std::move(onChange))
{
}

LivePasswordEvaluation::Evaluate LivePasswordEvaluation::through(
    std::function<std::shared_ptr<PasswordValidationService>()> service)
{
    // The service is looked up on each evaluation, not when the function is made. The local
    // shared_ptr keeps it alive while validate is awaited. With no lookup function or no service
    // the StateError ends in evaluate's catch, so the panel keeps the local rating.
    return [service = std::move(service)](QString password) -> Task<PasswordValidationResult> {
        const auto validation = service ? service() : nullptr;
        if (!validation)
            throw StateError(QStringLiteral("No password policy"));
        co_return co_await validation->validate(password);
    };
}

// Cancelling the timer stops an evaluation that has not begun; the cleared flag stops one that is
// already waiting for its answer from touching the destroyed object.
LivePasswordEvaluation::~LivePasswordEvaluation()
{
    *m_alive = false;
    m_timer.cancel();
}

void LivePasswordEvaluation::textChanged(const QString& text)
{
    const QString trimmed = trimText(text);
    m_current = trimmed;
    m_timer.cancel();
    m_inputs.meetsMinLength = trimmed.size() >= strengthMinimumLength;
    // The level follows the text at once by the policy's own local rating (the breach check
    // waits for the pause): a stale "Weak" never stands beside two met requirements.
    if (!trimmed.isEmpty())
        m_inputs.strength = PasswordValidationService::calculateStrength(trimmed);
    // Empty text is never sent to the policy, so no later answer would clear the old findings;
    // they are reset here.
    if (trimmed.isEmpty()) {
        m_inputs.strength = PasswordStrength::weak;
        m_inputs.suggestions.clear();
        m_inputs.isBreached = false;
        m_inputs.breachUnchecked = false;
    }
    if (m_onChange)
        m_onChange();
    // The text is captured by value, so the evaluation runs for the text that started this pause
    // and can compare it with m_current afterwards.
    m_timer = Scheduler::current().singleShot(Scheduler::Milliseconds { 500 }, [this, trimmed] {
        if (!trimmed.isEmpty())
            evaluate(trimmed).then([](const Task<void>&) {});
    });
}

Task<void> LivePasswordEvaluation::evaluate(QString trimmed)
{
    // A copy held by the coroutine itself: m_alive can't be read after the wait, since the object
    // may be gone by then.
    const std::shared_ptr<bool> alive = m_alive;
    try {
        if (!m_evaluate)
            co_return;
        const PasswordValidationResult result = co_await m_evaluate(trimmed);
        // The flag is tested first because m_current is a member. If "abc" was sent and the field
        // now holds "abcd", the answer for "abc" is dropped; if the text was changed and typed
        // back, it still counts.
        if (!*alive || m_current != trimmed)
            co_return;
        m_inputs.strength = result.strength;
        m_inputs.isBreached = result.isBreached;
        m_inputs.breachUnchecked = result.breachUnchecked;
        m_inputs.suggestions = result.suggestions;
        if (m_onChange)
            m_onChange();
    } catch (...) {
        // The display stays as it was.
    }
}

} // namespace velmora
