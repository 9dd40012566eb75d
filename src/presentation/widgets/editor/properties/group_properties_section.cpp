/*
 * Builds the property rows for a selection of several objects and keeps their controls in step
 * with the values the selection shares. The row builders create the controls and register
 * refreshers, which the constructor then runs once through refresh. Later analyses take the same
 * path, while user input goes the other way, through GroupUpdates into the objects' document
 * entries or the current frame's states. The two directions meet in the stored analysis, which the
 * colour and elevation handlers read to decide what a click means.
 */
#include "presentation/widgets/editor/properties/group_properties_section.h"

#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/turn_buttons.h"

#include "core/errors/error_handler.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace velmora {

// The count is of selected ids, not of objects that could be read. The type name is asked for with
// empty properties, so markers are titled by the general marker name even when they are all cones
// by their markerType.
QString groupTitle(const GroupSelectionInfo& info)
{
    const QString kind = info.commonType ? objectTypeDisplayName(*info.commonType, Json::object())
                                         : editorText("fieldEditor.properties.mixedTypesLabel");
    return QString::number(info.selectedIds.size()) + u' ' + kind;
}

// Joins the title, one digit per optional row and the ids, so a change in any of them gives a
// different key. Three players give the flags "|1001|": elevation and turning, but no visibility
// or line rows. The ids enter in selection order, so the same objects picked in another order give
// another key.
QString GroupPropertiesSection::rowsKey(const GroupSelectionInfo& info)
{
    QString key = groupTitle(info);
    key += QStringLiteral("|%1%2%3%4|")
               .arg(info.showElevation())
               .arg(info.showVisibility())
               .arg(info.showLineStyle())
               .arg(info.hasPlayerOrBall());
    for (const QString& id : info.selectedIds)
        key += id + u'\n';
    return key;
}

GroupPropertiesSection::GroupPropertiesSection(
    state::ProviderContainer& container, const GroupSelectionInfo& info, QWidget* parent)
    : PropertySection(PropertyIcons::selectAll, groupTitle(info), parent)
    , m_container(&container)
    , m_ids(info.selectedIds)
    , m_key(rowsKey(info))
{
    setObjectName(QStringLiteral("groupProperties"));
    addColorRow();
    if (info.showElevation())
        addElevationRow();
    if (info.showVisibility())
        addVisibilityRow();
    if (info.showLineStyle())
        addLineRows();
    if (info.hasPlayerOrBall())
        addRow(editorText("fieldEditor.properties.turn"), new TurnButtons(container, m_ids));
    // Runs last because it can only fill controls whose refreshers are already registered.
    refresh(info);
}

// A null pointer means the write succeeded.
void GroupPropertiesSection::report(std::exception_ptr failure)
{
    if (failure)
        ErrorHandler::handleError(failure);
}

// Shows new values in the existing rows. It neither adds or removes rows nor changes m_ids, which
// the handlers write to, so the analysis passed in must have the same rowsKey as the one the
// section was built from. The analysis is stored first so that handlers and controls work from the
// same values.
void GroupPropertiesSection::refresh(const GroupSelectionInfo& info)
{
    m_info = info;
    for (const Refresher& refresher : m_refreshers)
        refresher(info);
}

void GroupPropertiesSection::addColorRow()
{
    auto* swatch = new ColorSwatchButton(32, 4);
    swatch->setObjectName(QStringLiteral("color"));
    m_refreshers.push_back([swatch](const GroupSelectionInfo& info) {
        // Without a common colour the swatch turns grey and carries the sparkles icon instead of
        // the palette.
        const QColor fill = info.commonColor
            ? QColor::fromRgba(static_cast<QRgb>(*info.commonColor))
            : QColor::fromRgba(0xFF9E9E9E);
        swatch->setSwatch(fill,
            info.hasUniformColor ? PropertyIcons::palette : PropertyIcons::sparkles,
            currentTheme().scheme.outlineVariant);
    });
    connect(swatch, &QAbstractButton::clicked, this, [this] {
        // The dialog needs a starting colour even for a mixed group, so it falls back to a fixed
        // one that differs from the swatch's grey.
        const int64_t current = m_info && m_info->commonColor ? *m_info->commonColor : 0xFF2196F3;
        openSwatchDialog(
            groupColors(), current, 500, true,
            [container = m_container, ids = m_ids](
                int64_t argb) { GroupUpdates(*container).updateGroupObjectColor(ids, argb); },
            this);
    });
    addRow(editorText("fieldEditor.properties.color"), swatch);
}

void GroupPropertiesSection::addElevationRow()
{
    std::vector<ElevationButton> buttons;
    QWidget* row = elevationButtonRow(buttons);
    for (const ElevationButton& button : buttons) {
        // The lambdas copy the button and its state because the vector they come from is gone when
        // this method returns.
        const ElevationState lit = button.lit;
        m_refreshers.push_back([button](const GroupSelectionInfo& info) {
            // An empty common elevation equals no state, so a mixed group lights none of the
            // buttons.
            showLit(button, info.commonElevation == button.lit);
        });
        connect(button.button, &QAbstractButton::clicked, this, [this, lit] {
            // A lit ground or air button returns the group to normal.
            const bool wasLit = m_info && m_info->commonElevation == lit;
            // In a group that is all in the air, the air button gives normal. In a mixed group the
            // same button is not lit, so it puts every member with a state in the air.
            const ElevationState target
                = lit != ElevationState::normal && wasLit ? ElevationState::normal : lit;
            report(GroupUpdates(*m_container).setGroupElevationState(m_ids, target));
        });
    }
    addRow(editorText("fieldEditor.properties.elevation"), row);
}

void GroupPropertiesSection::addVisibilityRow()
{
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* mixed = new QLabel(editorText("fieldEditor.properties.mixedValue"), box);
    mixed->setObjectName(QStringLiteral("visibility.mixed"));
    mixed->setStyleSheet(
        QStringLiteral("color: %1;").arg(currentTheme().scheme.onSurfaceVariant.name()));
    auto* toggle = new ToggleSwitch(box);
    toggle->setObjectName(QStringLiteral("visibility"));
    layout->addWidget(mixed);
    layout->addWidget(toggle);
    m_refreshers.push_back([mixed, toggle](const GroupSelectionInfo& info) {
        mixed->setVisible(!info.hasUniformVisibility);
        // The write hangs on toggled, which setChecked also emits. Without the blocker, showing a
        // mixed group on a switch that was off would make all its members visible.
        const QSignalBlocker block(toggle);
        // A mixed group shows the switch as on next to the mixed label, so the first click hides
        // all of it.
        toggle->setChecked(info.commonVisibility.value_or(true));
    });
    connect(toggle, &QAbstractButton::toggled, this,
        [this](bool on) { report(GroupUpdates(*m_container).updateGroupVisibility(m_ids, on)); });
    addRow(editorText("fieldEditor.properties.visibility"), box);
}

void GroupPropertiesSection::addLineRows()
{
    auto* style = new QComboBox;
    style->setObjectName(QStringLiteral("lineStyle"));
    style->setFixedWidth(150);
    style->setEditable(false);
    for (const auto& [value, key] : { std::pair { "solid", "fieldEditor.properties.solid" },
             std::pair { "dashed", "fieldEditor.properties.dashed" },
             std::pair { "dotted", "fieldEditor.properties.dotted" } })
        style->addItem(editorText(key), QString::fromLatin1(value));
    m_refreshers.push_back([style](const GroupSelectionInfo& info) {
        const QSignalBlocker block(style);
        // The index is -1 when there is no common style and also when the common style is not
        // among the three items; both leave the box on its placeholder.
        const int index = info.commonLineStyle ? style->findData(*info.commonLineStyle) : -1;
        style->setCurrentIndex(index);
        // Without a value the box shows why: no style anywhere, or styles that differ.
        style->setPlaceholderText(info.hasUniformLineStyle
                ? QStringLiteral("---")
                : editorText("fieldEditor.properties.mixedValue"));
    });
    // The activated signal comes from user choice, not from setCurrentIndex, so a refresh cannot
    // write a style back.
    connect(style, &QComboBox::activated, this, [this, style](int index) {
        if (index < 0)
            return;
        GroupUpdates(*m_container)
            .updateGroupObjectProperty(
                m_ids, QStringLiteral("lineStyle"), toJson(style->itemData(index).toString()));
    });
    addRow(editorText("fieldEditor.properties.lineStyle"), style);

    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* slider = new QSlider(Qt::Horizontal, box);
    slider->setObjectName(QStringLiteral("lineWidth"));
    slider->setRange(1, 8);
    slider->setPageStep(1);
    slider->setFixedWidth(120);
    auto* label = new QLabel(box);
    label->setObjectName(QStringLiteral("lineWidth.label"));
    label->setMinimumWidth(34);
    layout->addWidget(slider);
    layout->addWidget(label);
    m_refreshers.push_back([slider, label](const GroupSelectionInfo& info) {
        // A group without one common width, whether absent or mixed, is shown as 2.
        const double width = info.commonLineWidth.value_or(2);
        // Clamping can move the slider to a value the objects do not have. Unblocked, that would
        // be written back: a common width of 12 would become 8 just by being shown.
        const QSignalBlocker block(slider);
        slider->setValue(static_cast<int>(std::clamp(std::lround(width), 1L, 8L)));
        // The label shows the rounded width before clamping, so a width of 12 reads "12px" while
        // the slider stands at 8.
        label->setText(QString::number(std::lround(width)) + QStringLiteral("px"));
    });
    connect(slider, &QSlider::valueChanged, this, [this](int value) {
        GroupUpdates(*m_container)
            .updateGroupObjectProperty(m_ids, QStringLiteral("lineWidth"), Json(double(value)));
    });
    addRow(editorText("fieldEditor.properties.lineWidth"), box);
}

} // namespace velmora
