/*
 * Turns the text of a time field into the link of one frame. The constructor prefills the field
 * from the captured position and keeps both the text and the position; confirm() hands all of them
 * to linkDialogTime(), stores the result in m_link and closes. A caller reads link() once the
 * dialog has finished.
 */
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/theme/rounded_clip.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"

#include "domain/video/youtube_playback.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

std::optional<int64_t> linkDialogTime(
    const QString& text, const QString& prefilled, std::optional<int64_t> capturedMs)
{
    // The text is coarser than the position. With 90,040 ms captured and "1:30.0" prefilled, an
    // untouched field gives back 90,040, while reading the text would give 90,000. Retyping the
    // same text counts as untouched.
    if (capturedMs && text == prefilled)
        return capturedMs;
    return parseVideoTime(text);
}

VideoLinkDialog::VideoLinkDialog(
    int64_t frameNumber, std::optional<int64_t> capturedMs, QWidget* parent)
    : QDialog(parent)
    , m_captured(capturedMs)
    , m_prefilled(capturedMs ? formatVideoTime(*capturedMs) : QString())
{
    setModal(true);
    setWindowTitle(editorText("fieldEditor.videoReference.linkTitle"));
    paintRoundedDialogGround(this, 28);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(10);
    auto* title = new QLabel(editorText("fieldEditor.videoReference.linkTitle"), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    column->addWidget(title);
    auto* frame = new QLabel(editorText("fieldEditor.videoReference.linkingFrame",
                                 { { "n", QString::number(frameNumber) } }),
        this);
    frame->setStyleSheet(QStringLiteral("color: %1;").arg(editorAccent(currentTheme()).name()));
    column->addWidget(frame);

    const auto field = [this, column](const QString& label, const QString& hint, const char* key) {
        auto* caption = new QLabel(label, this);
        caption->setStyleSheet(QStringLiteral("font-size: 12px;"));
        column->addWidget(caption);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(key));
        edit->setPlaceholderText(hint);
        edit->setAccessibleName(label);
        column->addWidget(edit);
        return edit;
    };
    m_time = field(editorText("fieldEditor.videoReference.videoTime"), QStringLiteral("1:30.0"),
        "video_anchor_time");
    m_time->setText(m_prefilled);
    m_label = field(editorText("fieldEditor.videoReference.labelOptional"),
        editorText("fieldEditor.videoReference.labelHint"), "video_anchor_label");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(editorText("general.cancel"), this);
    cancel->setProperty("buttonKind", QStringLiteral("text"));
    // Enter in either field, or on this button while it has the focus, must reach the default
    // button "Link" and not cancel.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    auto* link = new QPushButton(editorText("fieldEditor.videoReference.link"), this);
    link->setObjectName(QStringLiteral("video_anchor_confirm"));
    link->setProperty("buttonKind", QStringLiteral("filled"));
    link->setDefault(true);
    buttons->addWidget(link);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(link, &QPushButton::clicked, this, [this] { confirm(); });
    m_time->setFocus();
}

void VideoLinkDialog::confirm()
{
    const std::optional<int64_t> time = linkDialogTime(m_time->text(), m_prefilled, m_captured);
    // An unreadable time leaves the dialog open with both texts as typed, and m_link stays empty.
    if (!time)
        return;
    const QString label = m_label->text();
    // An empty label becomes no label at all; one of spaces only is kept as typed. The link must
    // be set before accept(), because accept() emits finished() and listeners read link() there.
    m_link = Link { *time, label.isEmpty() ? std::nullopt : std::optional<QString>(label) };
    accept();
}

} // namespace velmora
