/*
 * Shows the state of the app's updates in a notice banner, a dialog with release notes and two
 * settings tiles. The banner and the tiles watch the update providers and build their controls
 * anew from the state they read. Clicks go the other way, as detached tasks on the update
 * controller, whose new state then brings the next rebuild. The notes dialog is a coroutine that
 * waits for its window to close and then dismisses the notice through the same controller.
 * Callbacks hold a plain pointer to the provider container, which therefore has to outlive the
 * widgets.
 */
#include "presentation/widgets/update/update_widgets.h"
#include "presentation/theme/rounded_clip.h"

#include "data/providers/update/app_update_controller.h"
#include "data/services/update/update_settings.h"
#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_extensions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/external_link_opener.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/collapsing_slot.h"
#include "presentation/widgets/foundation/detached_task.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/sized_controls.h"
#include "presentation/widgets/tutorial/card_style.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <utility>
#include <vector>

namespace velmora {

using UpdateKind = AppUpdateStatus::Kind;

namespace {

constexpr char32_t updateIcon = outlined(ShellIcons::systemUpdateAlt);

// Asked for at the moment of use: the callbacks below capture the container and fetch the
// controller on a click, so they hold no reference to it in between.
AppUpdateController& controllerOf(state::ProviderContainer& container)
{
    return *container.notifier(appUpdateControllerProvider);
}

// A small circle filled to `progress`.
class UpdateProgressCircle final : public QWidget {
public:
    // The progress is a fraction, so 0.42 is read out as "42%". It is fixed for the life of the
    // widget; UpdateSettingsTile makes a new circle when it rebuilds for a new value.
    UpdateProgressCircle(double progress, QWidget* parent)
        : QWidget(parent)
        , m_progress(progress)
    {
        setFixedSize(22, 22);
        setObjectName(QStringLiteral("update-progress-circle"));
        setAccessibleName(QString::number(qRound(progress * 100)) + QLatin1Char('%'));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme& theme = currentTheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A stroke is centred on its path, so the 3 px pen reaches 1.5 px beyond this box. The
        // inset of 3 keeps it from being cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(3, 3, -3, -3);
        painter.setPen(QPen(withAlpha(theme.accent(), 0.2), 3));
        painter.drawEllipse(box);
        painter.setPen(QPen(theme.accent(), 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree from three o'clock, counter-clockwise. The
        // start of 90 * 16 is therefore the top and the minus sign turns clockwise: 0.25 gives
        // -1440, a quarter turn to the right. The clamp holds the arc to one full turn at most.
        painter.drawArc(
            box, 90 * 16, -static_cast<int>(std::clamp(m_progress, 0.0, 1.0) * 360 * 16));
    }

private:
    double m_progress;
};

// The turning circle of a check or a restart, the size of the filled one.
QWidget* updateSpinner()
{
    // Made without a parent, so the caller has to place it in a widget that takes it over. The
    // colour is read once, at creation.
    auto* ring = new BusyRing(16, 3);
    ring->setObjectName(QStringLiteral("update-spinner"));
    ring->setColor(currentTheme().accent());
    ring->setFixedSize(22, 22);
    return ring;
}

QPushButton* updateIconButton(
    QWidget* parent, const QString& key, char32_t glyph, const QString& tip)
{
    auto* button = card_style::keyedButton(parent, key, QString());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    const QColor onSurface = currentTheme().scheme.onSurface;
    // A radius of 14 is half the button's 28, which makes the hover ground a circle. HexArgb keeps
    // the alpha in the colour's name; the plain form would drop it and paint an opaque ground.
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; "
                                         "border-radius: 14px; }"
                                         "QPushButton:hover { background: %1; }")
                              .arg(withAlpha(onSurface, 0.08).name(QColor::HexArgb)));
    keepIconButtonSize(button, 28);
    auto* glyphLabel = new IconLabel(glyph, 16, button);
    glyphLabel->setColor(withAlpha(onSurface, button->isEnabled() ? 0.7 : 0.3));
    // Centres the 16 px glyph in the 28 px button: (28 - 16) / 2 = 6.
    glyphLabel->move(6, 6);
    return button;
}

// The banner's surface: the highest surface container, rounded.
class NoticeBody final : public QWidget {
public:
    // An empty `onTap` makes a plain surface without the hand cursor. The margins belong to the
    // widget but not to the painted surface, and a release within them does not count as a tap.
    NoticeBody(QMargins margins, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_margins(margins)
        , m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("update-notice-banner"));
        if (m_onTap)
            setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(currentTheme().scheme.surfaceContainerHighest);
        painter.drawRoundedRect(QRectF(rect().marginsRemoved(m_margins)), 10, 10);
    }
    // QWidget ignores a press by default, which would pass it on to the parent. Accepting it keeps
    // the click here, so that the release arrives here too.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        event->accept();
        // Judged where the button is let go: a press that is dragged off the surface before the
        // release does nothing.
        if (m_onTap && rect().marginsRemoved(m_margins).contains(event->position().toPoint()))
            m_onTap();
    }

private:
    QMargins m_margins;
    std::function<void()> m_onTap;
};

} // namespace

// Does nothing, and reports nothing, when the configured address is invalid or uses a scheme other
// than https.
void openUpdateDownloadPage(state::ProviderContainer& container)
{
    const QUrl page(UpdateSettings::downloadPageUrl());
    if (page.isValid() && page.scheme() == QStringLiteral("https"))
        openExternalLink(container, page);
}

UpdateNoticeBanner::UpdateNoticeBanner(
    state::ProviderContainer& container, QMargins margins, QWidget* parent)
    : HolderWidget(container, parent)
    , m_margins(margins)
    , m_slot(new CollapsingSlot(this))
{
    setObjectName(QStringLiteral("UpdateNoticeBanner"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The slot is laid out once and stays for the life of the banner; rebuilds swap just the body
    // inside it. It has to exist before the first rebuild below, which fills it.
    layout->addWidget(m_slot);
    rebuildNow();
}

QWidget* UpdateNoticeBanner::body() const
{
    return m_slot->child();
}

void UpdateNoticeBanner::rebuild()
{
    // Drops the watches of the previous run, as the calls below register them again. Both come
    // before the early returns, so a banner that shows nothing still hears of the next notice.
    clearWatches();
    const std::optional<UpdateNotice> notice = watch(updateNoticeProvider);
    const bool applying = watch(appUpdateControllerProvider).status.kind == UpdateKind::applying;
    if (!notice) {
        // Forgetting the key lets a notice for the same version be built afresh when it comes
        // back.
        m_shownKey.clear();
        m_slot->setChild(nullptr);
        return;
    }
    const bool ready = notice->kind == UpdateNotice::Kind::ready;
    // Relies on a ready notice carrying `staged` and the other kind carrying `whatsNew`.
    const QString version = ready ? notice->staged->version : notice->whatsNew->version;
    // Names what the body depends on: version 2.1.0 gives "ready:2.1.0", then
    // "ready:2.1.0:applying" once the restart begins. Whatever else should change the body on a
    // rebuild has to go into this key.
    const QString key = (ready ? QStringLiteral("ready:") : QStringLiteral("new:")) + version
        + (applying ? QStringLiteral(":applying") : QString());
    // The controller's state also changes for reasons the banner does not show. Keeping the body
    // then spares its buttons from being replaced under the pointer.
    if (key == m_shownKey && m_slot->child())
        return;
    m_shownKey = key;
    state::ProviderContainer* c = &container();
    // A copy for the tap callback, which runs long after the local `notice` is gone.
    const std::optional<WhatsNew> whatsNew = notice->whatsNew;
    QPointer<UpdateNoticeBanner> self(this);
    // A ready notice gets no tap action, since its own button does the work; the other kind opens
    // the notes from its whole surface.
    auto* body = new NoticeBody(m_margins,
        ready ? std::function<void()>() : std::function<void()>([c, whatsNew, self] {
            if (self && whatsNew)
                runDetached(showWhatsNewDialog(self, *c, *whatsNew));
        }),
        nullptr);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(body);
    // The same margins that NoticeBody leaves unpainted, so the content stays on the painted
    // surface.
    outer->setContentsMargins(m_margins);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(14, 10, 8, 10);
    line->setSpacing(12);
    outer->addLayout(line);
    auto* icon = new IconLabel(ready ? updateIcon : outlined(ShellIcons::autoAwesome), 22, body);
    // A theme without semantic colours falls back to its primary one.
    const QColor info = theme.semantic ? theme.semantic->info : theme.scheme.primary;
    icon->setColor(Tones::onContainer(info, theme.scheme.surfaceContainerHighest, 3.0));
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // One line, cut with an ellipsis.
    auto* title = new OneLineLabel(QString(), body);
    title->setObjectName(QStringLiteral("update-notice-title"));
    QFont titleFont = ThemeContext::texts(theme).titleSmall.font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    const QString titleText = ready
        ? editorText("appUpdate.readyTitle", { { "version", version } })
        : editorText("appUpdate.updatedTitle", { { "version", version } });
    title->setFullText(titleText);
    // The label may show a shortened title; the accessible name keeps the full one.
    title->setAccessibleName(titleText);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.scheme.onSurface.name()));
    texts->addWidget(title);
    QLabel* plainText = card_style::plainLabel(body, QStringLiteral("update-notice-text"));
    plainText->setText(
        ready ? editorText("appUpdate.readyBody") : editorText("appUpdate.updatedBody"));
    plainText->setFont(ThemeContext::texts(theme).bodySmall.font());
    plainText->setStyleSheet(
        QStringLiteral("color: %1;").arg(theme.scheme.onSurfaceVariant.name(QColor::HexArgb)));
    // The label is handed over with text, font and colour already set, and the result, not the
    // label itself, goes into the layout.
    texts->addWidget(linesLabelLike(plainText, 2));
    line->addLayout(texts, 1);
    if (ready) {
        // While the update is being applied the button stays in place, disabled and with its text
        // changed, so a second click cannot start another restart.
        auto* restart = card_style::keyedButton(body, QStringLiteral("update-notice-restart"),
            applying ? editorText("appUpdate.applying") : editorText("appUpdate.restart"));
        restart->setProperty("buttonKind", QStringLiteral("text"));
        restart->setStyleSheet(card_style::textButtonSheet(
            card_style::accentOn(theme.scheme.surfaceContainerHighest)));
        restart->setEnabled(!applying);
        // With the body as context the connection ends together with the body.
        QObject::connect(restart, &QPushButton::clicked, body,
            [c] { runDetached(controllerOf(*c).restartToUpdate()); });
        line->addWidget(restart, 0, Qt::AlignVCenter);
    }
    auto* close = updateIconButton(body, QStringLiteral("update-notice-dismiss"), ShellIcons::close,
        editorText("general.dismiss"));
    // Locked during the restart, so the notice cannot be dismissed halfway through.
    close->setEnabled(!applying);
    // The two kinds are dismissed by different calls. For the updated notice it is the one the
    // dialog makes on closing, so closing the banner unread ends it the same way as reading the
    // notes.
    QObject::connect(close, &QPushButton::clicked, body, [c, ready] {
        if (ready)
            runDetached(controllerOf(*c).dismiss());
        else
            runDetached(controllerOf(*c).dismissWhatsNew());
    });
    line->addWidget(close, 0, Qt::AlignVCenter);
    // Handed over last, when its content is complete; until then the body has no parent.
    m_slot->setChild(body);
}

namespace {

// Closes on Escape and on a press outside its frame, like a tap outside a sheet.
class WhatsNewDialog final : public QDialog {
public:
    using QDialog::QDialog;
};

// Covers the window under the notice: a press on it closes the notice as OK does. It stands in
// for the window's modality, which would swallow that press unseen.
class OutsideTapBarrier final : public QWidget {
public:
    // Lies over the window's whole area as its child. raise() puts it above the siblings that
    // exist now, and show() is needed because a child added to a visible window starts hidden.
    OutsideTapBarrier(QWidget* window, QDialog* dialog)
        : QWidget(window)
        , m_dialog(dialog)
    {
        setObjectName(QStringLiteral("whats-new-barrier"));
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window already has its new size when this event arrives, so rect() is current.
        // Returning false lets the window handle the event as well.
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        return false;
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        event->accept();
        // The pointer turns null once the dialog is deleted, so a late press is merely swallowed.
        if (m_dialog)
            m_dialog->accept();
    }
    // An ignored wheel event would travel on to the window behind.
    void wheelEvent(QWheelEvent* event) override { event->accept(); }

private:
    QPointer<QDialog> m_dialog;
};

} // namespace

// A coroutine that stays suspended while the dialog is open. It holds its own copy of `whatsNew`;
// `container` is a reference and must live until the task ends.
Task<void> showWhatsNewDialog(
    QWidget* context, state::ProviderContainer& container, WhatsNew whatsNew)
{
    const AppTheme& theme = currentTheme();
    auto* dialog = new WhatsNewDialog(context ? context->window() : nullptr);
    // The dialog deletes itself after closing, so nothing here has to free it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("whats-new-dialog"));
    const QString title
        = editorText("appUpdate.whatsNewTitle", { { "version", whatsNew.version } });
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(520);
    paintRoundedDialogGround(dialog, 28, theme.scheme.surfaceContainerHigh);
    dialog->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(theme.scheme.onSurface.name()));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    auto* heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("whats-new-title"));
    heading->setFont(ThemeContext::texts(theme).headlineSmall.font());
    layout->addWidget(heading);
    // Missing notes and notes of nothing but white space are treated alike and give the "no notes"
    // line.
    const QString notes = whatsNew.notesMarkdown.value_or(QString()).trimmed();
    if (notes.isEmpty()) {
        auto* none = new QLabel(editorText("appUpdate.noNotes"), dialog);
        none->setObjectName(QStringLiteral("whats-new-empty"));
        none->setFont(ThemeContext::texts(theme).bodyMedium.font());
        layout->addWidget(none);
    } else {
        auto* view = new QTextBrowser(dialog);
        view->setObjectName(QStringLiteral("whats-new-notes"));
        // Links in the notes are shown, never followed.
        view->setOpenLinks(false);
        view->setOpenExternalLinks(false);
        view->setFixedHeight(400);
        view->setFrameShape(QFrame::NoFrame);
        const TextTheme& texts = ThemeContext::texts(theme);
        // The view hands its own font to the document whenever its font changes (a style sheet
        // polishing it does): the notes' small body font is the view's, not only the document's.
        view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; color: %1; }")
                                .arg(theme.scheme.onSurface.name()));
        view->setFont(texts.bodySmall.font());
        view->document()->setDefaultFont(texts.bodySmall.font());
        view->document()->setMarkdown(notes);
        // Has to follow setMarkdown(), which replaces the content and its formats. Each block's
        // format is copied, changed and set back, so that list indents and heading levels survive.
        // The first block gets no extra top margin even if it is a heading, which avoids a gap at
        // the top.
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            QTextBlockFormat format = block.blockFormat();
            const int level = format.headingLevel();
            // Headings and paragraphs a little apart, so that sections read as sections.
            if (level > 0 && block != view->document()->begin())
                format.setTopMargin(14);
            format.setBottomMargin(6);
            QTextCursor cursor(block);
            cursor.setBlockFormat(format);
            if (level <= 0)
                continue;
            // Markdown scales a heading relative to the body with a size adjustment, which wins
            // over any size given with it: it is taken off for the title style's own.
            const QFont heading = (level == 1 ? texts.titleLarge
                    : level == 2              ? texts.titleMedium
                                              : texts.titleSmall)
                                      .font();
            // Changes size and weight alone on a copy, so italics and link formats stay. The title
            // fonts have to be sized in pixels: pixelSize() gives -1 for a font set in points.
            const auto restyled = [&heading](QTextCharFormat characters) {
                characters.clearProperty(QTextFormat::FontSizeAdjustment);
                characters.setProperty(QTextFormat::FontPixelSize, heading.pixelSize());
                characters.setFontWeight(heading.weight());
                return characters;
            };
            // The pieces first: a new format may join or split them.
            std::vector<std::pair<QTextCursor, QTextCharFormat>> pieces;
            // A heading "New *fast* export" at the start of the notes has three fragments, at 0 to
            // 4, 4 to 8 and 8 to 15, each with its own format. A cursor is kept for each, as the
            // block's iterator cannot be relied on once formats change.
            for (auto piece = block.begin(); !piece.atEnd(); ++piece) {
                const QTextFragment fragment = piece.fragment();
                QTextCursor span(view->document());
                span.setPosition(fragment.position());
                span.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                pieces.emplace_back(span, restyled(fragment.charFormat()));
            }
            for (auto& [span, characters] : pieces)
                span.setCharFormat(characters);
            // The block's own character format is separate from those of its fragments and needs
            // the same change.
            cursor.setBlockCharFormat(restyled(block.charFormat()));
        }
        layout->addWidget(view);
    }
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* ok = buttons->addButton(editorText("general.ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("whats-new-ok"));
    ok->setProperty("buttonKind", QStringLiteral("text"));
    ok->setStyleSheet(card_style::textButtonSheet(theme.accentText()));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);
    const Completer<void> closed;
    // QDialog emits `finished` for acceptance and rejection alike, so OK, Escape and a press on
    // the barrier all resume the coroutine. The check keeps a repeated signal from completing it
    // twice.
    QObject::connect(dialog, &QDialog::finished, dialog, [closed] {
        if (!closed.isCompleted())
            closed.complete();
    });
    QWidget* window = context ? context->window() : nullptr;
    if (window) {
        dialog->setWindowModality(Qt::NonModal);
        auto* barrier = new OutsideTapBarrier(window, dialog);
        // A press on the barrier closes the dialog from inside the barrier's own event handler.
        // Deleting it at once would destroy the object whose method is still running, so it goes
        // later.
        QObject::connect(dialog, &QDialog::finished, barrier, &QObject::deleteLater);
        dialog->show();
    } else {
        // Without a window there is nothing to lay a barrier over, and open() shows the dialog as
        // a modal one.
        dialog->open();
    }
    // From here on neither `context` nor `dialog` may be used, as both may be gone when the
    // coroutine resumes.
    co_await closed.task();
    // Reached however the dialog was closed, so Escape dismisses the notice just as OK does.
    co_await controllerOf(container).dismissWhatsNew();
}

UpdateSettingsTile::UpdateSettingsTile(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("UpdateSettingsTile"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuildNow();
}

void UpdateSettingsTile::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
}

void UpdateSettingsTile::rebuild()
{
    // There is no key here as in the banner: a change of the watched state replaces the controls,
    // which is how the progress circle advances during a download.
    clearWatches();
    const AppUpdateStatus status = watch(appUpdateControllerProvider).status;
    // The constructor installed a QVBoxLayout, which makes the cast valid. It is needed for the
    // addWidget() overload with an alignment used at the end.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Out of the tree at once, so that no lookup finds the old controls.
            widget->setParent(nullptr);
            // Deferred because the rebuild may have been set off by a click in this very control.
            widget->deleteLater();
        }
        // takeAt() passes ownership of the item to the caller. The item is separate from its
        // widget, so the two are freed separately.
        delete item;
    }
    state::ProviderContainer* c = &container();
    // A folder that cannot be written to is the one unsupported case that stays visible, since the
    // user can still fetch the new release by hand. The old controls are already gone here, so a
    // hidden tile keeps none.
    if (status.kind == UpdateKind::unsupported
        && status.reason != UpdateUnsupportedReason::notWritable) {
        setVisible(false);
        return;
    }
    setVisible(true);
    SettingsRow::Content content;
    content.icon = updateIcon;
    content.title = editorText("appUpdate.checkTitle");
    // A function rather than one shared widget: a glyph is created just in the cases that use it,
    // so the others leave none without an owner.
    const auto refresh = [] {
        auto* glyph = new IconLabel(ShellIcons::refresh, 22);
        glyph->setColor(currentTheme().scheme.onSurfaceVariant);
        return glyph;
    };
    const auto check = [c] { runDetached(controllerOf(*c).checkNow()); };
    // Cases that set no `onTap` leave the row without an action: there is nothing to start during
    // a check, a download or a restart, and the ready state has its own button.
    switch (status.kind) {
    case UpdateKind::unsupported: {
        content.subtitle = editorText("appUpdate.unwritable");
        auto* glyph = new IconLabel(ShellIcons::openInNew, 22);
        glyph->setColor(currentTheme().scheme.onSurfaceVariant);
        content.trailing = glyph;
        content.onTap = [c] { openUpdateDownloadPage(*c); };
        break;
    }
    case UpdateKind::idle:
        content.subtitle = editorText("appUpdate.checkSubtitle");
        content.trailing = refresh();
        content.onTap = check;
        break;
    case UpdateKind::checking:
        content.subtitle = editorText("appUpdate.checking");
        content.trailing = updateSpinner();
        break;
    case UpdateKind::downloading:
        content.subtitle = editorText("appUpdate.downloading");
        content.trailing = new UpdateProgressCircle(status.progress, nullptr);
        break;
    case UpdateKind::ready: {
        // Without a staged update the version is empty and the subtitle is still built.
        const QString version = status.staged ? status.staged->version : QString();
        content.subtitle = editorText("appUpdate.readySubtitle", { { "version", version } });
        auto* restart = card_style::keyedButton(
            nullptr, QStringLiteral("update-settings-restart"), editorText("appUpdate.restart"));
        restart->setProperty("buttonKind", QStringLiteral("tonal"));
        QObject::connect(restart, &QPushButton::clicked, restart,
            [c] { runDetached(controllerOf(*c).restartToUpdate()); });
        content.trailing = restart;
        break;
    }
    case UpdateKind::applying:
        content.subtitle = editorText("appUpdate.applying");
        content.trailing = updateSpinner();
        break;
    case UpdateKind::upToDate:
        content.subtitle = editorText("appUpdate.upToDate");
        content.trailing = refresh();
        content.onTap = check;
        break;
    case UpdateKind::failed:
        content.subtitle = editorText("appUpdate.failed");
        content.trailing = refresh();
        content.onTap = check;
        break;
    }
    // `content` is moved from here and must not be read afterwards.
    auto* row = new SettingsRow(std::move(content), this);
    row->setObjectName(QStringLiteral("update-settings-tile"));
    layout->addWidget(row);
    // A failure offers two ways on: tapping the row checks again, this button opens the download
    // page.
    if (status.kind == UpdateKind::failed) {
        auto* site = card_style::keyedButton(
            this, QStringLiteral("update-settings-site"), editorText("appUpdate.downloadFromSite"));
        // Drawn at 18 px to match the icon size set next; the button's default icon size may
        // differ.
        site->setIcon(iconOfGlyph(ShellIcons::openInNew, currentTheme().accentText(), 18));
        site->setIconSize(QSize(18, 18));
        site->setProperty("buttonKind", QStringLiteral("text"));
        site->setStyleSheet(card_style::textButtonSheet(currentTheme().accentText()));
        QObject::connect(site, &QPushButton::clicked, site, [c] { openUpdateDownloadPage(*c); });
        layout->addWidget(site, 0, Qt::AlignRight);
    }
}

BetaChannelTile::BetaChannelTile(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    setObjectName(QStringLiteral("BetaChannelTile"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuildNow();
}

void BetaChannelTile::rebuild()
{
    clearWatches();
    // A reference into the provider's state, read during this run alone; the switch's callback
    // captures the container pointer instead.
    const AppUpdateState& s = watch(appUpdateControllerProvider);
    auto* layout = this->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Out of the tree at once, so that no lookup finds the old controls.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // Hides the tile for every unsupported reason, even the unwritable folder for which
    // UpdateSettingsTile still shows a row.
    if (s.status.kind == UpdateKind::unsupported) {
        setVisible(false);
        return;
    }
    setVisible(true);
    state::ProviderContainer* c = &container();
    SettingsRow::Content content;
    content.icon = outlined(ShellIcons::science);
    content.title = editorText("appUpdate.betaTitle");
    content.subtitle = editorText("appUpdate.betaDescription");
    // The switch starts from the stored record, and a change goes to the controller alone. The
    // tile keeps no copy of the choice.
    content.trailing = settingsSwitch(s.record.betaChannel, editorText("appUpdate.betaTitle"),
        [c](bool on) { runDetached(controllerOf(*c).setBetaChannel(on)); });
    auto* row = new SettingsRow(std::move(content), this);
    row->setObjectName(QStringLiteral("update-beta-tile"));
    layout->addWidget(row);
}

} // namespace velmora
