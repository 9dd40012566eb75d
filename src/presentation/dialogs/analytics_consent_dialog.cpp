#include "presentation/dialogs/analytics_consent_dialog.h"

#include "data/providers/consent_provider.h"
#include "i18n/error_texts.h"
#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/widgets/common/startup_style.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/language_follower.h"
#include "presentation/widgets/foundation/ui_text.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {
// Material icon "bar_chart".
constexpr char32_t kUsageIcon = 0xE26B;

// A check box drawn as a switch: its label on the left, a track with a round thumb on the right,
// the accent colour when on and a light outline when off, so both states read on the dark card.
class ConsentSwitch final : public QCheckBox {
public:
    ConsentSwitch()
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        return { fontMetrics().horizontalAdvance(text()) + kTrackWidth + 16,
            std::max(kTrackHeight + 4, fontMetrics().height() + 4) };
    }
    QSize minimumSizeHint() const override { return { kTrackWidth + 16, sizeHint().height() }; }

protected:
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF track(
            width() - kTrackWidth - 1, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
        painter.setPen(QColor(0xFFFFFFFF));
        painter.setFont(font());
        painter.drawText(QRectF(0, 0, track.left() - 12, height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
        const double radius = track.height() / 2;
        const bool on = isChecked();
        painter.setPen(on ? Qt::NoPen : QPen(QColor::fromRgba(0xB3FFFFFF), 2));
        painter.setBrush(on ? QColor(0xFF29B6F6) : QColor::fromRgba(0x33FFFFFF));
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
        const double thumb = on ? track.height() - 6 : track.height() - 10;
        const double x = on ? track.right() - 3 - thumb : track.left() + 5;
        painter.setPen(Qt::NoPen);
        painter.setBrush(on ? QColor(0xFF0D0B1F) : QColor::fromRgba(0xE6FFFFFF));
        painter.drawEllipse(QRectF(x, track.center().y() - thumb / 2, thumb, thumb));
        if (hasFocus()) {
            painter.setPen(QPen(QColor(0xFF29B6F6), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(track.adjusted(-3, -3, 3, 3), radius + 3, radius + 3);
        }
    }

private:
    static constexpr int kTrackWidth = 44;
    static constexpr int kTrackHeight = 24;
};

// The switch's icon, the switch with its label, and the detail in small type beneath the label.
QWidget* switchRow(char32_t icon, QCheckBox* box, const char* detailKey)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(12);
    auto* glyph = new IconLabel(icon, 22);
    glyph->setColor(QColor(0xFF29B6F6));
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(box);
    auto* small = followedText(new QLabel(), detailKey);
    small->setWordWrap(true);
    QFont font = small->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    small->setFont(font);
    small->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 166); padding-right: 60px;"));
    column->addWidget(small);
    layout->addLayout(column, 1);
    return row;
}
} // namespace

AnalyticsConsentDialog::AnalyticsConsentDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent)
    , m_container(&container)
{
    setObjectName(QStringLiteral("AnalyticsConsentDialog"));
    const auto entitle = [this] { setWindowTitle(uiText("settings.privacy.consentDialogTitle")); };
    entitle();
    followLanguage(this, entitle);
    setModal(true);
    setMinimumWidth(520);
    setStyleSheet(QStringLiteral(
        "QLabel, QCheckBox { color: #FFFFFF; }"
        " QPushButton { padding: 8px 16px; border-radius: 14px; border: 1px solid #29B6F6;"
        " color: #FFFFFF; background: transparent; }"
        " QPushButton#accept { background: #29B6F6; color: #0D0B1F; border: none; }"));
    // An alert dialog's rounded ground; nothing is drawn in the corners around it.
    paintRoundedDialogGround(this, 28, QColor(0xFF1E1B33));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    auto* titleRow = new QHBoxLayout();
    titleRow->addWidget(
        new StartupIcon(StartupIcon::Kind::privacy, QColor::fromRgba(0xFF29B6F6), 28));
    auto* title = followedText(new QLabel(), "settings.privacy.consentDialogTitle");
    QFont titleFont = title->font();
    titleFont.setPointSizeF(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);
    layout->addSpacing(12);

    auto* content = new QWidget();
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* body = followedText(new QLabel(), "settings.privacy.consentDialogBody");
    body->setWordWrap(true);
    contentLayout->addWidget(body);
    m_usage = followedText(new ConsentSwitch(), "settings.privacy.consentAnalyticsLabel");
    m_usage->setObjectName(QStringLiteral("usage"));
    contentLayout->addWidget(
        switchRow(kUsageIcon, m_usage, "settings.privacy.consentAnalyticsDetail"));
    auto* divider = new QFrame();
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 40);"));
    contentLayout->addWidget(divider);
    m_crash = followedText(new ConsentSwitch(), "settings.privacy.consentCrashlyticsLabel");
    m_crash->setObjectName(QStringLiteral("crash"));
    contentLayout->addWidget(
        switchRow(ShellIcons::bugReport, m_crash, "settings.privacy.consentCrashlyticsDetail"));
    auto* scroll = new QScrollArea();
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout->addWidget(scroll, 1);
    layout->addSpacing(16);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_decline = followedText(new QPushButton(), "settings.privacy.declineAll");
    m_decline->setObjectName(QStringLiteral("decline"));
    m_save = followedText(new QPushButton(), "settings.privacy.saveChoices");
    m_save->setObjectName(QStringLiteral("save"));
    m_accept = followedText(new QPushButton(), "settings.privacy.acceptAll");
    m_accept->setObjectName(QStringLiteral("accept"));
    // None is the default: Return elsewhere in the dialog presses nothing (keyPressEvent).
    for (QPushButton* button : { m_decline, m_save, m_accept }) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(m_decline, &QPushButton::clicked, this,
        [this] { run(m_container->notifier(analyticsConsentManagerProvider)->declineAll()); });
    connect(m_accept, &QPushButton::clicked, this,
        [this] { run(m_container->notifier(analyticsConsentManagerProvider)->acceptAll()); });
    connect(m_save, &QPushButton::clicked, this, [this] {
        const auto manager = m_container->notifier(analyticsConsentManagerProvider);
        const bool usage = m_usage->isChecked();
        const bool crash = m_crash->isChecked();
        run([](std::shared_ptr<AnalyticsConsentManager> m, bool u, bool c) -> Task<void> {
            co_await m->setAnalyticsConsent(u);
            co_await m->setCrashlyticsConsent(c);
            co_await m->markConsentAsked();
        }(manager, usage, crash));
    });
}

void AnalyticsConsentDialog::keyPressEvent(QKeyEvent* event)
{
    // Return on a focused button presses it, as Space does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        for (QPushButton* button : { m_decline, m_save, m_accept }) {
            if (focusWidget() == button && button->isEnabled()) {
                button->click();
                return;
            }
        }
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AnalyticsConsentDialog::run(Task<void> write)
{
    const QPointer<AnalyticsConsentDialog> self(this);
    write.then([self](const Task<void>& done) {
        // A failed write keeps the dialog open, so the user can answer again.
        if (done.error() || !self)
            return;
        self->accept();
    });
}

Task<void> AnalyticsConsentDialog::show(state::ProviderContainer& container, QWidget* parent)
{
    auto* dialog = new AnalyticsConsentDialog(container, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openDialog(*dialog);
}

} // namespace velmora
