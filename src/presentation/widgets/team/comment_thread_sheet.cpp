/*
 * Builds a sheet of comment threads as a stack of pages: the list at the bottom, and over it one
 * thread or the form for a new question. Pages call back into the sheet to open, replace or pop
 * pages, and read and change threads through the team's providers. The list and thread pages watch
 * those providers and rebuild their contents, while the question page builds its body on demand.
 * Slow work runs in coroutines that look whether their page is still shown before touching it
 * again. Message text is shown and written only while the encryption keys are open.
 */
#include "presentation/widgets/team/comment_thread_sheet.h"

#include "presentation/dialogs/sharing/encryption_unlock_dialog.h"
#include "presentation/routing/app_router.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/common/message_keys.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/sized_controls.h"
#include "presentation/widgets/sync/progress_mark.h"
#include "presentation/widgets/team/team_parts.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/current_team.h"
#include "data/providers/team/team_members.h"
#include "data/providers/team/team_threads.h"
#include "data/services/crypto/key_manager.h"
#include "data/services/team/team_hub_rules.h"

#include "i18n/date_skeleton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Compared with QString sizes, so it counts UTF-16 units: an emoji outside the basic plane takes
// two.
constexpr int kMaxBody = 2000;
constexpr char32_t addCommentIcon = 0xE266;
constexpr char32_t forumOutline = outlined(0xE0BF);

// The strategy's id goes first, then the plan's; a thread with neither gives an empty string,
// never a null optional.
QString anchorIdOf(const CommentThread& thread)
{
    return thread.strategyId() ? *thread.strategyId() : thread.planId().value_or(QString());
}

// Frames are stored from 0 and shown from 1: frame 4 reads as 5.
QString frameText(int64_t frameNumber)
{
    return teamText("comments.frameChip", { { QStringLiteral("frame"), frameNumber + 1 } });
}

QString messageCountText(int64_t count)
{
    return teamText("comments.messageCount", { { QStringLiteral("n"), count } });
}

// A missing key manager counts as locked. The provider is read, not watched, so pages must refresh
// themselves after an unlock.
bool keysOpen(state::ProviderContainer& container)
{
    const std::shared_ptr<KeyManager> keys = container.read(backendKeyManagerProvider);
    return keys && keys->hasActiveDek();
}

// Empties a layout, nested ones included, but leaves the layout itself in place for refilling.
// Stretches and spacers go with their items.
void clearThreadLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The widget may be the button whose click led to this rebuild, so it is not deleted
            // on the spot. Hiding it keeps it from showing beside its replacement until the event
            // loop deletes it.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearThreadLayout(inner);
        }
        // `takeAt` hands the item over to the caller. For a widget this frees just the layout's
        // wrapper; for a nested layout the item is that layout, emptied above.
        delete item;
    }
}

// A turning arc while something loads or sends.
ProgressMark* busyMark(int size, QWidget* parent)
{
    auto* mark = new ProgressMark(size, parent);
    mark->setAccessibleName(teamText("general.loading"));
    mark->setRunning(true);
    return mark;
}

QPushButton* threadIconButton(char32_t glyph, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; border: none; border-radius: 20px; }"));
    keepIconButtonSize(button, 40);
    button->setAccessibleName(label);
    button->setToolTip(label);
    auto* icon = new IconLabel(glyph, 22, button);
    icon->setColor(currentTheme().scheme.onSurface);
    // Centres the 22 pixel glyph in the 40 pixel button: (40 - 22) / 2 = 9 on each side.
    icon->setGeometry(9, 9, 22, 22);
    // The label covers part of the button; without this it would be the one to receive clicks on
    // the glyph.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

// A plain-text composer that keeps to the body limit and shows from `least` to four lines:
// Return sends, Shift+Return starts a new line.
QPlainTextEdit* composer(int least, std::function<void()> send, QWidget* parent)
{
    auto* field = new QPlainTextEdit(parent);
    field->setPlaceholderText(teamText("comments.composerHint"));
    field->setAccessibleName(teamText("comments.composerHint"));
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the field.
    field->setTabChangesFocus(true);
    MessageKeys::attach(field, { .onSend = std::move(send), .maxLength = kMaxBody });
    MessageKeys::fitLines(field, least, 4);
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, least] {
        const QString text = field->toPlainText();
        if (text.size() > kMaxBody) {
            // Setting the text emits `textChanged` again from inside this handler. The inner run
            // sees exactly 2000 characters, which is not over the limit, so the recursion ends
            // there. A paste that brings the text to 2500 is cut to its first 2000.
            field->setPlainText(text.left(kMaxBody));
            // `setPlainText` puts the cursor at the start, so it is moved back to where typing
            // goes on.
            field->moveCursor(QTextCursor::End);
        }
        MessageKeys::fitLines(field, least, 4);
    });
    return field;
}

// The thread with `id` as the team's list holds it now, else `fallback`.
CommentThread currentThread(state::ProviderContainer& container, const CommentThread& fallback)
{
    // Returns a copy, so the result stays valid when the provider's state is replaced. The
    // fallback serves both a list that has not loaded and a thread that is not in it.
    const state::AsyncValue<TeamThreadsState> threads = container.read(teamThreadsProvider);
    if (threads.value()) {
        for (const CommentThread& thread : threads.value()->threads) {
            if (thread.id() == fallback.id())
                return thread;
        }
    }
    return fallback;
}

// The lock notice: the bodies are sealed under keys this device cannot open yet.
QWidget* lockedNotice(std::function<void()> unlock, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* notice = new QWidget(parent);
    notice->setObjectName(QStringLiteral("threadLockedNotice"));
    auto* column = new QVBoxLayout(notice);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    auto* lock = new IconLabel(team_icons::lock, 40, notice);
    lock->setColor(theme.scheme.onSurfaceVariant);
    column->addWidget(lock, 0, Qt::AlignHCenter);
    QLabel* text = teamLabel(teamText("comments.lockedNotice"), theme.texts.bodyMedium, notice,
        theme.scheme.onSurfaceVariant);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    QPushButton* button = teamButton(teamText("general.unlock"), "tonal", notice);
    button->setIcon(iconOfGlyph(ShellIcons::lockOpen, theme.scheme.onSurface, 18));
    // The callback lives in this connection, whose context is the notice, so it goes away together
    // with the notice.
    QObject::connect(button, &QPushButton::clicked, notice, std::move(unlock));
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return notice;
}

// Title (or the subject), and below it the subject and the frame when there is anything to say.
QWidget* subjectHeading(state::ProviderContainer& container, const std::optional<QString>& title,
    const QString& anchorType, const std::optional<QString>& anchorId,
    const std::optional<int64_t>& frameNumber, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* heading = new QWidget(parent);
    auto* column = new QVBoxLayout(heading);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Needed in both cases: without a title it is the first line itself, with one it moves to the
    // second line. A title and frame 4 give the title above "subject · frame 5"; with neither
    // title nor frame there is no second line.
    const QString subject = threadSubjectLabel(container, anchorType, anchorId);
    ThemeTextStyle first = theme.texts.titleMedium;
    first.weight = 600;
    QLabel* line = teamLabel(title ? *title : subject, first, heading, {}, false);
    line->setObjectName(QStringLiteral("threadSubject"));
    column->addWidget(line);
    QStringList parts;
    if (title)
        parts.append(subject);
    if (frameNumber)
        parts.append(frameText(*frameNumber));
    if (!parts.isEmpty())
        column->addWidget(teamLabel(parts.join(QStringLiteral(" · ")), theme.texts.bodySmall,
            heading, theme.scheme.onSurfaceVariant, false));
    return heading;
}

// Opens the unlock dialog for the signed-in address; completes when it closes.
Task<void> unlockAccount(routing::AppRouter& router)
{
    // Stays empty when nobody is signed in or the address is blank, so the dialog is not handed an
    // empty string as an address.
    std::optional<QString> email;
    if (const std::optional<BackendUser> user = router.container().read(currentUserProvider);
        user && !user->email.isEmpty())
        email = user->email;
    Task<void> showing = EncryptionUnlockDialog::show(router, std::move(email));
    co_await showing;
}

// ---- the thread list

class ThreadListPage : public HolderWidget {
public:
    // Sets up its watches once, before the first build; `rebuild` then uses plain reads. The
    // anchored list is watched when the sheet has an anchor id, the same condition under which
    // `rebuild` reads it.
    ThreadListPage(state::ProviderContainer& container, CommentThreadSheet& sheet)
        : HolderWidget(container, &sheet)
        , m_sheet(&sheet)
    {
        setObjectName(QStringLiteral("threadListPage"));
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(16, 8, 16, 16);
        m_column->setSpacing(8);
        watch(teamThreadsProvider);
        const ThreadAnchor& anchor = sheet.anchor();
        if (anchor.id)
            watch(threadsForAnchorProvider({ anchor.type.value_or(QString()), *anchor.id }));
        rebuildNow();
    }

protected:
    // Throws the whole page away and builds it again from the current state. With an anchor it
    // lists that subject's threads; without one it lists the team's threads except the archived
    // ones.
    void rebuild() override
    {
        clearThreadLayout(m_column);
        const AppTheme& theme = currentTheme();
        const ThreadAnchor& anchor = m_sheet->anchor();
        auto* header = new QHBoxLayout;
        ThemeTextStyle title = theme.texts.titleLarge;
        title.weight = 700;
        header->addWidget(teamLabel(teamText("comments.title"), title, this, {}, false), 1);
        // A question needs a subject to belong to, so the button exists just for an anchored
        // sheet.
        if (anchor.id) {
            QPushButton* ask = teamButton(teamText("comments.newQuestion"), "tonal", this);
            ask->setObjectName(QStringLiteral("askQuestionButton"));
            ask->setIcon(iconOfGlyph(addCommentIcon, theme.scheme.onSurface, 18));
            CommentThreadSheet* sheet = m_sheet;
            QObject::connect(
                ask, &QPushButton::clicked, this, [sheet] { sheet->openNewQuestion(); });
            header->addWidget(ask);
        }
        m_column->addLayout(header);

        // Read in the anchored case too, because the loading state and the read cursors come from
        // here.
        const state::AsyncValue<TeamThreadsState> held = container().read(teamThreadsProvider);
        std::vector<CommentThread> threads;
        if (anchor.id) {
            threads = container().read(
                threadsForAnchorProvider({ anchor.type.value_or(QString()), *anchor.id }));
        } else if (held.value()) {
            for (const CommentThread& thread : held.value()->threads) {
                if (thread.status() != CommentThreadStatus::archived)
                    threads.push_back(thread);
            }
        }
        if (threads.empty()) {
            m_column->addStretch(1);
            // The busy mark appears just when there is nothing to list, so threads already at hand
            // stay visible during a reload.
            if (held.isLoading()) {
                m_column->addWidget(busyMark(28, this), 0, Qt::AlignHCenter);
            } else {
                QLabel* empty
                    = teamLabel(teamText(anchor.id ? "comments.emptyAnchor" : "comments.empty"),
                        theme.texts.bodyMedium, this, theme.scheme.onSurfaceVariant);
                empty->setAlignment(Qt::AlignCenter);
                m_column->addWidget(empty);
            }
            m_column->addStretch(1);
            return;
        }
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("threadListScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral("#threadListScroll, #threadListScroll > QWidget > "
                                             "QWidget { background: transparent; }"));
        // Made without a parent; `setWidget` below hands it to the scroll area, which then owns
        // it.
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        // A named empty map, so that the reference below has something to bind to that lives until
        // the rows are built. Without a cursor, a thread that has a message counts as unread.
        const OrderedMap<QString, DateTime> noCursors;
        const OrderedMap<QString, DateTime>& cursors
            = held.value() ? held.value()->readCursors : noCursors;
        for (const CommentThread& thread : threads) {
            const DateTime* readAt = cursors.find(thread.id());
            rows->addWidget(threadTile(thread,
                readAt ? std::optional<DateTime>(*readAt) : std::nullopt, !anchor.id, list));
        }
        // Takes up the spare height, so a few rows stay at the top instead of spreading out.
        rows->addStretch(1);
        scroll->setWidget(list);
        m_column->addWidget(scroll, 1);
    }

private:
    // Builds one row. In the list of the whole team the subject is the title and the creator moves
    // to the second line; under an anchor the subject is the same for all rows, so the creator
    // becomes the title.
    QWidget* threadTile(const CommentThread& thread, const std::optional<DateTime>& readAt,
        bool showSubject, QWidget* parent)
    {
        const AppTheme& theme = currentTheme();
        const bool unread = threadUnread(thread, readAt);
        const bool resolved = thread.status() == CommentThreadStatus::resolved;
        CommentThreadSheet* sheet = m_sheet;
        // The lambda holds its own copy of the thread: the list it came from is local to `rebuild`
        // and gone by the time of a press.
        auto* tile = new PressFrame([sheet, thread] { sheet->openThread(thread); }, parent);
        tile->setObjectName(QStringLiteral("threadTile"));
        // The selector names this frame, so the style does not reach the labels inside it.
        tile->setStyleSheet(QStringLiteral("QFrame#threadTile { border-radius: 12px; }"));
        auto* line = new QHBoxLayout(tile);
        line->setContentsMargins(8, 10, 8, 10);
        line->setSpacing(14);
        auto* icon
            = new IconLabel(resolved ? ShellIcons::checkCircleOutline : forumOutline, 22, tile);
        icon->setColor(resolved ? theme.scheme.onSurfaceVariant : theme.accentText());
        line->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        const QString creator = container().read(memberDisplayLabelProvider(thread.createdBy()));
        ThemeTextStyle titleStyle = theme.texts.bodyLarge;
        titleStyle.weight = unread ? 700 : 500;
        const QString titleText = showSubject
            ? threadSubjectLabel(container(), thread.anchorType(), anchorIdOf(thread))
            : creator;
        QLabel* title = teamLabel(titleText, titleStyle, tile, {}, false);
        title->setObjectName(QStringLiteral("threadTitle"));
        texts->addWidget(title);
        QStringList parts;
        if (showSubject)
            parts.append(creator);
        if (thread.frameNumber())
            parts.append(frameText(*thread.frameNumber()));
        parts.append(messageCountText(thread.messageCount()));
        if (resolved)
            parts.append(teamText("comments.resolvedLabel"));
        texts->addWidget(teamLabel(parts.join(QStringLiteral(" · ")), theme.texts.bodySmall, tile,
            theme.scheme.onSurfaceVariant, false));
        line->addLayout(texts, 1);
        auto* trailing = new QVBoxLayout;
        trailing->setSpacing(4);
        // Shown in local time: the stored UTC day is the day before near midnight.
        const DateTime at = thread.lastMessageAt().value_or(thread.createdAt()).toLocal();
        // The day of the last message, or the day the thread was made while it has no message
        // time.
        trailing->addWidget(teamLabel(i18n::formatDateSkeleton(at, u"MMMd"), theme.texts.bodySmall,
                                tile, theme.scheme.onSurfaceVariant, false),
            0, Qt::AlignRight);
        if (unread) {
            auto* dot = new QFrame(tile);
            dot->setObjectName(QStringLiteral("unreadDot"));
            dot->setFixedSize(8, 8);
            // A scheme may come without a tertiary colour; its invalid value would name no usable
            // colour, so the primary one stands in.
            const QColor tint
                = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary : theme.scheme.primary;
            dot->setStyleSheet(
                QStringLiteral("QFrame#unreadDot { background: %1; border-radius: 4px; }")
                    .arg(tint.name()));
            trailing->addWidget(dot, 0, Qt::AlignRight);
        }
        trailing->addStretch(1);
        line->addLayout(trailing);
        // Title and details are separate labels, so the tile gets one name that a screen reader
        // can speak as a whole, with commas in place of the dots.
        QStringList spoken { titleText, parts.join(QStringLiteral(", ")) };
        tile->setAccessibleName(spoken.join(QStringLiteral(", ")));
        return tile;
    }

    CommentThreadSheet* m_sheet;
    QVBoxLayout* m_column;
};

// ---- one thread

class ThreadViewPage : public HolderWidget {
public:
    // Builds the fixed frame once: an empty header, an empty body and the reply row. `rebuild`
    // refills the first two and merely shows or hides parts of the third, so a half-typed reply
    // and its cursor survive each refresh.
    ThreadViewPage(
        state::ProviderContainer& container, CommentThreadSheet& sheet, CommentThread thread)
        : HolderWidget(container, &sheet)
        , m_sheet(&sheet)
        , m_first(thread)
        , m_copy(std::move(thread))
    {
        setObjectName(QStringLiteral("threadViewPage"));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(8, 4, 16, 12);
        outer->setSpacing(8);
        m_header = new QHBoxLayout;
        outer->addLayout(m_header);
        m_body = new QVBoxLayout;
        outer->addLayout(m_body, 1);
        m_composerRow = new QWidget(this);
        auto* row = new QHBoxLayout(m_composerRow);
        row->setContentsMargins(8, 0, 0, 0);
        row->setSpacing(8);
        m_reply = composer(
            1, [this] { runTeamAction(sendReply()); }, m_composerRow);
        m_reply->setObjectName(QStringLiteral("replyField"));
        row->addWidget(m_reply, 1);
        m_send = threadIconButton(ShellIcons::send, teamText("study.send"), m_composerRow);
        m_send->setObjectName(QStringLiteral("sendReplyButton"));
        QObject::connect(
            m_send, &QPushButton::clicked, this, [this] { runTeamAction(sendReply()); });
        row->addWidget(m_send, 0, Qt::AlignBottom);
        m_busy = busyMark(20, m_composerRow);
        // `busyMark` returns a mark that already turns; here it waits, stopped and hidden, until a
        // reply is being sent.
        m_busy->setRunning(false);
        m_busy->hide();
        row->addWidget(m_busy, 0, Qt::AlignBottom);
        outer->addWidget(m_composerRow);
        // These watches bring new messages, a change of status, the coach role and the team into
        // the page. They are set before the first build, which reads the same providers.
        watch(teamThreadsProvider);
        watch(isTeamCoachProvider);
        watch(currentTeamProvider);
        watch(threadMessagesProvider(m_first.id()));
        rebuildNow();
    }

    QPlainTextEdit* replyField() const { return m_reply; }

protected:
    void rebuild() override
    {
        const AppTheme& theme = currentTheme();
        // The team's list wins over `m_copy`, so a status changed elsewhere shows here; the copy
        // serves when the list does not hold the thread.
        const CommentThread thread = currentThread(container(), m_copy);
        const std::optional<QString> me = container().read(currentUserIdProvider);
        // A coach may close any thread, a member just their own. Both ids must be known: a thread
        // without a creator does not match a user without an id.
        const bool mayResolve = container().read(isTeamCoachProvider)
            || (me && thread.createdBy() && *thread.createdBy() == *me);
        // Any other status counts as closed, so an archived thread also shows the chip, offers
        // "reopen" and hides the reply row.
        const bool open = thread.status() == CommentThreadStatus::open;
        const state::AsyncValue<std::optional<Team>> team = container().read(currentTeamProvider);
        // Two levels are checked: the team may not have loaded, or may have loaded as none. Both
        // leave the reply row allowed; a loaded team is judged by the sunset rule at this moment.
        const bool writable = !team.value() || !*team.value()
            || TeamSunset::canWrite(**team.value(), DateTime::now());
        const bool locked = !keysOpen(container());

        clearThreadLayout(m_header);
        QPushButton* back = threadIconButton(ShellIcons::arrowBack, teamText("general.back"), this);
        CommentThreadSheet* sheet = m_sheet;
        // Popping deletes the page later, not at once, so the button may ask for it from inside
        // its own click.
        QObject::connect(back, &QPushButton::clicked, this, [sheet] { sheet->popPage(); });
        m_header->addWidget(back, 0, Qt::AlignTop);
        m_header->addWidget(subjectHeading(container(), std::nullopt, thread.anchorType(),
                                anchorIdOf(thread), thread.frameNumber(), this),
            1);
        if (!open) {
            auto* chip = new QWidget(this);
            chip->setObjectName(QStringLiteral("resolvedChip"));
            auto* chipRow = new QHBoxLayout(chip);
            chipRow->setContentsMargins(0, 0, 0, 0);
            chipRow->setSpacing(4);
            auto* mark = new IconLabel(ShellIcons::check, 14, chip);
            mark->setColor(theme.scheme.onSurfaceVariant);
            chipRow->addWidget(mark);
            chipRow->addWidget(teamLabel(teamText("comments.resolvedLabel"),
                theme.texts.labelMedium, chip, theme.scheme.onSurfaceVariant, false));
            m_header->addWidget(chip, 0, Qt::AlignVCenter);
        }
        if (mayResolve) {
            QPushButton* toggle
                = teamButton(teamText(open ? "comments.resolve" : "comments.reopen"), "text", this);
            toggle->setObjectName(QStringLiteral("resolveButton"));
            QObject::connect(
                toggle, &QPushButton::clicked, this, [this] { runTeamAction(toggleResolved()); });
            m_header->addWidget(toggle, 0, Qt::AlignVCenter);
        }

        clearThreadLayout(m_body);
        // The messages are not read in this branch; `unlock` has them fetched anew once the dialog
        // closes.
        if (locked) {
            m_body->addWidget(lockedNotice([this] { runTeamAction(unlock()); }, this), 1);
        } else {
            const state::AsyncValue<std::vector<TeamComment>> messages
                = container().read(threadMessagesProvider(m_first.id()));
            // Checked before the value, so an error is shown even if older messages are still held
            // along with it.
            if (messages.hasError()) {
                QLabel* error = teamLabel(teamText("general.error") + QStringLiteral(": ")
                        + teamFailureText(messages.error()),
                    theme.texts.bodyMedium, this, theme.scheme.error);
                error->setAlignment(Qt::AlignCenter);
                m_body->addWidget(error, 1);
            } else if (!messages.value()) {
                m_body->addStretch(1);
                m_body->addWidget(busyMark(28, this), 0, Qt::AlignHCenter);
                m_body->addStretch(1);
            } else {
                m_body->addWidget(messageList(*messages.value(), me), 1);
            }
        }
        // A reply needs an open thread, open keys and a team that may still write. The row is
        // hidden, not removed, so the draft is still there when it returns.
        m_composerRow->setVisible(open && !locked && writable);
        // The send button and the busy mark take turns in the same corner of the row.
        m_send->setVisible(!m_sending);
        m_busy->setVisible(m_sending);
        m_busy->setRunning(m_sending);
    }

private:
    // Lays the messages out as bubbles in the order given, the user's own on the right and the
    // others on the left. The scroll area is returned without a place; the caller adds it to the
    // body.
    QWidget* messageList(const std::vector<TeamComment>& messages, const std::optional<QString>& me)
    {
        const AppTheme& theme = currentTheme();
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("threadMessages"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setStyleSheet(QStringLiteral(
            "#threadMessages, #threadMessages > QWidget > QWidget { background: transparent; }"));
        auto* list = new QWidget;
        auto* column = new QVBoxLayout(list);
        column->setContentsMargins(8, 4, 8, 4);
        column->setSpacing(10);
        for (const TeamComment& message : messages) {
            // A message without an author, or a user whose id is unknown, puts the bubble on the
            // left.
            const bool mine = me && message.authorId() && *message.authorId() == *me;
            // A missing body is treated as deleted as well. The other branch below relies on this
            // when it dereferences the body.
            const bool deleted = message.deletedAt() || !message.body();
            auto* bubble = new QFrame(list);
            bubble->setObjectName(QStringLiteral("messageBubble"));
            bubble->setMaximumWidth(320);
            // Mine on a light wash of the tertiary colour, the others on the raised surface.
            QColor fill = theme.scheme.surfaceContainerHigh;
            if (mine) {
                const QColor tint = theme.scheme.tertiary.isValid() ? theme.scheme.tertiary
                                                                    : theme.scheme.primary;
                // Mixes 22 % of the tint into 78 % of the surface: a channel of 1.0 over 0.5 gives
                // 0.22 + 0.39 = 0.61. The mix is done here because `name()` below writes the
                // colour without its alpha, so a translucent tint would come out at full strength.
                fill = QColor::fromRgbF(tint.redF() * 0.22 + theme.scheme.surface.redF() * 0.78,
                    tint.greenF() * 0.22 + theme.scheme.surface.greenF() * 0.78,
                    tint.blueF() * 0.22 + theme.scheme.surface.blueF() * 0.78);
            }
            bubble->setStyleSheet(
                QStringLiteral("QFrame#messageBubble { background: %1; border-radius: 14px; }")
                    .arg(fill.name()));
            auto* inner = new QVBoxLayout(bubble);
            inner->setContentsMargins(12, 8, 12, 10);
            inner->setSpacing(4);
            // Day and time are both formatted from this local time, so they cannot disagree around
            // midnight.
            const DateTime at = message.createdAt().toLocal();
            const QString author = container().read(memberDisplayLabelProvider(message.authorId()));
            QLabel* head
                = teamLabel(author + QStringLiteral(" · ") + i18n::formatDateSkeleton(at, u"MMMd")
                        + QLatin1Char(' ') + i18n::formatDateSkeleton(at, u"jm"),
                    theme.texts.bodySmall, bubble, theme.scheme.onSurfaceVariant, false);
            inner->addWidget(head);
            if (deleted) {
                ThemeTextStyle italic = theme.texts.bodyMedium;
                QLabel* gone = teamLabel(teamText("comments.deletedMessage"), italic, bubble,
                    theme.scheme.onSurfaceVariant);
                QFont font = gone->font();
                font.setItalic(true);
                gone->setFont(font);
                inner->addWidget(gone);
            } else {
                // A word longer than the bubble breaks inside itself instead of being cut off.
                QLabel* body = teamBodyLabel(*message.body(), theme.texts.bodyMedium, bubble);
                body->setObjectName(QStringLiteral("messageBody"));
                // A wrapped label gets its height from a fixed width: as wide as the text
                // needs, at most the bubble's 320 less its padding.
                const int needed = std::max(body->fontMetrics().horizontalAdvance(*message.body()),
                                       head->fontMetrics().horizontalAdvance(head->text()))
                    + 4;
                // The padding is 12 on each side: 320 - 24 = 296. A body 100 wide under a head 150
                // wide gets 154, so the head sets the width of short messages; a body 900 wide
                // gets 296 and wraps.
                const int width = std::min(296, needed);
                body->setFixedWidth(width);
                // Reserves the height of all wrapped lines, so the layout cannot squeeze the label
                // and cut the last ones.
                body->setMinimumHeight(body->heightForWidth(width));
                inner->addWidget(body);
            }
            column->addWidget(bubble, 0, mine ? Qt::AlignRight : Qt::AlignLeft);
        }
        column->addStretch(1);
        scroll->setWidget(list);
        return scroll;
    }

    // Posts the trimmed text, with the send button swapped for the busy mark meanwhile. Blank text
    // is dropped without a message.
    Task<void> sendReply()
    {
        const QString text = m_reply->toPlainText().trimmed();
        // Return can still be pressed in the field while a reply is under way, so the flag is what
        // stops a second post.
        if (text.isEmpty() || m_sending)
            co_return;
        // Both are taken while the page surely exists. After the wait the page may be gone, and
        // `shown` is a local of the coroutine that can be asked without touching it.
        const StillShown shown = stillShown();
        AppSnack snack = AppSnack::of(this);
        // Set before the first wait, so a second call already finds it, and before the rebuild,
        // which reads it.
        m_sending = true;
        rebuildNow();
        bool sent = false;
        try {
            Task<void> posting
                = container().notifier(teamThreadsProvider)->postMessage(m_first.id(), text);
            co_await posting;
            // The outcome is kept in a local: members may be touched only after the check below.
            sent = true;
        } catch (...) {
        }
        if (!shown)
            co_return;
        // The field is cleared on success alone; after a failure the text stays for another try.
        if (sent)
            m_reply->clear();
        else
            snack.show(AppSnackKind::error, teamText("study.failedToSendFeedback"));
        // Must be reset before the rebuild, which brings the send button back.
        m_sending = false;
        rebuildNow();
    }

    // Resolves an open thread and reopens one in any other status. A failure is not caught here:
    // it leaves through the task that `runTeamAction` was given, and `m_copy` keeps the old
    // status.
    Task<void> toggleResolved()
    {
        const StillShown shown = stillShown();
        const CommentThread thread = currentThread(container(), m_copy);
        // Fixed before the wait, so the new status recorded below matches the call that was made
        // even if the list changes in between.
        const bool wasOpen = thread.status() == CommentThreadStatus::open;
        const auto threads = container().notifier(teamThreadsProvider);
        Task<void> changing
            = wasOpen ? threads->resolveThread(m_first.id()) : threads->reopenThread(m_first.id());
        co_await changing;
        if (!shown)
            co_return;
        // Brings the page's own copy up to date, so the header is right even when the team's list
        // does not hold this thread. Fields other than the status come from the state before the
        // call.
        CommentThread::Fields fields = thread.fields();
        fields.status = wasOpen ? CommentThreadStatus::resolved : CommentThreadStatus::open;
        m_copy = CommentThread(fields);
        rebuildNow();
    }

    Task<void> unlock()
    {
        const StillShown shown = stillShown();
        Task<void> unlocking = unlockAccount(m_sheet->router());
        co_await unlocking;
        if (!shown)
            co_return;
        // Drops what was held from the time the keys were locked, so the messages are read again.
        container().invalidate(threadMessagesProvider(m_first.id()));
        // The keys are not watched, so the page has to refresh itself. If the dialog was closed
        // without an unlock, the notice simply comes back.
        rebuildNow();
    }

    CommentThreadSheet* m_sheet;
    // Declared before `m_copy` on purpose: members are initialised in this order, and the
    // constructor copies `thread` here before moving it into the next one. Used for its id, which
    // stays the same while the copy changes.
    CommentThread m_first;
    // The thread as this page last knew it, used when the team's list has no entry for it.
    CommentThread m_copy;
    QHBoxLayout* m_header;
    QVBoxLayout* m_body;
    QWidget* m_composerRow;
    QPlainTextEdit* m_reply;
    QPushButton* m_send;
    ProgressMark* m_busy;
    // True from the start of a post until its outcome has been handled.
    bool m_sending = false;
};

// ---- a new question

class NewQuestionPage : public HolderWidget {
public:
    // Sets no watches: the header is built once, and the body by `buildBody`, here and again after
    // an unlock. A provider's change therefore cannot wipe a question being typed.
    NewQuestionPage(state::ProviderContainer& container, CommentThreadSheet& sheet)
        : HolderWidget(container, &sheet)
        , m_sheet(&sheet)
    {
        setObjectName(QStringLiteral("newQuestionPage"));
        const ThreadAnchor& anchor = sheet.anchor();
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(8, 4, 16, 12);
        outer->setSpacing(12);
        auto* header = new QHBoxLayout;
        QPushButton* back = threadIconButton(ShellIcons::arrowBack, teamText("general.back"), this);
        CommentThreadSheet* held = m_sheet;
        QObject::connect(back, &QPushButton::clicked, this, [held] { held->popPage(); });
        header->addWidget(back, 0, Qt::AlignTop);
        header->addWidget(subjectHeading(container, teamText("comments.newQuestion"),
                              anchor.type.value_or(QString()), anchor.id, anchor.frameNumber, this),
            1);
        outer->addLayout(header);
        // `buildBody` adds to this layout, so it has to be set before the call.
        m_outer = outer;
        buildBody();
    }

    // Null while the keys are locked, as the body then holds the notice and no field.
    QPlainTextEdit* field() const { return m_field; }

private:
    // The question field, or the lock notice while the team's keys are locked; built again
    // once they are unlocked.
    void buildBody()
    {
        // The second run follows a click on the old body's unlock button, so that body is hidden
        // now and deleted later.
        if (m_body) {
            m_body->hide();
            m_body->deleteLater();
        }
        // These point into the old body. Clearing them first means that the locked branch, which
        // returns early, leaves nulls and no dangling pointers.
        m_field = nullptr;
        m_counter = nullptr;
        m_send = nullptr;
        m_body = new QWidget(this);
        m_outer->addWidget(m_body, 1);
        auto* outer = new QVBoxLayout(m_body);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(12);
        if (!keysOpen(container())) {
            outer->addWidget(lockedNotice([this] { runTeamAction(unlock()); }, m_body), 1);
            return;
        }
        const AppTheme& theme = currentTheme();
        CommentThreadSheet* held = m_sheet;
        m_field = composer(
            4, [this] { runTeamAction(send()); }, m_body);
        m_field->setObjectName(QStringLiteral("questionField"));
        outer->addWidget(m_field);
        m_counter = teamLabel(QStringLiteral("0/%1").arg(kMaxBody), theme.texts.bodySmall, m_body,
            theme.scheme.onSurfaceVariant, false);
        m_counter->setAlignment(Qt::AlignRight);
        outer->addWidget(m_counter);
        // Connected after the composer's own handler, so it runs second: when a paste goes over
        // the limit the text has been cut by then and the counter reads 2000/2000.
        QObject::connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
            m_counter->setText(
                QStringLiteral("%1/%2").arg(m_field->toPlainText().size()).arg(kMaxBody));
        });
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        QPushButton* cancel = teamButton(teamText("general.cancel"), "text", m_body);
        QObject::connect(cancel, &QPushButton::clicked, this, [held] { held->popPage(); });
        actions->addWidget(cancel);
        m_send = teamButton(teamText("study.send"), "filled", m_body);
        m_send->setObjectName(QStringLiteral("sendQuestionButton"));
        QObject::connect(m_send, &QPushButton::clicked, this, [this] { runTeamAction(send()); });
        actions->addWidget(m_send);
        outer->addLayout(actions);
        outer->addStretch(1);
        // After an unlock the page is already on screen, and a child created then starts hidden.
        // It is shown first so that the field can take the focus.
        m_body->show();
        m_field->setFocus();
    }

    // Opens a thread with the question as its first text and trades this page for it. It is
    // reached from the field and the send button, which exist together, so `m_field` and `m_send`
    // are not null here.
    Task<void> send()
    {
        const QString text = m_field->toPlainText().trimmed();
        if (text.isEmpty() || m_sending)
            co_return;
        // As in the reply, the page's state and its snack bar are taken before the wait, during
        // which the page may close.
        const StillShown shown = stillShown();
        AppSnack snack = AppSnack::of(this);
        m_sending = true;
        m_send->setEnabled(false);
        // Copied into the coroutine, so the values do not depend on the sheet while the request
        // runs.
        const ThreadAnchor anchor = m_sheet->anchor();
        std::optional<CommentThread> opened;
        try {
            Task<CommentThread> opening
                = container()
                      .notifier(teamThreadsProvider)
                      ->openThread(anchor.id.value_or(QString()), anchor.type.value_or(QString()),
                          text, anchor.frameNumber);
            // Stays empty if the call throws, which is how the code below tells failure from
            // success.
            opened = co_await opening;
        } catch (...) {
        }
        if (!shown)
            co_return;
        if (opened) {
            // This removes the page from the stack and schedules its deletion, so the coroutine
            // ends right after it. `m_sending` stays set, which keeps the leaving page from
            // sending the question twice.
            m_sheet->replaceWithThread(*opened);
            co_return;
        }
        // After a failure the text is still in the field and both ways of sending work again.
        m_sending = false;
        m_send->setEnabled(true);
        snack.show(AppSnackKind::error, teamText("study.failedToSendFeedback"));
    }

    Task<void> unlock()
    {
        const StillShown shown = stillShown();
        Task<void> unlocking = unlockAccount(m_sheet->router());
        co_await unlocking;
        // Builds the field if the keys are open now, or the notice again if the dialog was closed
        // without an unlock.
        if (shown)
            buildBody();
    }

    CommentThreadSheet* m_sheet;
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    QPlainTextEdit* m_field = nullptr;
    QLabel* m_counter = nullptr;
    QPushButton* m_send = nullptr;
    bool m_sending = false;
};

} // namespace

// Uses the subject's name when the provider knows one, else a general word for its kind. Any type
// other than "plan", an empty one included, is called a strategy.
QString threadSubjectLabel(state::ProviderContainer& container, const QString& anchorType,
    const std::optional<QString>& anchorId)
{
    const std::optional<QString> name
        = container.read(threadSubjectProvider({ anchorType, anchorId }));
    if (name)
        return *name;
    return teamText(
        anchorType == QStringLiteral("plan") ? "comments.subjectPlan" : "comments.subjectStrategy");
}

// A thread without a message time is never unread; one with a message but no cursor always is. The
// comparison is strict, so a cursor set to exactly the last message's time counts as read.
bool threadUnread(const CommentThread& thread, const std::optional<DateTime>& readAt)
{
    if (!thread.lastMessageAt())
        return false;
    return !readAt
        || thread.lastMessageAt()->microsecondsSinceEpoch > readAt->microsecondsSinceEpoch;
}

// The router is kept as a pointer, so it has to outlive the sheet. The anchor is stored before the
// list page is made, because that page reads it through the sheet in its constructor.
CommentThreadSheet::CommentThreadSheet(state::ProviderContainer& container,
    routing::AppRouter& router, ThreadAnchor anchor, QWidget* parent)
    : HolderWidget(container, parent)
    , m_router(&router)
    , m_anchor(std::move(anchor))
{
    setObjectName(QStringLiteral("commentThreadSheet"));
    setAccessibleName(teamText("comments.title"));
    // Together with the palette below this paints the sheet's own opaque ground in the theme's
    // surface colour.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, currentTheme().scheme.surface);
    setPalette(palette);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    column->addWidget(m_stack);
    // The list is the bottom page and is never popped, so the stack is not empty from here on.
    // `m_stack` must exist before this call.
    push(new ThreadListPage(container, *this));
}

CommentThreadSheet::~CommentThreadSheet() = default;

// The task completes when the sheet closes; the value it closes with is ignored.
Task<void> CommentThreadSheet::show(QWidget* context, state::ProviderContainer& container,
    routing::AppRouter& router, ThreadAnchor anchor)
{
    auto* sheet = new CommentThreadSheet(container, router, std::move(anchor));
    const QWidget* window = context ? context->window() : nullptr;
    // Eight tenths of the window's height: 900 gives 720. Without a context the sheet keeps its
    // default height.
    if (window)
        sheet->setPreferredHeight(window->height() * 8 / 10);
    Task<std::any> showing = showAppSheet(context, sheet, currentTheme().scheme.surface);
    (void)co_await showing;
}

QSize CommentThreadSheet::sizeHint() const
{
    return QSize(AppSheetFrame::kMaxWidth, m_preferredHeight);
}

// Pages are told apart by their object names. Renaming one in its constructor without changing it
// here would have it reported as the list.
CommentThreadSheet::Page CommentThreadSheet::page() const
{
    const QWidget* top = m_stack->currentWidget();
    if (top && top->objectName() == QStringLiteral("threadViewPage"))
        return Page::thread;
    if (top && top->objectName() == QStringLiteral("newQuestionPage"))
        return Page::newQuestion;
    return Page::list;
}

// The list counts too: 1 means the list alone.
int CommentThreadSheet::depth() const
{
    return m_stack->count();
}

// Adding a page makes the stack its parent and owner. It does not switch to the new page by itself
// once another one is current, hence the second call.
void CommentThreadSheet::push(QWidget* page)
{
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

void CommentThreadSheet::openThread(const CommentThread& thread)
{
    // Started without waiting, so the thread opens at once. The list page underneath watches the
    // threads and drops the unread dot when the new cursor arrives.
    runTeamAction(container().notifier(teamThreadsProvider)->markThreadRead(thread.id()));
    push(new ThreadViewPage(container(), *this, thread));
}

void CommentThreadSheet::openNewQuestion()
{
    // A question cannot be opened without a subject, whoever calls this; the send step counts on
    // the id being there.
    if (!m_anchor.id)
        return;
    push(new NewQuestionPage(container(), *this));
}

// Puts the thread in the place of the question form, so that going back leads to the list and not
// to a form already sent.
void CommentThreadSheet::replaceWithThread(const CommentThread& thread)
{
    QWidget* top = m_stack->currentWidget();
    push(new ThreadViewPage(container(), *this, thread));
    // List and form make 2 pages, the push makes 3, and removing the form leaves list and thread.
    // Called with the list alone the count is 2, so the list is kept.
    if (top && m_stack->count() > 2) {
        m_stack->removeWidget(top);
        top->deleteLater();
    }
}

// Returns false when the list alone is left, which tells the key handler that there was no page to
// close.
bool CommentThreadSheet::popPage()
{
    if (m_stack->count() <= 1)
        return false;
    QWidget* top = m_stack->widget(m_stack->count() - 1);
    // Takes the page out of the stack without deleting it, so it is hidden and deleted separately.
    // The delay matters because the call often comes from a button on that same page.
    m_stack->removeWidget(top);
    top->hide();
    top->deleteLater();
    m_stack->setCurrentIndex(m_stack->count() - 1);
    return true;
}

// Escape and Back first close the top page. On the list Escape closes the whole sheet, while Back
// is passed on to the base class like any other key.
void CommentThreadSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        if (popPage()) {
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            popModalOf(this);
            event->accept();
            return;
        }
    }
    HolderWidget::keyPressEvent(event);
}

} // namespace velmora
