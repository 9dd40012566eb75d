#include "presentation/dialogs/support_address_dialog.h"

#include "core/async/scheduler.h"
#include "i18n/error_texts.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/sized_controls.h"
#include "presentation/widgets/page_height_scroll.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace {

QString text(const char* key)
{
    return i18n::currentText(QString::fromLatin1(key));
}

// The text, selectable, beside a copy button.
QWidget* copyRow(const QString& value, const QFont& font, const QColor& color,
    const QString& tooltip, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(value, row);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    layout->addWidget(label, 1, Qt::AlignTop);
    auto* copy = new QPushButton(QString(QChar(ushort(ShellIcons::contentCopy))), row);
    copy->setObjectName(QStringLiteral("copy"));
    copy->setProperty("buttonKind", QStringLiteral("text"));
    copy->setToolTip(tooltip);
    copy->setFont(iconFont(20, IconForm::outlined));
    keepIconButtonSize(copy, 40);
    QObject::connect(copy, &QPushButton::clicked, row, [row, value] {
        QGuiApplication::clipboard()->setText(value);
        showAppSnackBar(row, AppSnackKind::info, text("settings.support.copied"));
    });
    layout->addWidget(copy, 0, Qt::AlignTop);
    return row;
}

} // namespace

QString supportAddress()
{
    const QString configured = qEnvironmentVariable("VELMORA_SUPPORT_EMAIL");
    return configured.isEmpty() ? QStringLiteral(VELMORA_SUPPORT_EMAIL) : configured;
}

SupportContact::SupportContact(Launcher launcher)
{
    if (!launcher) {
        m_launcher = [](const QString& link) { return openOnDesktop(link); };
        return;
    }
    m_launcher = [launcher = std::move(launcher)](
                     const QString& link) { return Task<bool>::ready(launcher(link)); };
}

SupportContact::SupportContact(LaterLauncher launcher)
    : m_launcher(std::move(launcher))
{
}

Task<bool> SupportContact::openOnDesktop(QString link, QString opener, int patienceMs)
{
    const QString program = QStandardPaths::findExecutable(opener);
    if (program.isEmpty())
        return Task<bool>::ready(QDesktopServices::openUrl(QUrl(link)));
    Completer<bool> done;
    Task<bool> answer = done.task();
    // A mail program kept in the foreground: the process is left to run and deletes itself.
    const TimerHandle patience
        = Scheduler::current().singleShot(Scheduler::Milliseconds(patienceMs), [done] {
              if (!done.isCompleted())
                  done.complete(true);
          });
    const auto answerWith = [done, patience](bool opened) {
        patience.cancel();
        if (!done.isCompleted())
            done.complete(opened);
    };
    auto* process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
        [process, answerWith](int code, QProcess::ExitStatus status) {
            answerWith(status == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, answerWith](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                answerWith(false);
                process->deleteLater();
            }
        });
    process->start(program, { link });
    return answer;
}

Task<void> SupportContact::open(QWidget* context, SupportDiagnostics diagnostics)
{
    const QPointer<QWidget> still(context);
    const QString body = buildSupportBody(text("settings.support.bodyHint"), diagnostics);
    const QString link
        = buildSupportMailto(supportAddress(), text("settings.support.subject"), body);
    bool launched = false;
    try {
        Task<bool> launching = m_launcher(link);
        launched = co_await launching;
    } catch (...) {
        launched = false;
    }
    if (launched || !still)
        co_return;
    co_await showSupportAddressDialog(still, diagnostics);
}

SupportAddressDialog::SupportAddressDialog(
    const QString& address, const SupportDiagnostics& diagnostics, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SupportAddressDialog"));
    const AppTheme& theme = currentTheme();
    setFixedWidth(440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(0);
    auto* title = new QLabel(text("settings.aboutSection.contactSupport"), this);
    title->setFont(theme.texts.headlineSmall.font());
    column->addWidget(title);
    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    auto* intro = new QLabel(text("settings.support.noMailApp"), content);
    intro->setWordWrap(true);
    intro->setFont(theme.texts.bodyMedium.font());
    lines->addWidget(intro);
    lines->addSpacing(12);
    lines->addWidget(copyRow(address, theme.texts.titleMedium.font(), theme.scheme.onSurface,
        text("settings.support.copyAddress"), content));
    lines->addSpacing(16);
    auto* hint = new QLabel(text("settings.support.detailsHint"), content);
    hint->setWordWrap(true);
    hint->setFont(theme.texts.bodySmall.font());
    hint->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    lines->addWidget(hint);
    lines->addSpacing(8);
    QFont mono = theme.texts.bodySmall.font();
    mono.setFamilies({ QStringLiteral("monospace") });
    mono.setStyleHint(QFont::Monospace);
    lines->addWidget(copyRow(diagnostics.render(), mono, theme.scheme.onSurfaceVariant,
        text("settings.support.copyDetails"), content));
    lines->addStretch(1);
    column->addSpacing(16);
    // As tall as the texts at the dialog's width while the window has room, scrolling once it is
    // shorter.
    auto* scroll = new PageHeightScroll(content, 440 - 48, QWIDGETSIZE_MAX, this);
    scroll->setObjectName(QStringLiteral("supportContent"));
    column->addWidget(scroll, 1);
    column->addSpacing(16);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* close = new QPushButton(text("general.close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setProperty("buttonKind", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, [this] { popModalOf(this); });
    actions->addWidget(close);
    column->addLayout(actions);
}

void SupportAddressDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(currentTheme().baseSurface);
    painter.drawRoundedRect(QRectF(rect()), 28, 28);
}

Task<void> showSupportAddressDialog(QWidget* context, const SupportDiagnostics& diagnostics)
{
    routing::Navigator* navigator = navigatorOf(context);
    if (!navigator)
        co_return;
    auto* dialog = new SupportAddressDialog(supportAddress(), diagnostics);
    dialog->adjustSize();
    co_await navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("support"), dialog, true);
}

} // namespace velmora
