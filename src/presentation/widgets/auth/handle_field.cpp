/*
 * Holds the handle input, which checks its text locally and then asks whether the handle is free.
 * Each edit goes through onHandleChanged, which settles malformed and reserved handles at once and
 * delays the question for others; the reply comes back through checkAvailability to applyAnswer.
 * m_checking, m_available and m_error carry the state, and whatever changes them has to end in
 * showStatus, which redraws the line and suffix and notifies the owner. An empty m_available means
 * that no answer is known, which differs from false.
 */
#include "presentation/widgets/auth/handle_field.h"

#include "core/state/future_provider.h"
#include "core/state/provider_container.h"
#include "core/text.h"
#include "core/utils/handle_utils.h"
#include "data/providers/auth_provider.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/auth/auth_fields.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/sync/progress_mark.h"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>

namespace velmora {

namespace {

constexpr char32_t alternateEmail = 0xE0E6;
constexpr char32_t cancelGlyph = 0xE5C9;

// The same green in every theme, shared by the status text and the suffix icon.
QColor handleGreen()
{
    return QColor(0x2E, 0x7D, 0x32);
}

} // namespace

HandleField::HandleField(Options options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    m_field = authfields::labelledLineEdit(this, browserText("auth.handleLabel"), alternateEmail);
    m_field->setObjectName(QStringLiteral("handleField"));
    m_field->setPlaceholderText(browserText("auth.handleHint"));
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    static const QRegularExpression unwanted(QStringLiteral("[^a-z0-9_]"));
    // Unwanted characters are dropped, not converted: "Ann_1" becomes "nn_1".
    authfields::filterInput(m_field, unwanted);
    // The fixed at sign stands before the text, after the leading icon.
    auto* at = new QLabel(QStringLiteral("@"), m_field);
    at->setObjectName(QStringLiteral("handlePrefix"));
    // Clicks on the at sign go through to the field beneath it.
    at->setAttribute(Qt::WA_TransparentForMouseEvents);
    at->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                          .arg(currentTheme().scheme.onSurfaceVariant.name()));
    at->setGeometry(42, 0, 14, 44);
    m_field->setTextMargins(12, 0, 36, 0);
    m_suffixIcon = new IconLabel(ShellIcons::checkCircle, 20, m_field);
    m_suffixRing = new ProgressMark(18, m_field);
    m_suffixIcon->hide();
    m_suffixRing->hide();
    m_field->installEventFilter(this);
    // When the filter has just cleaned the text, its nested signal has already run
    // onHandleChanged; the outer signal still carries the original text and is skipped here.
    QObject::connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        static const QRegularExpression bad(QStringLiteral("[^a-z0-9_]"));
        if (!text.contains(bad))
            onHandleChanged();
    });
    QObject::connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (m_options.onSubmitted)
            m_options.onSubmitted();
    });
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("handleStatus"));
    m_status->setWordWrap(true);
    m_status->setFont(currentTheme().texts.bodySmall.font());
    layout()->addWidget(m_status);
    // This already calls onStateChanged, so the owner's callback has to cope with running before
    // the constructor has returned.
    showStatus();
}

// The container is held by reference and has to outlive the returned function. The subscription on
// the provider is kept across the wait and closed once the answer is in.
HandleField::Ask HandleField::askBackend(state::ProviderContainer& container)
{
    return [&container](QString handle) -> Task<bool> {
        const auto member = handleAvailabilityProvider(handle);
        auto keep = container.listen(member, [](const auto&, const auto&) {});
        const bool available = co_await container.readFuture(member);
        keep.close();
        co_return available;
    };
}

// A running checkAvailability holds its own share of the m_alive flag and sees there that the
// field is gone; the timer is cancelled because its callback captures this.
HandleField::~HandleField()
{
    *m_alive = false;
    m_timer.cancel();
}

QString HandleField::text() const
{
    return m_field->text();
}

// Signals are not blocked, so a text set here is filtered and checked like a typed one.
void HandleField::setText(const QString& text)
{
    m_field->setText(text);
}

// In a field of 300 by 44 the icon sits at x 268, y 12, and the ring, 2 px smaller, one pixel
// further in, so both share a centre. Events are passed on to the field in either case.
bool HandleField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::Resize) {
            const int y = (m_field->height() - 20) / 2;
            m_suffixIcon->setGeometry(m_field->width() - 32, y, 20, 20);
            m_suffixRing->setGeometry(m_field->width() - 31, y + 1, 18, 18);
        } else if (event->type() == QEvent::MouseButtonPress && m_options.onTouched) {
            m_options.onTouched();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HandleField::onHandleChanged()
{
    // The last validation's message stands until the text changes.
    m_error.reset();
    m_timer.cancel();
    const QString handle = trimText(m_field->text());
    if (handle.isEmpty()) {
        m_checking = false;
        m_available.reset();
    } else if (!HandleUtils::isValidFormat(handle) || HandleUtils::isReserved(handle)) {
        m_checking = false;
        m_available = false;
    } else {
        // The previous answer stays shown beside the ring until the new one comes.
        m_checking = true;
        // Every edit cancels the timer before this, so the question is asked only after 500 ms
        // without a change. The ring already turns during that wait.
        m_timer = Scheduler::current().singleShot(Scheduler::Milliseconds { 500 },
            [this, handle] { checkAvailability(handle).then([](const Task<void>&) {}); });
    }
    showStatus();
}

Task<void> HandleField::checkAvailability(QString handle)
{
    // Copied before the wait, because the field may be destroyed during it; after the wait no
    // member may be touched until this flag has been read.
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<bool> answer;
    try {
        answer = co_await m_options.ask(handle);
    } catch (...) {
        // A failed question counts as no answer, so the ring stops and the neutral hint returns
        // instead of an error.
        answer.reset();
    }
    if (*alive)
        applyAnswer(handle, answer);
}

void HandleField::applyAnswer(const QString& handle, std::optional<bool> available)
{
    // Drops late replies: if "anna" was asked and the field now holds "annab", the reply is
    // ignored and the newer check goes on.
    if (trimText(m_field->text()) != handle)
        return;
    // If the text was changed and then changed back, a second question for the same handle may be
    // waiting; this answer makes it needless.
    m_timer.cancel();
    m_checking = false;
    m_available = available;
    showStatus();
}

void HandleField::markUnavailable()
{
    m_timer.cancel();
    m_checking = false;
    m_available = false;
    showStatus();
}

// Only a known "taken" refuses a well-formed handle; an open or failed check does not. The message
// is kept in m_error, which overrides the live hint until the next edit.
std::optional<QString> HandleField::validate()
{
    const QString handle = trimText(m_field->text());
    if (handle.isEmpty())
        m_error = browserText("auth.handleRequired");
    else if (!HandleUtils::isValidFormat(handle))
        m_error = browserText("auth.handleInvalidFormat");
    else if (HandleUtils::isReserved(handle) || m_available == false)
        m_error = browserText("auth.handleTaken");
    else
        m_error.reset();
    showStatus();
    return m_error;
}

std::optional<QString> HandleField::validationError() const
{
    return m_error;
}

std::pair<QString, QColor> HandleField::hint() const
{
    const AppTheme& theme = currentTheme();
    const QColor muted = theme.scheme.onSurfaceVariant;
    const QColor error = theme.scheme.error;
    const QString handle = trimText(m_field->text());
    if (handle.isEmpty())
        return { browserText("auth.handleInvalidFormat"), muted };
    if (m_checking)
        return { browserText("auth.handleChecking"), muted };
    if (HandleUtils::isReserved(handle))
        return { browserText("auth.handleTaken"), error };
    // Finds the reason to show: "ab" is too short, 31 characters are too long, "1abc" does not
    // start with a letter. Anything else gets the general format text.
    if (!HandleUtils::isValidFormat(handle)) {
        if (handle.size() < 3)
            return { browserText("auth.handleTooShort"), error };
        if (handle.size() > 30)
            return { browserText("auth.handleTooLong"), error };
        const QChar first = handle.front();
        if (first >= QLatin1Char('a') && first <= QLatin1Char('z'))
            return { browserText("auth.handleInvalidFormat"), error };
        return { browserText("auth.handleMustStartWithLetter"), error };
    }
    if (m_available == true)
        return { browserText("auth.handleAvailable"), handleGreen() };
    // Tests for a missing answer, not for false; what remains after it is a handle known to be
    // taken.
    if (!m_available)
        return { browserText("auth.handleInvalidFormat"), muted };
    return { browserText("auth.handleTaken"), error };
}

QString HandleField::statusText() const
{
    return m_status->text();
}

QColor HandleField::statusColor() const
{
    return m_status->property("statusColor").value<QColor>();
}

// Checking comes before any answer still held from an earlier text, so ring and icon are not shown
// together.
QString HandleField::suffixState() const
{
    if (trimText(m_field->text()).isEmpty())
        return {};
    if (m_checking)
        return QStringLiteral("checking");
    if (m_available == true)
        return QStringLiteral("available");
    if (m_available == false)
        return QStringLiteral("unavailable");
    return {};
}

void HandleField::showStatus()
{
    auto [text, color] = hint();
    if (m_error) {
        text = *m_error;
        color = currentTheme().scheme.error;
    }
    m_status->setText(text);
    // Kept as a property because statusColor() could not easily read it back from the style sheet.
    m_status->setProperty("statusColor", color);
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    const QString suffix = suffixState();
    m_suffixRing->setVisible(suffix == QStringLiteral("checking"));
    m_suffixRing->setRunning(suffix == QStringLiteral("checking"));
    m_suffixIcon->setVisible(
        suffix == QStringLiteral("available") || suffix == QStringLiteral("unavailable"));
    if (suffix == QStringLiteral("available")) {
        m_suffixIcon->setCodePoint(ShellIcons::checkCircle);
        m_suffixIcon->setColor(handleGreen());
    } else if (suffix == QStringLiteral("unavailable")) {
        m_suffixIcon->setCodePoint(cancelGlyph);
        m_suffixIcon->setColor(currentTheme().scheme.error);
    }
    // Comes last, so the callback finds text, colour and suffix up to date. It runs on every
    // refresh, changed or not; calling validate() from it would lead back here without end.
    if (m_options.onStateChanged)
        m_options.onStateChanged();
}

} // namespace velmora
