/*
 * Builds the sheet's content and turns taps, drags and key presses into committed tempo values.
 * The constructor lays out the heading, then either one button, when the video sets the pace, or
 * the full editor of chips, slider and scope switch. The working time and scope are the single
 * state behind the widgets: input handlers change them and then call refresh(), which writes them
 * back to the title, chips, slider and switch. A value leaves the sheet through commit(), which
 * clamps it first. show() wraps all this in a coroutine that lasts until the sheet has closed.
 */
#include "presentation/widgets/timeline/frame_duration_sheet.h"

#include "domain/animation/frame_tempo.h"
#include "i18n/locale_settings.h"
#include "i18n/translations.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/editor_chrome.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/one_line_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

QString durationText(const QString& key)
{
    return i18n::LocaleSettings::instance().translations()[key].toText();
}

// The translation decides where the number and the seconds stand in the sentence, so both go in as
// named arguments. The title is looked up again on each refresh, while the other translated texts
// are set once at construction.
QString titleText(int64_t frameNumber, int64_t ms)
{
    const i18n::TextValue value
        = i18n::LocaleSettings::instance().translations()[QStringLiteral("timeline.tempo.frame")];
    return value({ { QStringLiteral("n"), frameNumber },
        { QStringLiteral("seconds"), FrameTempo::formatTempoSeconds(ms) } });
}

QString secondsLabel(int64_t ms)
{
    return FrameTempo::formatTempoSeconds(ms) + QStringLiteral(" s");
}

// The slider moves in steps of 100 ms from its minimum.
int64_t snapToStep(int value)
{
    // Steps are counted from minTempo, not from zero, and the division is done in doubles because
    // integer division would cut off the fraction before rounding. A value 149 above the minimum
    // gives 1 step, one 150 above gives 2. The result is not clamped here; commit() does that.
    const double steps
        = std::round(double(value - FrameTempo::minTempo) / double(FrameDurationSheet::sliderStep));
    return FrameTempo::minTempo + int64_t(steps) * FrameDurationSheet::sliderStep;
}

// The kind is set before the button is first shown, because Qt does not restyle a widget by itself
// when a property used in a selector changes later.
QPushButton* durationChip(const QString& label, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setProperty("buttonKind", QStringLiteral("chip"));
    return button;
}

// Chips and segments read as chosen only while checked: outlined otherwise.
QString chipStyle(const AppTheme& theme)
{
    const ColorScheme& s = theme.scheme;
    QColor chosen = EditorChrome::accent(s);
    QColor chosenFill = chosen;
    // This alpha survives because the fill is written out as HexArgb; the plain name() would drop
    // it.
    chosenFill.setAlphaF(0.18);
    // Order and specificity matter here: the segment rule comes after the shared one to square the
    // corners, and the two rules by object name outrank it to round the outer ends. The right
    // segment has no left border, so the seam is one line and not two.
    return QStringLiteral(
        "QPushButton[buttonKind=\"chip\"], QPushButton[buttonKind=\"segment\"] {"
        " background: transparent; color: %1; border: 1px solid %2; border-radius: 8px;"
        " padding: 6px 14px; min-height: 20px; }"
        "QPushButton[buttonKind=\"segment\"] { border-radius: 0px; min-width: 96px; }"
        "QPushButton#tempo_scope_frame { border-top-left-radius: 16px;"
        " border-bottom-left-radius: 16px; }"
        "QPushButton#tempo_scope_all { border-top-right-radius: 16px;"
        " border-bottom-right-radius: 16px; border-left: none; }"
        "QPushButton[buttonKind=\"chip\"]:checked, QPushButton[buttonKind=\"segment\"]:checked {"
        " background: %3; color: %1; border-color: %4; }")
        .arg(s.onSurface.name(), s.outline.name(), chosenFill.name(QColor::HexArgb), chosen.name());
}

} // namespace

// Either callback may be empty, as each is tested before its call. The title and the column layout
// must exist before buildEditor() and refresh() run, since those use them unchecked.
FrameDurationSheet::FrameDurationSheet(int64_t frameNumber, int64_t arrivalMs, CommitFn onCommit,
    bool pacedByVideo, std::function<void()> onUseOwnTempo, QWidget* parent)
    : QWidget(parent)
    , m_frameNumber(frameNumber)
    // The video's own time is shown as it is; a tempo of the user's is kept in range.
    , m_ms(pacedByVideo ? arrivalMs : FrameTempo::clampTempo(arrivalMs))
    , m_pacedByVideo(pacedByVideo)
    , m_onCommit(std::move(onCommit))
    , m_onUseOwnTempo(std::move(onUseOwnTempo))
{
    setObjectName(contentKey);
    const AppTheme& theme = currentTheme();
    setStyleSheet(chipStyle(theme));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 16);
    column->setSpacing(0);
    m_title = new OneLineLabel(QString(), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setFont(theme.texts.titleMedium.font());
    column->addWidget(m_title);
    column->addSpacing(4);
    auto* subtitle
        = new QLabel(durationText(pacedByVideo ? QStringLiteral("timeline.tempo.pacedByVideo")
                                               : QStringLiteral("timeline.tempo.arrival")),
            this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(theme.texts.bodySmall.font());
    QPalette palette = subtitle->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    subtitle->setPalette(palette);
    column->addWidget(subtitle);
    column->addSpacing(12);
    // In this branch the slider, chips and scope buttons are never created. Their pointers stay
    // null and the chip list stays empty, which refresh() allows for.
    if (pacedByVideo) {
        auto* button
            = new QPushButton(durationText(QStringLiteral("timeline.tempo.useOwnTempo")), this);
        button->setObjectName(QStringLiteral("tempo_sync_off"));
        button->setProperty("buttonKind", QStringLiteral("filled"));
        button->setFont(theme.texts.labelLarge.font());
        auto* icon = new IconLabel(ShellIcons::speed, 18, button);
        icon->setColor(theme.scheme.onPrimary);
        // Without this the icon, a child lying on top of the button, would take the clicks that
        // land on it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        icon->move(12, 0);
        button->setMinimumHeight(40);
        // The left padding clears the icon: it starts at 12 and is 18 wide, so it ends at 30 and
        // leaves 6 before the text.
        button->setStyleSheet(QStringLiteral("padding-left: 36px; padding-right: 16px;"));
        // The callback runs before the sheet is popped, so it still finds the sheet open.
        connect(button, &QPushButton::clicked, this, [this] {
            if (m_onUseOwnTempo)
                m_onUseOwnTempo();
            popModalOf(this);
        });
        column->addWidget(button, 0, Qt::AlignLeft);
        // (40 - 18) / 2 = 11 leaves equal space above and below the icon at the button's minimum
        // height.
        icon->move(12, (40 - 18) / 2);
    } else {
        buildEditor();
    }
    refresh();
}

void FrameDurationSheet::buildEditor()
{
    // The cast is unchecked and relies on the constructor having installed a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The chips go on to a second line where the sheet is narrow.
    auto* presetBox = new QWidget(this);
    auto* presetRow = new WrapLayout(presetBox, 8, 4);
    // Chips are stored in the order of `presets`, because refresh() pairs the two by index.
    for (const int64_t ms : presets) {
        QPushButton* button = durationChip(
            secondsLabel(ms), QStringLiteral("tempo_preset_") + QString::number(ms), presetBox);
        // A tap on the chip already chosen commits its value again.
        connect(button, &QPushButton::clicked, this, [this, ms] { commit(ms); });
        presetRow->addWidget(button);
        m_presetChips.push_back(button);
    }
    column->addWidget(presetBox);
    column->addSpacing(8);

    auto* sliderRow = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("tempo_slider"));
    m_slider->setRange(int(FrameTempo::minTempo), int(FrameTempo::maxDuration));
    m_slider->setSingleStep(int(sliderStep));
    m_slider->setPageStep(int(sliderStep));
    m_slider->setValue(int(m_ms));
    // A drag is a preview: title and label follow the snapped value, but nothing is committed
    // until the release. sliderMoved is not emitted by setValue(), so refresh() can set the slider
    // without coming back here.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
        m_ms = snapToStep(value);
        refresh();
    });
    // Commits what the last move left in m_ms; a press and release without a move commits the
    // current value again.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { commit(m_ms); });
    // Keys and clicks on the groove move the value without a drag: each is one finished move.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Drags are left to the two handlers above; otherwise each movement would be committed.
        if (action == QAbstractSlider::SliderMove)
            return;
        // At this signal the slider position has already moved but the value has not, so value()
        // would still give the old one. Writing the snapped position back makes the slider take
        // that as its value.
        const int64_t target = snapToStep(m_slider->sliderPosition());
        m_slider->setSliderPosition(int(target));
        commit(target);
    });
    sliderRow->addWidget(m_slider, 1);
    m_sliderLabel = new QLabel(this);
    m_sliderLabel->setObjectName(QStringLiteral("tempo_slider_label"));
    m_sliderLabel->setMinimumWidth(48);
    m_sliderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(m_sliderLabel);
    column->addLayout(sliderRow);
    column->addSpacing(8);

    auto* scopeBox = new QWidget(this);
    scopeBox->setObjectName(QStringLiteral("tempo_scope"));
    auto* scopeRow = new QHBoxLayout(scopeBox);
    scopeRow->setContentsMargins(0, 0, 0, 0);
    scopeRow->setSpacing(0);
    auto* group = new QButtonGroup(scopeBox);
    group->setExclusive(true);
    const std::pair<const char*, TempoScope> segments[]
        = { { "timeline.tempo.scopeFrame", TempoScope::frame },
              { "timeline.tempo.scopeAll", TempoScope::all } };
    for (const auto& [key, scope] : segments) {
        // The names have to come out as tempo_scope_frame and tempo_scope_all for the corner rules
        // in chipStyle() to match.
        QPushButton* button = durationChip(durationText(QString::fromLatin1(key)),
            QStringLiteral("tempo_scope_") + tempoScopeName(scope), scopeBox);
        button->setProperty("buttonKind", QStringLiteral("segment"));
        group->addButton(button);
        // The scope is copied into the lambda because `segments` is gone by the time of a click; a
        // structured binding needs the explicit initialiser to be captured in C++17.
        connect(button, &QPushButton::clicked, this, [this, scope = scope] { setScope(scope); });
        scopeRow->addWidget(button);
        // The enum value serves as the index, so the two scopes must be 0 and 1; refresh() relies
        // on the same mapping.
        m_scopeButtons[int(scope)] = button;
    }
    m_scopeButtons[0]->setChecked(true);
    column->addWidget(scopeBox, 0, Qt::AlignLeft);
}

// The clamped value is stored and shown before the callback runs, so the callback sees the sheet
// up to date. An unchanged value is reported too.
void FrameDurationSheet::commit(int64_t ms)
{
    const int64_t v = FrameTempo::clampTempo(ms);
    m_ms = v;
    refresh();
    if (m_onCommit)
        m_onCommit(v, m_scope);
}

// Choosing a scope commits nothing; it takes effect with the next committed value.
void FrameDurationSheet::setScope(TempoScope scope)
{
    m_scope = scope;
    refresh();
}

void FrameDurationSheet::refresh()
{
    m_title->setFullText(titleText(m_frameNumber, m_ms));
    // Clicking a checkable button toggles it, so a tap on the chosen chip would leave it unchecked
    // if this did not set it again. A time between presets, such as 1200, leaves all chips
    // unchecked.
    for (std::size_t i = 0; i < m_presetChips.size(); ++i)
        m_presetChips[i]->setChecked(presets[i] == m_ms);
    if (m_slider) {
        // During a drag the handle stays under the pointer instead of jumping to the snapped
        // value.
        if (!m_slider->isSliderDown())
            m_slider->setValue(int(m_ms));
        m_sliderLabel->setText(secondsLabel(m_ms));
    }
    // The exclusive group ignores unchecking its checked button, but checking the other one
    // releases it, so the loop ends right in either order.
    for (int i = 0; i < 2; ++i) {
        if (m_scopeButtons[i])
            m_scopeButtons[i]->setChecked(int(m_scope) == i);
    }
}

// The callbacks are taken by value, so they do not depend on the caller's copies while the
// coroutine waits.
Task<void> FrameDurationSheet::show(QWidget* context, int64_t arrivalMs, int64_t frameNumber,
    CommitFn onCommit, std::function<void(QWidget* sheet)> onTempoSheet,
    std::function<void()> onUseOwnTempo, bool pacedByVideo)
{
    auto* sheet = new FrameDurationSheet(
        frameNumber, arrivalMs, std::move(onCommit), pacedByVideo, std::move(onUseOwnTempo));
    // A task that is ready at once means the sheet did not open, so its pointer must not be handed
    // on.
    Task<std::any> shown = showAppSheet(context, sheet);
    // Told once per show, only when the sheet actually came up.
    if (onTempoSheet && !shown.isReady())
        onTempoSheet(sheet);
    // The sheet pointer is not used after this wait, as the sheet has closed by then.
    co_await shown;
}

} // namespace velmora
