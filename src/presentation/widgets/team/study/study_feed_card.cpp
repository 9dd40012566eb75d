#include "presentation/widgets/team/study/study_feed_card.h"

#include "presentation/painting/study_board_layout.h"
#include "presentation/providers/team/study/study_session.h"
#include "presentation/providers/team/study/study_swipe_hint_seen.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/plans/bib_swatch.h"
#include "presentation/widgets/plans/difficulty_chip.h"
#include "presentation/widgets/plans/plan_notes_field.h"
#include "presentation/widgets/plans/plan_outline_view.h"
#include "presentation/widgets/player/strategy_branch_menu.h"
#include "presentation/widgets/player/strategy_player.h"
#include "presentation/widgets/team/exercises/exercise_copy.h"
#include "presentation/widgets/team/study/flow/study_flow_page.h"
#include "presentation/widgets/team/study/study_overview.h"
#include "presentation/widgets/team/team_parts.h"

#include "domain/planning/plan_labels.h"
#include "domain/planning/plan_sides.h"

#include "data/providers/auth_provider.h"
#include "data/providers/team/team_threads.h"

#include "core/text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

std::optional<QString> PositionLegend::label(
    const QString& activityId, const std::vector<QString>& codes)
{
    QStringList parts;
    for (const QString& code : codes) {
        if (code.isEmpty())
            continue;
        const QString name = ExerciseCopy::positionLabel(activityId, code);
        const QString entry = name == code ? code : code + QStringLiteral(" · ") + name;
        if (!parts.contains(entry))
            parts << entry;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return studyText(
        "study.yourPosition", { { QStringLiteral("position"), parts.join(QStringLiteral(", ")) } });
}

namespace {

QToolButton* railButton(char32_t glyph, const QString& label, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    setStudyIconFace(button, glyph, 24);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; "
                                         "background: rgba(0, 0, 0, 89); border-radius: 24px; "
                                         "border: none; }"));
    return button;
}

QString questionsLabel(int64_t count)
{
    const QString title = studyText("comments.title");
    return count >= 1 ? title + QStringLiteral(", ") + QString::number(count) : title;
}

// A sheet of the card: a title, what goes above the field, a field of up to three lines, "Cancel"
// and the send button. Send closes the sheet with the field's text (`sendsEmpty` false: an empty
// field sends nothing), Cancel with false.
struct CardSheet {
    QWidget* content;
    QVBoxLayout* column;
    PlanNotesField* field;
};

CardSheet cardSheet(const QString& title, const QString& objectName, const QString& hint,
    const QString& sendLabel, bool sendsEmpty)
{
    auto* content = new QWidget;
    StudyFlowTheme::apply(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 16, 24, 24);
    column->addWidget(studyLabel(title, 20, 700, content));
    // One line when empty, growing with the text to three.
    auto* field = new PlanNotesField(3, content);
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(studyText("general.cancel"), content);
    // Cancel a text button, the send button filled.
    cancel->setProperty("buttonKind", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    auto* send = new QPushButton(sendLabel, content);
    send->setProperty("buttonKind", QStringLiteral("filled"));
    send->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(send);
    QObject::connect(
        cancel, &QPushButton::clicked, content, [content] { popModalOf(content, false); });
    QObject::connect(send, &QPushButton::clicked, content, [content, field, sendsEmpty] {
        if (sendsEmpty || !trimText(field->toPlainText()).isEmpty())
            popModalOf(content, field->toPlainText());
    });
    // The field and the buttons go last, after what the caller adds.
    auto* tail = new QWidget(content);
    auto* tailColumn = new QVBoxLayout(tail);
    tailColumn->setContentsMargins(0, 0, 0, 0);
    tailColumn->addWidget(field);
    tailColumn->addLayout(buttons);
    column->addWidget(tail);
    field->setFocus();
    return { content, column, field };
}

// A part of the place line: one line, as wide as its text while there is room, cut with an
// ellipsis when there is not.
QLabel* placeLabel(const QString& text, QWidget* parent)
{
    LinesLabel* label
        = linesLabelLike(studyLabel(text, 13, 600, parent, StudyFlowTheme::accent), 1);
    label->ensurePolished();
    label->setMaximumWidth(label->fontMetrics().horizontalAdvance(text) + 4);
    return label;
}

// The top overlay's gradient, black at 60 % to transparent.
class TopShade : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0, QColor::fromRgba(0x99000000));
        shade.setColorAt(1, Qt::transparent);
        p.fillRect(rect(), shade);
    }
};

// The text a card sheet was sent with, trimmed; none when it was dismissed, failed or its card
// is gone.
std::optional<QString> askedText(const Task<std::any>& closed, const std::weak_ptr<bool>& alive)
{
    if (closed.error() || alive.expired())
        return std::nullopt;
    const std::any& result = closed.result();
    const QString* text = std::any_cast<QString>(&result);
    if (!text)
        return std::nullopt;
    return trimText(*text);
}

} // namespace

StudyFeedCard::StudyFeedCard(state::ProviderContainer& container, Inputs inputs, QWidget* parent)
    : HolderWidget(container, parent)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("study-feed-card"));
    rebuildNow();
}

void StudyFeedCard::setPlace(bool isCurrent, bool isNeighbour)
{
    if (m_inputs.isCurrent == isCurrent && m_inputs.isNeighbour == isNeighbour)
        return;
    m_inputs.isCurrent = isCurrent;
    m_inputs.isNeighbour = isNeighbour;
    rebuildNow();
}

QString StudyFeedCard::shownBranch() const
{
    if (m_chosenBranch)
        return *m_chosenBranch;
    return m_item ? m_item->branchId : QString();
}

void StudyFeedCard::clearBody()
{
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = nullptr;
    m_player = nullptr;
    m_top = nullptr;
    m_bottom = nullptr;
    m_notes = nullptr;
    m_name = nullptr;
    m_rail = nullptr;
    m_questions = nullptr;
    m_turn = nullptr;
    m_branchMenu = nullptr;
    m_hint = nullptr;
    m_placeText.clear();
}

void StudyFeedCard::rebuild()
{
    clearWatches();
    if (!m_inputs.isCurrent && !m_inputs.isNeighbour) {
        if (m_content != Content::placeholder) {
            clearBody();
            m_item.reset();
            m_content = Content::placeholder;
        }
        return;
    }
    const auto item = watch(studyItemProvider({ m_inputs.planId, m_inputs.entryIndex }));
    if (item.hasValue()) {
        const bool turned = watch(studyViewTurnedProvider);
        const auto hintSeen = watch(studySwipeHintSeenProvider);
        (void)turned;
        (void)hintSeen;
        watch(currentUserIdProvider);
        const auto threads = watch(threadsForAnchorProvider(
            { QStringLiteral("strategy"), item.value()->teamStrategy.id() }));
        m_questionCount = static_cast<int64_t>(threads.size());
        showBoard(*item.value());
        updateQuestions();
        return;
    }
    clearBody();
    m_item.reset();
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->addStretch(1);
    if (item.hasError()) {
        m_content = Content::failed;
        column->addWidget(studyIcon(StudyIcons::lock, 48, m_body, 0x80FFFFFF), 0, Qt::AlignHCenter);
        auto* text
            = studyLabel(studyText("team.failedToOpenStrategy"), 16, 400, m_body, 0xB3FFFFFF);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        auto* retry = new QPushButton(studyText("general.retry"), m_body);
        retry->setProperty("buttonKind", QStringLiteral("tonal"));
        const QString planId = m_inputs.planId;
        const int64_t index = m_inputs.entryIndex;
        connect(retry, &QPushButton::clicked, this, [this, planId, index] {
            container().invalidate(studyItemProvider({ planId, index }));
        });
        column->addWidget(retry, 0, Qt::AlignHCenter);
    } else {
        m_content = Content::loading;
        auto* spinner = new BusyRing(24, 2, m_body);
        spinner->setAccessibleName(QStringLiteral("loading"));
        column->addWidget(spinner, 0, Qt::AlignCenter);
    }
    column->addStretch(1);
    m_body->setGeometry(rect());
    m_body->show();
}

void StudyFeedCard::showBoard(const StudyItem& item)
{
    // A different play object drops the cached branches and the user's branch choice.
    const void* identity = &item.strategy.frames();
    if (identity != m_branchesOf) {
        m_branchesOf = identity;
        m_branches = StrategyCodec::decodeBranches(item.strategy);
        m_chosenBranch.reset();
    }
    const bool sameItem = m_item && *m_item == item && m_content == Content::board;
    m_item = item;
    const bool turned = container().read(studyViewTurnedProvider);
    const auto hintSeen = container().read(studySwipeHintSeenProvider);
    const bool showHint = m_inputs.isFirstStep && hintSeen.hasValue() && !*hintSeen.value();
    if (sameItem && m_player) {
        // The same play: only the playing flag, the turn and the hint follow.
        m_player->setActive(m_inputs.isCurrent && !m_editorOpen);
        if (m_turn)
            m_turn->setStyleSheet(m_turn->styleSheet().replace(
                turned ? QStringLiteral("color: white") : QStringLiteral("color: #FFB300"),
                turned ? QStringLiteral("color: #FFB300") : QStringLiteral("color: white")));
        if (m_hint && !showHint) {
            m_hint->deleteLater();
            m_hint = nullptr;
        }
        return;
    }
    clearBody();
    m_content = Content::board;
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("study-card-board"));

    const Strategy& play = item.strategy;
    const bool hasNotes = !trimText(item.item.notes()).isEmpty();
    const std::optional<QString> legend = item.highlight.objectIds.isEmpty()
        ? std::nullopt
        : PositionLegend::label(play.activityId(), item.highlight.positionCodes);
    std::optional<QString> title;
    if (m_inputs.block && !trimText(m_inputs.block->title()).isEmpty())
        title = trimText(m_inputs.block->title());
    std::optional<PlanSide> side;
    if (m_inputs.block)
        side = sideOf(m_inputs.block->sides(), container().read(currentUserIdProvider));
    const bool hasChapter = title || side;

    const QSizeF board = StudyBoardLayout::boardSize(QSizeF(size()));
    m_compact = board.height() < 500;
    StrategyPlayerConfig config;
    config.autoplay = true;
    config.loop = false;
    config.showControls = true;
    config.showOverlay = false;
    config.showPaths = false;
    config.initialKeyframe = 0;
    config.speed = 1.0;
    config.branchId = shownBranch().isEmpty() ? QStringLiteral("main") : shownBranch();
    config.framing = PlayerFraming::study;
    config.insets
        = StudyBoardLayout::safeInsets(m_compact, legend.has_value(), hasNotes, {}, hasChapter);
    config.turned = turned;
    config.scrimHeight = 72;
    config.scrimColor = 0x59000000;
    m_player = new StrategyPlayer(play, play.activityId(), config, m_body);
    QSet<QString> ids;
    for (const QString& id : item.highlight.objectIds)
        ids.insert(id);
    m_player->setHighlightObjectIds(ids);
    m_player->setActive(m_inputs.isCurrent && !m_editorOpen);
    const QString planId = m_inputs.planId;
    const int64_t entry = m_inputs.entryIndex;
    state::ProviderContainer* held = &container();
    m_player->setOnKeyframeChanged([this, held, planId, entry](int keyframe, int count) {
        m_keyframe = keyframe;
        held->notifier(studySessionProvider(planId))->onKeyframeChanged(entry, keyframe, count);
    });

    // The top overlay: step, difficulty, minutes, the place line and the play's name.
    m_top = new TopShade(m_body);
    auto* top = new QVBoxLayout(m_top);
    top->setContentsMargins(16, 8, 16, 24);
    auto* chips = new QHBoxLayout;
    auto* step = studyLabel(m_inputs.stepLabel, 13, 600, m_top);
    step->setWordWrap(false);
    step->setStyleSheet(step->styleSheet()
        + QStringLiteral(
            "background: rgba(255, 255, 255, 38); border-radius: 10px; padding: 2px 8px;"));
    chips->addWidget(step);
    // The chip stands on the shade at its top, over the play: dark in every theme.
    chips->addWidget(
        new DifficultyChip(item.item.difficulty(), Tones::blend(Qt::black, 0.6, Qt::white), m_top));
    chips->addWidget(studyIcon(StudyIcons::schedule, 14, m_top));
    auto* minutes = studyLabel(planMinutesText(item.item.estimatedMinutes()), 13, 400, m_top);
    minutes->setWordWrap(false);
    chips->addWidget(minutes);
    chips->addStretch(1);
    top->addLayout(chips);
    if (hasChapter) {
        auto* place = new QHBoxLayout;
        QStringList text;
        if (title) {
            place->addWidget(placeLabel(*title, m_top), 1);
            text << *title;
        }
        if (title && side)
            place->addWidget(
                studyLabel(QStringLiteral("  ·  "), 13, 600, m_top, StudyFlowTheme::accent));
        if (side) {
            place->addWidget(
                new BibSwatch(BibColourLabel::color(PlanSideLabel::bibColour(*side)), 12, m_top));
            const QString yours = studyText("training.outline.yourSide",
                { { QStringLiteral("name"), PlanSideLabel::label(*side) } });
            place->addWidget(placeLabel(yours, m_top), 1);
            text << yours;
        }
        place->addStretch(1);
        top->addLayout(place);
        m_placeText = text.join(QStringLiteral("  ·  "));
    }
    auto* named
        = studyLabel(play.name().isEmpty() ? studyText("comments.subjectStrategy") : play.name(),
            18, 700, m_top);
    named->setObjectName(QStringLiteral("study-card-name"));
    m_name = linesLabelLike(named, 2);
    top->addWidget(m_name);

    if (m_branches.size() >= 2) {
        m_branchMenu = new StrategyBranchMenu(
            m_branches, shownBranch(), [this](const QString& id) { chooseBranch(id); }, m_body);
    }

    if (showHint)
        m_hint = new StudySwipeHint(m_body);

    // The bottom overlay: nothing without notes and legend.
    if (hasNotes || legend) {
        m_bottom = new QWidget(m_body);
        m_bottom->setObjectName(QStringLiteral("study-card-bottom"));
        auto* bottom = new QVBoxLayout(m_bottom);
        bottom->setContentsMargins(16, 0, 16, 0);
        if (legend) {
            auto* chip = studyLabel(*legend, 13, 600, m_bottom);
            chip->setObjectName(QStringLiteral("position-legend-chip"));
            chip->setWordWrap(false);
            chip->setStyleSheet(chip->styleSheet()
                + QStringLiteral(
                    "background: rgba(255, 179, 0, 64); border: 1px solid "
                    "rgba(255, 179, 0, 153); border-radius: 12px; padding: 4px 10px;"));
            bottom->addWidget(chip, 0, Qt::AlignLeft);
        }
        if (hasNotes) {
            auto* box = new QPushButton(m_bottom);
            box->setObjectName(QStringLiteral("study-card-notes"));
            box->setFlat(true);
            // As tall as the lines of notes it shows, not a button's one line.
            box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            box->setStyleSheet(
                QStringLiteral("QPushButton { background: rgba(0, 0, 0, 128); "
                               "border: none; border-radius: 12px; text-align: left; }"));
            auto* inside = new QVBoxLayout(box);
            inside->setContentsMargins(12, 8, 12, 8);
            inside->addWidget(studyEyebrow(studyText("study.coachNotes"), {}, box));
            m_notes = linesLabelLike(studyLabel(item.item.notes(), 14, 400, box), 2);
            m_notes->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(m_notes);
            connect(box, &QPushButton::clicked, this, [this] { toggleNotes(); });
            bottom->addWidget(box);
            updateNotes();
        }
    }

    // The action rail.
    m_rail = new QWidget(m_body);
    auto* rail = new QVBoxLayout(m_rail);
    rail->setContentsMargins(0, 0, 0, 0);
    rail->setSpacing(16);
    m_turn = railButton(StudyIcons::screenRotation, studyText("study.turnView"), m_rail);
    if (turned)
        m_turn->setStyleSheet(m_turn->styleSheet().replace(
            QStringLiteral("color: white"), QStringLiteral("color: #FFB300")));
    connect(m_turn, &QToolButton::clicked, this,
        [this] { container().notifier(studyViewTurnedProvider)->toggle(); });
    rail->addWidget(m_turn);
    m_editor = railButton(StudyIcons::openInNew, studyText("study.openInEditor"), m_rail);
    connect(m_editor, &QToolButton::clicked, this, [this] { openInEditor(); });
    rail->addWidget(m_editor);
    m_questions = railButton(StudyIcons::forum, questionsLabel(m_questionCount), m_rail);
    connect(m_questions, &QToolButton::clicked, this, [this] { showQuestions(); });
    m_badge = new QLabel(m_questions);
    m_badge->setObjectName(QStringLiteral("questions-badge"));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setStyleSheet(QStringLiteral("background: #FFB300; color: #1A1A2E; font-weight: 700; "
                                          "font-size: 11px; border-radius: 9px; padding: 0 4px;"));
    m_badge->hide();
    rail->addWidget(m_questions);
    auto* ask = railButton(StudyIcons::help, studyText("study.askCoachTitle"), m_rail);
    connect(ask, &QToolButton::clicked, this, [this] { askCoach(); });
    rail->addWidget(ask);

    placeLayers();
    m_body->show();
}

void StudyFeedCard::updateQuestions()
{
    if (!m_questions)
        return;
    const QString label = questionsLabel(m_questionCount);
    m_questions->setToolTip(label);
    m_questions->setAccessibleName(label);
    if (m_badge) {
        m_badge->setText(QString::number(m_questionCount));
        m_badge->adjustSize();
        const int w = std::max(18, m_badge->width());
        m_badge->setGeometry(m_questions->width() - w + 2, -2, w, 18);
        m_badge->setVisible(m_questionCount > 0);
        m_badge->raise();
    }
}

void StudyFeedCard::openInEditor()
{
    if (m_editorOpen || !m_item || !m_inputs.openEditor)
        return;
    m_editorOpen = true;
    if (m_player)
        m_player->setActive(false);
    state::ProviderContainer* held = &container();
    const QString planId = m_inputs.planId;
    held->notifier(studySessionProvider(planId))->suspend();
    std::weak_ptr<bool> alive = m_alive;
    const auto closed = [this, alive, held, planId] {
        if (alive.expired())
            return;
        m_editorOpen = false;
        if (m_player)
            m_player->setActive(m_inputs.isCurrent);
        held->notifier(studySessionProvider(planId))->resume();
    };
    Task<void> opening = m_inputs.openEditor(
        m_item->teamStrategy, QStringLiteral("/study/") + planId, m_item->item.presetId());
    opening.then([closed](const Task<void>& done) {
        closed();
        // The flow shows its own messages; the failure ends here, on the event loop.
        (void)done.error();
    });
}

void StudyFeedCard::updateNotes()
{
    if (!m_notes)
        return;
    const int lines = m_notesExpanded ? 12 : (m_compact ? 1 : 2);
    m_notes->setMaxLines(lines);
    m_notes->setProperty("visibleLines", lines);
}

void StudyFeedCard::toggleNotes()
{
    m_notesExpanded = !m_notesExpanded;
    updateNotes();
    placeLayers();
}

void StudyFeedCard::chooseBranch(const QString& branchId)
{
    m_chosenBranch = branchId;
    if (m_item) {
        const StudyItem item = *m_item;
        m_content = Content::loading; // forces a new player on the chosen branch
        showBoard(item);
    }
}

void StudyFeedCard::placeLayers()
{
    if (!m_body)
        return;
    m_body->setGeometry(rect());
    if (m_content != Content::board)
        return;
    const QSizeF board = StudyBoardLayout::boardSize(QSizeF(size()));
    const int boardWidth = int(board.width());
    m_boardRect = QRect((width() - boardWidth) / 2, 0, boardWidth, int(board.height()));
    const bool compact = board.height() < 500;
    if (compact != m_compact) {
        m_compact = compact;
        updateNotes();
    }
    const QRect b = m_boardRect;
    if (m_player)
        m_player->setGeometry(b);
    if (m_top) {
        const int w = b.width() - 72;
        m_top->setGeometry(b.left(), b.top() + 48, w, m_top->heightForWidth(w));
        m_top->raise();
    }
    if (m_branchMenu) {
        const QSize s = m_branchMenu->sizeHint();
        m_branchMenu->setGeometry(b.right() - 16 - s.width(), b.top() + 48, s.width(), s.height());
        m_branchMenu->raise();
    }
    if (m_hint) {
        const int bandLeft = b.left() + 16;
        const int bandWidth = b.width() - 16 - 72;
        m_hint->move(bandLeft + (bandWidth - m_hint->width()) / 2, b.top() + 124);
        m_hint->raise();
    }
    if (m_bottom) {
        const int w = b.width() - 72;
        const int h = m_bottom->heightForWidth(w);
        m_bottom->setGeometry(b.left(), b.bottom() - 48 - h, w, h);
        m_bottom->raise();
    }
    if (m_rail) {
        const QSize s = m_rail->sizeHint();
        m_rail->setGeometry(
            b.right() - 8 - s.width(), b.bottom() - 64 - s.height(), s.width(), s.height());
        m_rail->raise();
    }
}

void StudyFeedCard::askCoach()
{
    const CardSheet sheet
        = cardSheet(studyText("study.askCoachTitle"), QStringLiteral("ask-coach-field"),
            studyText("study.askCoachHint"), studyText("study.send"), true);
    QWidget* content = sheet.content;
    sheet.column->insertWidget(
        1, studyLabel(studyText("study.askCoachDesc"), 14, 400, content, 0xDDFFFFFF));
    AppSnack snack = AppSnack::of(this);
    std::weak_ptr<bool> alive = m_alive;
    state::ProviderContainer* held = &container();
    const QString planId = m_inputs.planId;
    const int64_t entry = m_inputs.entryIndex;
    if (!navigatorOf(this)) {
        delete content;
        return;
    }
    Task<std::any> asking = showAppSheet(this, content, QColor::fromRgba(StudyFlowTheme::surface));
    asking.then([alive, held, planId, entry, snack](const Task<std::any>& closed) mutable {
        const std::optional<QString> text = askedText(closed, alive);
        if (!text)
            return;
        std::optional<QString> note;
        if (!text->isEmpty())
            note = *text;
        Task<bool> marking
            = held->notifier(studySessionProvider(planId))->markNeedsClarification(entry, note);
        marking.then([alive, snack](const Task<bool>& done) mutable {
            if (alive.expired())
                return;
            const bool sent = !done.error() && done.result();
            snack.show(sent ? AppSnackKind::success : AppSnackKind::error,
                studyText(sent ? "study.feedbackSentToCoach" : "study.failedToSendFeedback"));
        });
    });
}

void StudyFeedCard::showQuestions()
{
    if (!m_item || !m_inputs.openQuestions || m_questionsOpen)
        return;
    // A second press while the sheet comes up opens no second one.
    m_questionsOpen = true;
    std::weak_ptr<bool> alive = m_alive;
    Task<void> showing = m_inputs.openQuestions(m_item->teamStrategy.id(), m_keyframe);
    showing.then([this, alive](const Task<void>& done) {
        (void)done.error();
        if (!alive.expired())
            m_questionsOpen = false;
    });
}

void StudyFeedCard::resizeEvent(QResizeEvent* event)
{
    HolderWidget::resizeEvent(event);
    placeLayers();
}

void StudyFeedCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(StudyFlowTheme::surface));
}

} // namespace velmora
