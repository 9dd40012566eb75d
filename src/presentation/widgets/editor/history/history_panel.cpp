/*
 * Shows the undo and redo history as a list that is thrown away and built again whenever the
 * watched history changes. The constructor makes the lasting frame, a scroll area around m_list,
 * and rebuild fills it: first the header with the counts, then the redo section, then the undo
 * section, or a centred hint when there is neither. kindLookOf supplies the glyph, colour and name
 * key of each action kind. m_lines is cleared and refilled along with the widgets, so it describes
 * what is on screen.
 */
#include "presentation/widgets/editor/history/history_panel.h"

#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/editor/rail/panel_tones.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/ui_text.h"

#include "domain/editor/history_manager_provider.h"

#include "i18n/error_texts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace velmora {

namespace {

constexpr char32_t historyGlyph = 0xE889;

// How one kind of action looks in the list; `color` is written as 0xAARRGGBB.
struct KindLook {
    const char* nameKey; // null: the fixed text
    char32_t glyph;
    QRgb color;
};

KindLook kindLookOf(HistoryActionType type)
{
    // The switch has no default, so a compiler can point out a kind added to the enum but not
    // here.
    switch (type) {
    case HistoryActionType::objectMove:
        return { "history.moveObject", 0xE89F, 0xFF2196F3 };
    case HistoryActionType::objectCreate:
        return { "history.createObject", 0xE148, 0xFF4CAF50 };
    case HistoryActionType::objectDelete:
        return { "history.deleteObject", 0xE92E, 0xFFF44336 };
    case HistoryActionType::objectModify:
        return { "history.modifyObject", 0xE3C9, 0xFFFF9800 };
    case HistoryActionType::frameAdd:
        return { "history.addFrame", 0xE146, 0xFF00BCD4 };
    case HistoryActionType::frameDelete:
        return { "history.deleteFrame", 0xE16C, 0xFFFF5722 };
    case HistoryActionType::frameReorder:
        return { "history.reorderFrame", 0xE8D5, 0xFFFFC107 };
    case HistoryActionType::magnetismLinkCreate:
        return { "history.createLink", 0xE157, 0xFF9C27B0 };
    case HistoryActionType::magnetismLinkRemove:
        return { "history.removeLink", 0xE16F, 0xFFE91E63 };
    case HistoryActionType::magnetismLinkModify:
        return { "history.modifyLink", 0xE915, 0xFF3F51B5 };
    case HistoryActionType::magnetismPass:
        return { "history.passBall", 0xEA2E, 0xFF009688 };
    case HistoryActionType::branchCreate:
        return { "history.createBranch", 0xE0B6, 0xFF8BC34A };
    case HistoryActionType::branchDelete:
        return { "history.deleteBranch", 0xE92E, 0xFFFF5722 };
    case HistoryActionType::branchSwitch:
        return { "history.switchBranch", 0xE8D4, 0xFF03A9F4 };
    case HistoryActionType::frameSwitch:
        return { "history.switchFrame", 0xE044, 0xFF9E9E9E };
    case HistoryActionType::trajectoryClear:
        return { nullptr, 0xE922, 0xFF607D8B };
    case HistoryActionType::frameDurationChange:
        return { "history.frameDuration", 0xE9E4, 0xFF673AB7 };
    case HistoryActionType::videoReferenceChange:
        return { "history.videoLink", 0xE04B, 0xFF009688 };
    }
    // Reached only by a value outside the listed kinds; it gets the history glyph in grey.
    return { nullptr, 0xE889, 0xFF9E9E9E };
}

// Makes a label without a parent, so the caller has to put it in a layout, which then takes it
// over. `Label` may be another class that is built from a text, as the header's OneLineLabel is.
// `weight` is on Qt's numeric scale, where 400 is normal and 700 is bold.
template<typename Label = QLabel>
Label* historyLabel(const QString& content, int pixelSize, int weight, const QColor& color)
{
    auto* shown = new Label(content);
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    shown->setFont(font);
    QPalette palette = shown->palette();
    palette.setColor(QPalette::WindowText, color);
    shown->setPalette(palette);
    return shown;
}

// A glyph on a faint square of its own colour.
// Takes every item out of `layout`, nested layouts included: the widgets of a nested row (the
// header's icon, title and counts) belong to the content widget, and deleting only their layout
// would leave them standing where they were, under the new ones.
void clearLayout(QLayout* layout)
{
    // takeAt hands the item to the caller, hence the delete at the end of the loop. For a nested
    // layout the item is the layout itself, so it has to be emptied before that delete.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // deleteLater acts only once control is back in the event loop, so the widget is
            // hidden first; otherwise it would show through the new rows until then.
            widget->hide();
            widget->deleteLater();
        } else if (QLayout* nested = item->layout()) {
            clearLayout(nested);
        }
        delete item;
    }
}

// Paints the glyph at 18 px over a 32 px rounded square that has the same colour at 15 % opacity,
// so a single colour per kind is enough.
class ActionIcon : public QWidget {
public:
    ActionIcon(char32_t glyph, QColor color)
        : m_glyph(glyph)
        , m_color(color)
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_color, 0.15));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        paintIcon(painter, QRectF(rect()), m_glyph, m_color, 18);
    }

private:
    char32_t m_glyph;
    QColor m_color;
};

// A card with a faint fill that tells the undo and redo sections apart, or a small pill; an
// outline where its fill alone cannot stand apart from the panel.
class Card : public QFrame {
public:
    explicit Card(QColor fill, std::optional<QColor> outline = std::nullopt)
        : m_fill(fill)
        , m_outline(outline)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // When this returns true the card's own fill and outline are skipped.
        if (paintContrastCard(painter, QRectF(rect()), m_fill, 10))
            return;
        painter.setPen(m_outline ? QPen(*m_outline, 1) : QPen(Qt::NoPen));
        painter.setBrush(m_fill);
        // The inset of half a pixel puts the 1 px outline on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    QColor m_fill;
    std::optional<QColor> m_outline;
};

} // namespace

// Picks the largest unit that fits, and each division drops the remainder. 59 s stays in seconds,
// 60 s to 119 s is 1 minute, 3,599 s is 59 minutes, 86,399 s is 23 hours and 86,400 s is 1 day.
QString HistoryPanel::formatAge(const DateTime& timestamp, const DateTime& now)
{
    const int64_t d = now.microsecondsSinceEpoch - timestamp.microsecondsSinceEpoch;
    const int64_t s = d / 1'000'000;
    if (s < 60)
        return uiText("general.nSecondsAgo", QString::number(s));
    const int64_t m = d / 60'000'000;
    if (m < 60)
        return uiText("general.nMinutesAgo", QString::number(m));
    const int64_t h = d / 3'600'000'000;
    // The hours decide whether days are used, but the day count is taken from the microseconds: 47
    // hours is 1 day.
    if (h >= 24)
        return uiText("general.nDaysAgo", QString::number(d / 86'400'000'000));
    return uiText("general.nHoursAgo", QString::number(h));
}

QString HistoryPanel::actionTypeName(HistoryActionType type)
{
    const KindLook look = kindLookOf(type);
    // Straightening has one fixed name in every language.
    return look.nameKey ? uiText(look.nameKey) : QStringLiteral("Straighten trajectory");
}

HistoryPanel::HistoryPanel(state::ProviderContainer& container, QWidget* parent)
    : HolderWidget(container, parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so long descriptions wrap instead of needing
    // the horizontal bar that is switched off below.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget;
    m_list = new QVBoxLayout(m_content);
    m_list->setContentsMargins(12, 12, 12, 12);
    m_list->setSpacing(6);
    scroll->setWidget(m_content);
    outer->addWidget(scroll);
    // Called from the constructor, this runs this class's own rebuild, and only after m_content
    // and m_list exist.
    rebuild();
}

void HistoryPanel::rebuild()
{
    // The old watches are dropped before the history is watched again just below, so each rebuild
    // starts with a fresh set.
    clearWatches();
    const HistoryManagerState history = watch(historyManagerProvider);
    clearLayout(m_list);
    m_lines.clear();

    const AppTheme& theme = currentTheme();
    const QColor onSurface = theme.scheme.onSurface;
    const QColor dimmed = withAlpha(onSurface, 0.6);
    // Without a history component both lists stay empty and the panel shows its empty state.
    const std::vector<HistoryAction> undo
        = history.component ? history.component->getUndoActions() : std::vector<HistoryAction> {};
    const std::vector<HistoryAction> redo
        = history.component ? history.component->getRedoActions() : std::vector<HistoryAction> {};

    if (undo.empty() && redo.empty()) {
        // This stretch and the one after the hint share the free height, which centres the icon
        // and the texts.
        m_list->addStretch(1);
        auto* icon = new IconLabel(historyGlyph, 64, m_content);
        icon->setColor(withAlpha(onSurface, 0.3));
        m_list->addWidget(icon, 0, Qt::AlignHCenter);
        auto* title
            = historyLabel(uiText("history.noHistoryYet"), 16, 600, withAlpha(onSurface, 0.7));
        m_list->addWidget(title, 0, Qt::AlignHCenter);
        auto* hint = historyLabel(uiText("history.actionsWillAppear"), 13, 400, dimmed);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        m_list->addWidget(hint);
        m_list->addStretch(1);
        m_lines << QStringLiteral("empty");
        return;
    }

    // Header: icon, title, the two counts.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new IconLabel(historyGlyph, 20, m_content));
    // One line, cut with an ellipsis when the panel is narrow.
    auto* title = historyLabel<OneLineLabel>(uiText("history.actionHistory"), 15, 600, onSurface);
    header->addWidget(title, 1);
    // What the list's scroll area fills: the page colour.
    const QColor ground = theme.scaffoldBackground;
    const ContainerColours stat = Tones::containerOn(editorAccent(theme), ground);
    // Adds one count to the header: a pill with the glyph and the number, both in the ink that
    // belongs to the pill's fill. It is called for undo and for redo, in that order from left to
    // right.
    const auto chip = [&](char32_t glyph, std::size_t count) {
        auto* pill = new Card(stat.fill, stat.outline);
        pill->setObjectName(QStringLiteral("historyCount"));
        auto* row = new QHBoxLayout(pill);
        row->setContentsMargins(8, 3, 8, 3);
        row->setSpacing(4);
        auto* icon = new IconLabel(glyph, 14, pill);
        icon->setColor(stat.ink);
        row->addWidget(icon);
        row->addWidget(historyLabel(QString::number(count), 12, 600, stat.ink));
        header->addWidget(pill);
    };
    chip(ShellIcons::undo, undo.size());
    chip(ShellIcons::redo, redo.size());
    // The title and the pills have no parent until now; adding the row to the installed list makes
    // them children of m_content.
    m_list->addLayout(header);
    m_lines << QStringLiteral("header %1 %2").arg(undo.size()).arg(redo.size());
    auto* divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    // The HexArgb form keeps the alpha in the colour's name, so the line stays faint in the style
    // sheet.
    divider->setStyleSheet(
        QStringLiteral("color: %1;").arg(withAlpha(onSurface, 0.12).name(QColor::HexArgb)));
    m_list->addWidget(divider);

    // One moment serves every row, so two actions with the same timestamp show the same age. The
    // ages stay as they are until the next rebuild.
    const DateTime now = DateTime::now();
    // Builds one row: the kind's icon, the name over the age, and an arrow for the list it belongs
    // to. Redo entries get a neutral surface fill and undo entries one toned from the primary
    // colour, so the two sections differ without reading the headings.
    const auto item = [&](const HistoryAction& action, bool isRedo) {
        const ContainerColours undone = Tones::containerOn(theme.scheme.primary, ground);
        auto* card = isRedo ? new Card(theme.scheme.surfaceContainerHighest.isValid()
                             ? theme.scheme.surfaceContainerHighest
                             : theme.scheme.surface)
                            : new Card(undone.fill, undone.outline);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(8, 6, 10, 6);
        row->setSpacing(10);
        const KindLook look = kindLookOf(action.type());
        row->addWidget(new ActionIcon(look.glyph, QColor::fromRgba(look.color)));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // The action's own description wins; the kind's name stands in only when that is empty.
        const QString name
            = action.description().isEmpty() ? actionTypeName(action.type()) : action.description();
        auto* titleLabel = historyLabel(name, 13, 500, onSurface);
        titleLabel->setWordWrap(true);
        texts->addWidget(titleLabel);
        const QString age = formatAge(action.timestamp(), now);
        texts->addWidget(historyLabel(age, 11, 400, dimmed));
        row->addLayout(texts, 1);
        auto* arrow = new IconLabel(isRedo ? ShellIcons::redo : ShellIcons::undo, 18, card);
        arrow->setColor(dimmed);
        row->addWidget(arrow);
        m_list->addWidget(card);
        // The three texts go into a single arg call, which fills the places in one pass, so a
        // description that holds "%3" is kept as text and not filled in.
        m_lines << QStringLiteral("%1 %2 | %3")
                       .arg(isRedo ? QStringLiteral("redo") : QStringLiteral("undo"), name, age);
    };
    const auto section = [&](const QString& heading) {
        m_list->addSpacing(6);
        m_list->addWidget(historyLabel(heading, 12, 600, theme.readableInk(editorAccent(theme))));
        m_lines << QStringLiteral("section ") + heading;
    };
    if (!redo.empty()) {
        section(uiText("history.redoHistory", QString::number(redo.size())));
        // Redo actions are listed from the back: a list of a, b, c shows as c, b, a. The undo list
        // below is shown in the order it comes.
        for (auto it = redo.rbegin(); it != redo.rend(); ++it)
            item(*it, true);
    }
    if (!undo.empty()) {
        section(uiText("history.undoHistory", QString::number(undo.size())));
        for (const HistoryAction& action : undo)
            item(action, false);
    }
    // Takes up the spare height, so a short list stays at the top.
    m_list->addStretch(1);
}

} // namespace velmora
