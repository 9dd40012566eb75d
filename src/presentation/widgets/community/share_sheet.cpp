#include "presentation/widgets/community/share_sheet.h"

#include "presentation/dialogs/dialog_task.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/community/community_parts.h"
#include "presentation/widgets/foundation/app_sheet.h"

#include "core/platform_errors.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace velmora {

namespace Icons = CommunityParts::Icons;

namespace {

QPushButton* sheetButton(char32_t glyph, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setIcon(CommunityParts::glyphIcon(glyph, currentTheme().scheme.onSurface, 20));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ShareSheetPanel::ShareSheetPanel(
    QString shareText, QString subject, std::optional<SharedFile> file, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(shareText))
    , m_file(std::move(file))
{
    setObjectName(QStringLiteral("ShareSheetPanel"));
    const AppTheme& theme = currentTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(12);
    auto* title = new QLabel(CommunityParts::text("community.share.sheetTitle"), this);
    title->setFont(theme.texts.titleLarge.font());
    column->addWidget(title);
    // User-written titles and names arrive inside the subject and text: plain text only.
    auto* subjectLine = new QLabel(this);
    subjectLine->setTextFormat(Qt::PlainText);
    subjectLine->setText(subject.section(QLatin1Char('\n'), 0, 0));
    subjectLine->setFont(theme.texts.titleSmall.font());
    subjectLine->setWordWrap(true);
    column->addWidget(subjectLine);
    auto* body = new QLabel(this);
    body->setObjectName(QStringLiteral("shareText"));
    body->setTextFormat(Qt::PlainText);
    body->setText(m_text);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name()));
    column->addWidget(body);
    if (m_file) {
        auto* fileLine = new QLabel(this);
        fileLine->setTextFormat(Qt::PlainText);
        fileLine->setText(
            QFileInfo(m_file->path).fileName() + QStringLiteral(" · ") + m_file->contentType);
        column->addWidget(fileLine);
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_copy = sheetButton(Icons::copy, CommunityParts::text("community.share.copy"), this);
    QObject::connect(m_copy, &QPushButton::clicked, this, [this] { copy(); });
    row->addWidget(m_copy);
    if (m_file) {
        auto* save
            = sheetButton(Icons::save, CommunityParts::text("community.share.saveCopy"), this);
        QPointer<ShareSheetPanel> self(this);
        QObject::connect(save, &QPushButton::clicked, this, [this] {
            Task<void> saving = saveCopy();
            saving.then([](const Task<void>& done) { (void)done.error(); });
        });
        row->addWidget(save);
        auto* folder = sheetButton(
            Icons::folderOpen, CommunityParts::text("community.share.showInFolder"), this);
        QObject::connect(folder, &QPushButton::clicked, this, [this] { showInFolder(); });
        row->addWidget(folder);
    }
    row->addStretch(1);
    auto* close = new QPushButton(CommunityParts::text("general.close"), this);
    close->setCursor(Qt::PointingHandCursor);
    QObject::connect(close, &QPushButton::clicked, this, [this] { popModalOf(this); });
    row->addWidget(close);
    column->addLayout(row);
    m_status = new QLabel(this);
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->hide();
    column->addWidget(m_status);
}

void ShareSheetPanel::copy()
{
    QGuiApplication::clipboard()->setText(m_text);
    m_copy->setText(CommunityParts::text("community.share.copied"));
}

bool ShareSheetPanel::saveCopyTo(const QString& target)
{
    if (!m_file || target.isEmpty())
        return false;
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(m_file->path).absoluteFilePath())
        return true;
    // The dialog has asked before replacing.
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    if (!QFile::copy(m_file->path, target))
        return false;
    QFile::setPermissions(target,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    return true;
}

Task<void> ShareSheetPanel::saveCopy()
{
    if (!m_file)
        co_return;
    QPointer<ShareSheetPanel> self(this);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    auto* dialog = new QFileDialog(window(), CommunityParts::text("community.share.saveCopy"),
        QDir(folder).filePath(QFileInfo(m_file->path).fileName()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await openDialog(*dialog);
    if (!self || result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
        co_return;
    const QString target = guard->selectedFiles().front();
    const bool saved = saveCopyTo(target);
    m_status->setText(saved
            ? CommunityParts::text("community.share.saved", { { QStringLiteral("path"), target } })
            : CommunityParts::text(
                "community.failedToSave", { { QStringLiteral("error"), target } }));
    m_status->show();
}

void ShareSheetPanel::showInFolder()
{
    if (m_file)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_file->path).absolutePath()));
}

QString ShareSheetPanel::status() const
{
    return m_status->isVisible() ? m_status->text() : QString();
}

InWindowShareSheet::InWindowShareSheet(ContextSource context)
    : m_context(std::move(context))
{
}

Task<void> InWindowShareSheet::share(
    QString shareText, QString subject, std::optional<SharedFile> file)
{
    QWidget* context = m_context ? m_context() : nullptr;
    if (!context)
        throw StateError(QStringLiteral("No window to show the share sheet in"));
    auto* panel = new ShareSheetPanel(std::move(shareText), std::move(subject), std::move(file));
    Task<std::any> closed = showAppSheet(context, panel);
    co_await closed;
}

} // namespace velmora
