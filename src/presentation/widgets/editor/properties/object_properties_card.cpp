/*
 * Builds the property rows for one object and keeps them in step with its stored data. The
 * constructor adds the rows that suit the object's type, and many of them leave a closure in
 * m_refreshers that copies a stored value into their widget. refresh runs these closures, while
 * fillTexts sets the text fields that have none. User input goes the other way: a widget signal
 * hands the change to PropertyUpdates, mostly through write, which turns an exception into an
 * error message. Toggles and sliders are refreshed with their signals blocked, so that showing a
 * value does not store it again.
 */
#include "presentation/widgets/editor/properties/object_properties_card.h"

#include "core/network/error_text.h"
#include "presentation/painting/field_measurement.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/common/text_input_fix.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/group_selection.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/properties/turn_buttons.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/wrap_layout.h"

#include "activities/core/activity.h"
#include "activities/core/activity_registry.h"
#include "activities/core/object_property.h"
#include "domain/document/live_document.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/editor/selection_manager.h"

#include "data/models/field_configuration.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include <cmath>

namespace velmora {

namespace {

using Options = std::vector<std::pair<QString, const char*>>;

// Stored values of the wrong kind read as the default, so a damaged play never breaks a row.
QString textProperty(const StrategyObject& object, const char* key, const QString& fallback = {})
{
    const Json& properties = object.properties().json();
    if (!properties.is_object())
        return fallback;
    const auto found = properties.find(key);
    // An empty string counts as a stored text and is returned as it is; the fallback is for a
    // missing key or another kind of value.
    return found != properties.end() && found->is_string() ? toQString(found->get<std::string>())
                                                           : fallback;
}

double numberProperty(const StrategyObject& object, const char* key, double fallback)
{
    const Json& properties = object.properties().json();
    if (!properties.is_object())
        return fallback;
    const auto found = properties.find(key);
    if (found == properties.end() || !found->is_number())
        return fallback;
    const double value = found->get<double>();
    // Infinity and NaN take the fallback too, because callers round the result with lround, which
    // has no meaningful answer for them.
    return std::isfinite(value) ? value : fallback;
}

// Halves round away from zero, so 2.5 reads "3px".
QString pixels(double width)
{
    return QString::number(std::lround(width)) + QStringLiteral("px");
}

// A drop-down whose shown option is cut with an ellipsis where its box ends.
class ElidingComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The style knows where the text area ends and the arrow begins, so the text is cut to
        // that width and not to the whole box.
        const QRect field = style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText
            = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        // The shortened text lives only in this local option; the item keeps its full label. The
        // frame is drawn first because the label goes on top of it.
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// Each pair holds the stored value first and the shown label second. The value becomes the item's
// data, which selectValue searches and the activated handlers read back, so labels can be
// translated without touching what is stored.
QComboBox* dropdown(const QString& name, const std::vector<std::pair<QString, QString>>& options)
{
    auto* box = new ElidingComboBox;
    box->setObjectName(name);
    box->setFixedWidth(150);
    for (const auto& [value, label] : options)
        box->addItem(label, value);
    // The box cuts a long option ("9 · Scrum-half"); its list shows each one whole.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 16);
    return box;
}

void selectValue(QComboBox* box, const QString& value)
{
    const QSignalBlocker block(box);
    // findData gives -1 for a value the list does not have, and max turns that into 0: the first
    // option is shown while the stored value stays as it is.
    box->setCurrentIndex(std::max(0, box->findData(value)));
}

std::vector<std::pair<QString, QString>> texts(const Options& options)
{
    std::vector<std::pair<QString, QString>> shown;
    for (const auto& [value, key] : options)
        shown.emplace_back(value, editorText(key));
    return shown;
}

// Built once and then shared. It holds text keys and not translated texts, so texts() looks the
// labels up anew each time a row is built.
const Options& lineStyles()
{
    static const Options options { { QStringLiteral("solid"), "fieldEditor.properties.solid" },
        { QStringLiteral("dashed"), "fieldEditor.properties.dashed" },
        { QStringLiteral("dotted"), "fieldEditor.properties.dotted" } };
    return options;
}

// "Right-handed" as "rightHanded", "Mid-Water" as "midWater".
QString camelCaseKey(const QString& option)
{
    static const QRegularExpression separators(QStringLiteral("[^A-Za-z0-9]+"));
    const QStringList words = option.split(separators, Qt::SkipEmptyParts);
    QString key;
    // The first word is lowered as a whole, later ones keep a capital: "Very wide-left" splits
    // into "Very", "wide", "left" and gives "veryWideLeft". An option without an ASCII letter or
    // digit gives an empty key.
    for (const QString& word : words)
        key += key.isEmpty() ? word.toLower() : word.left(1).toUpper() + word.mid(1).toLower();
    return key;
}

// Asks the property's own label function first, then the two text keys, and takes the first answer
// that is not empty. "Mid-Water" is looked up as "mid-water" and then as "midWater"; if neither
// has a text, the raw option is shown.
QString optionText(const ObjectProperty& property, const QString& option)
{
    if (property.optionLabel()) {
        const QString label = property.optionLabel()(option);
        if (!label.isEmpty())
            return label;
    }
    // The texts are keyed by the lower-case value ("left") or, for values of several words, by
    // their camel-case form ("Right-handed" under "rightHanded").
    for (const QString& form : { option.toLower(), camelCaseKey(option) }) {
        const QString key = QStringLiteral("fieldEditor.properties.optionValues.") + form;
        const QString localized = editorText(key.toUtf8().constData());
        if (!localized.isEmpty())
            return localized;
    }
    return option;
}

std::shared_ptr<const Activity> activityOf(state::ProviderContainer& container)
{
    const std::shared_ptr<Json> document
        = container.notifier(currentStrategyProvider)->documentMap();
    // Stands when there is no document, no "activityId" or one that is not text. An id that is
    // text but unknown to the registry is not replaced by it, so callers must check the result for
    // null.
    QString id = QStringLiteral("rugby");
    if (document && document->is_object()) {
        const auto found = document->find("activityId");
        if (found != document->end() && found->is_string())
            id = toQString(found->get<std::string>());
    }
    return ActivityRegistry::instance().tryGet(id);
}

} // namespace

// Keeps plain pointers to the container and the fingerprint, so both must outlive the card. The
// id, type and frame index are taken once and the rows are built for them; refresh brings new
// values but does not rebuild rows for another type.
ObjectPropertiesCard::ObjectPropertiesCard(state::ProviderContainer& container,
    SyncFingerprint& fingerprint, const StrategyObject& object,
    const std::optional<ObjectState>& state, int frameIndex, QWidget* parent)
    : PropertySection(
        PropertyIcons::widgets, editorText("fieldEditor.properties.objectProperties"), parent)
    , m_container(&container)
    , m_fingerprint(&fingerprint)
    , m_objectId(object.id())
    , m_type(object.type())
    , m_frameIndex(frameIndex)
{
    setObjectName(QStringLiteral("objectProperties"));
    auto* kind = new QLabel(objectTypeDisplayName(object.type(), object.properties().json()));
    kind->setObjectName(QStringLiteral("kind"));
    addRow(editorText("fieldEditor.properties.type"), kind);
    addKindRows(object);
    addColorRow(object);
    if (m_type == StrategyObjectType::player || m_type == StrategyObjectType::ball)
        addRow(
            editorText("fieldEditor.properties.turn"), new TurnButtons(container, { m_objectId }));
    // Both calls need the finished rows: refresh runs only the closures the rows have registered,
    // and fillTexts needs the field pointers they have set.
    refresh(object, state);
    fillTexts(object);
}

ObjectPropertiesCard::~ObjectPropertiesCard() = default;

// Makes a fresh PropertyUpdates for each change, inside the try, so a failure while creating it is
// reported as well. The change runs before write returns, which is why the lambdas passed in may
// capture locals by reference.
void ObjectPropertiesCard::write(const std::function<void(PropertyUpdates&)>& change)
{
    try {
        PropertyUpdates updates(*m_container, *m_fingerprint);
        change(updates);
    } catch (...) {
        // The exception ends here and does not leave the Qt signal handler. The widget keeps what
        // the user entered until a refresh or fillTexts sets it again.
        AppSnack::of(this).show(AppSnackKind::error,
            editorText("fieldEditor.properties.errorUpdatingProperty",
                { { "error", userErrorText(std::current_exception()) } }));
    }
}

void ObjectPropertiesCard::addKindRows(const StrategyObject& object)
{
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when an object type is added.
    switch (m_type) {
    case StrategyObjectType::player:
        addPlayerRows(object);
        break;
    case StrategyObjectType::ball:
        addElevationRow();
        break;
    case StrategyObjectType::drawing:
        addStrokeWidthRow();
        break;
    case StrategyObjectType::annotation:
        // No maximum length is passed for annotation texts, while area labels pass 50.
        addNoteBlock("fieldEditor.properties.text", "fieldEditor.hints.enterText", "annotationText",
            std::nullopt, [this](const QString& text) {
                write([&](PropertyUpdates& u) {
                    u.updateObjectProperty(
                        m_objectId, QStringLiteral("annotationText"), toJson(text));
                });
            });
        addVisibilityRow();
        break;
    case StrategyObjectType::cone:
    case StrategyObjectType::crossMark:
        addRow(editorText("fieldEditor.properties.type"),
            new QLabel(editorText("fieldEditor.properties.fieldMarker")));
        break;
    case StrategyObjectType::tacklingBag:
        addRow(editorText("fieldEditor.properties.type"),
            new QLabel(editorText("fieldEditor.properties.trainingEquipment")));
        break;
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
        addAreaRows();
        break;
    case StrategyObjectType::lining:
        addLiningRows();
        break;
    case StrategyObjectType::measure:
        addMeasureRows();
        break;
    // These types get no rows of their own, just the type and colour rows that the constructor
    // adds for each object.
    case StrategyObjectType::marker:
    case StrategyObjectType::triangleCone:
        break;
    }
}

void ObjectPropertiesCard::addPlayerRows(const StrategyObject& object)
{
    m_jersey = new QLineEdit;
    m_jersey->setObjectName(QStringLiteral("jersey"));
    m_jersey->setFixedWidth(80);
    m_jersey->setMaxLength(3);
    // The two patterns must stay exact opposites. A character added to the first alone could be
    // typed but would be removed again by the cleaning below.
    static const QRegularExpression allowed(QStringLiteral("[a-zA-Z0-9+\\-]"));
    static const QRegularExpression refused(QStringLiteral("[^a-zA-Z0-9+\\-]"));
    TextInputFix::attach(m_jersey,
        { .allowedCharacters = allowed,
            .maxLength = 3,
            .onChanged =
                [this](const QString& text) {
                    // A paste may bring refused characters: put the cleaned text back and store
                    // nothing.
                    const QString cleaned = QString(text).remove(refused).left(3);
                    // For a pasted "#7" the cleaned text is "7": the field is corrected and the
                    // handler ends before the write. Text that passes unchanged, such as "10+",
                    // goes on to be stored.
                    if (cleaned != text) {
                        m_jersey->setText(cleaned);
                        m_jersey->setCursorPosition(static_cast<int>(cleaned.size()));
                        return;
                    }
                    write([&](PropertyUpdates& u) { u.updateJerseyNumber(m_objectId, text); });
                },
            .refocusTarget = canvasFocus() });
    // Enter passes on the shown text even if nothing was typed, for instance the "1" that
    // fillTexts shows when no number is stored.
    connect(m_jersey, &QLineEdit::returnPressed, this, [this] {
        write([&](PropertyUpdates& u) { u.updateJerseyNumber(m_objectId, m_jersey->text()); });
    });
    addRow(editorText("fieldEditor.properties.jersey"), m_jersey);

    m_playerName = new QLineEdit;
    m_playerName->setObjectName(QStringLiteral("playerName"));
    m_playerName->setFixedWidth(120);
    m_playerName->setPlaceholderText(editorText("fieldEditor.hints.playerName"));
    TextInputFix::attach(m_playerName,
        { .onChanged =
                [this](const QString& text) {
                    write([&](PropertyUpdates& u) {
                        u.updateObjectProperty(
                            m_objectId, QStringLiteral("playerName"), toJson(text));
                    });
                },
            .refocusTarget = canvasFocus() });
    addRow(editorText("fieldEditor.properties.name"), m_playerName);
    // Called here so that the activity's own rows stand between the name and the elevation.
    addDynamicRows(object);
    addElevationRow();
}

// Adds one row for each property the activity defines for this object type: a switch for a toggle,
// a line edit for text and numbers, and a drop-down for what remains. Without a known activity no
// rows are added.
void ObjectPropertiesCard::addDynamicRows(const StrategyObject& object)
{
    const std::shared_ptr<const Activity> activity = activityOf(*m_container);
    if (!activity)
        return;
    for (const ObjectPropertyPtr& property : activity->getObjectProperties(object.type())) {
        const QString key = property->key();
        if (property->type() == ObjectPropertyType::toggle) {
            auto* toggle = new ToggleSwitch;
            toggle->setObjectName(key);
            // The closures outlive this loop, so they hold their own copy of key; a reference
            // would dangle after the current turn.
            connect(toggle, &QAbstractButton::toggled, this, [this, key](bool on) {
                write(
                    [&](PropertyUpdates& u) { u.updateObjectProperty(m_objectId, key, Json(on)); });
            });
            m_refreshers.push_back([toggle, property](const StrategyObject& o, const auto&) {
                // setChecked emits toggled when the state changes, and the handler above would
                // then write the value that was just read.
                const QSignalBlocker block(toggle);
                toggle->setChecked(property->toggleValue(o.properties()));
            });
            addRow(property->label(), toggle);
            continue;
        }
        if (property->type() == ObjectPropertyType::text
            || property->type() == ObjectPropertyType::number) {
            addRow(property->label(), dynamicField(property));
            continue;
        }
        // A property without options gets an empty drop-down rather than no row.
        std::vector<std::pair<QString, QString>> options;
        for (const QString& option : property->options().value_or(QStringList {}))
            options.emplace_back(option, optionText(*property, option));
        auto* box = dropdown(key, options);
        // activated comes only from a choice of the user, also when the current option is picked
        // again. That lets the user store the first option when it is shown merely because no
        // value is stored.
        connect(box, &QComboBox::activated, this, [this, box, key](int index) {
            if (index < 0)
                return;
            const QString value = box->itemData(index).toString();
            write([&](PropertyUpdates& u) {
                u.updateObjectProperty(m_objectId, key, toJson(value));
            });
        });
        m_refreshers.push_back([box, key](const StrategyObject& o, const auto&) {
            // A value that is missing shows the first option, not the default.
            selectValue(box, textProperty(o, key.toLatin1().constData()));
        });
        addRow(property->label(), box);
    }
}

// Makes the line edit for a text or number property. Text is stored at each change; a number is
// stored only when what has been typed so far can be read as one.
QLineEdit* ObjectPropertiesCard::dynamicField(const ObjectPropertyPtr& property)
{
    const QString key = property->key();
    const bool number = property->type() == ObjectPropertyType::number;
    auto* field = new QLineEdit;
    field->setObjectName(key);
    field->setFixedWidth(number ? 100 : 150);
    if (number)
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    TextInputFix::attach(field,
        { .onChanged =
                [this, key, number](const QString& text) {
                    if (!number) {
                        write([&](PropertyUpdates& u) {
                            u.updateObjectProperty(m_objectId, key, toJson(text));
                        });
                        return;
                    }
                    // Only a whole decimal number is stored; anything else waits for more typing.
                    bool ok = false;
                    const double value = text.trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(value))
                        return;
                    write([&](PropertyUpdates& u) {
                        u.updateObjectProperty(m_objectId, key, Json(value));
                    });
                },
            .refocusTarget = canvasFocus() });
    m_refreshers.push_back([field, property, number](const StrategyObject& o, const auto&) {
        // The field being typed into keeps what the user typed ("1." stores 1).
        if (field->hasFocus())
            return;
        const QString shown = number ? property->numberText(o.properties())
                                     : property->dropdownValue(o.properties());
        // Equal text is not set again, because setText clears the selection and the undo history
        // of the field. The blocker keeps a value that was just read from being reported as an
        // edit.
        if (field->text() != shown) {
            const QSignalBlocker block(field);
            field->setText(shown);
        }
    });
    return field;
}

// Builds the elevation buttons, which work like a radio group that can be switched off: a click on
// the lit button goes back to normal.
void ObjectPropertiesCard::addElevationRow()
{
    std::vector<ElevationButton> buttons;
    QWidget* row = elevationButtonRow(buttons);
    for (const ElevationButton& button : buttons) {
        const ElevationState lit = button.lit;
        m_refreshers.push_back([button](const StrategyObject&, const auto& state) {
            // Exactly the button for the current elevation is lit; an object without a state in
            // this frame lights the normal one.
            showLit(button, elevationOf(state) == button.lit);
        });
        // The state is read at the time of the click and not taken from the last refresh, so the
        // decision rests on the current elevation in the card's frame.
        connect(button.button, &QAbstractButton::clicked, this, [this, lit] {
            const auto state = m_container->read(objectStateManagerProvider)
                                   ->getObjectState(m_objectId, m_frameIndex);
            // With the object in the air, the in-air button gives normal and the on-ground button
            // gives on the ground. The normal button gives normal whatever was set before.
            const ElevationState target = lit != ElevationState::normal && elevationOf(state) == lit
                ? ElevationState::normal
                : lit;
            PropertyUpdates(*m_container, *m_fingerprint).setElevationState(m_objectId, target);
        });
    }
    addRow(editorText("fieldEditor.properties.elevation"), row);
}

void ObjectPropertiesCard::addVisibilityRow()
{
    auto* toggle = new ToggleSwitch;
    toggle->setObjectName(QStringLiteral("visibility"));
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) {
        PropertyUpdates(*m_container, *m_fingerprint).updateVisibility(m_objectId, on);
    });
    m_refreshers.push_back([toggle](const StrategyObject&, const auto& state) {
        // Without the blocker a refresh that flips the switch would emit toggled and write the
        // visibility back.
        const QSignalBlocker block(toggle);
        // An object without a state in this frame counts as visible, as it does in a group
        // selection.
        toggle->setChecked(!state || state->isVisible());
    });
    addRow(editorText("fieldEditor.properties.visibleOnFrame",
               { { "frame", QString::number(m_frameIndex) } }),
        toggle);
}

namespace {

// A 1..8 px slider with its "Npx" label; `stored` reads the width shown.
QWidget* widthSlider(const QString& name, int width, QSlider** slider, QLabel** label)
{
    // The box is the parent of both the slider and the label, so the pointers handed out are valid
    // only as long as the box is.
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    *slider = new QSlider(Qt::Horizontal, box);
    (*slider)->setObjectName(name);
    (*slider)->setRange(1, 8);
    (*slider)->setPageStep(1);
    (*slider)->setFixedWidth(width);
    *label = new QLabel(box);
    (*label)->setObjectName(name + QStringLiteral(".label"));
    (*label)->setMinimumWidth(34);
    layout->addWidget(*slider);
    layout->addWidget(*label);
    return box;
}

} // namespace

void ObjectPropertiesCard::addStrokeWidthRow()
{
    QSlider* slider = nullptr;
    QLabel* label = nullptr;
    QWidget* box = widthSlider(QStringLiteral("strokeWidth"), 100, &slider, &label);
    // valueChanged fires while the slider is dragged, so each step is stored at once. The label is
    // set first and shows the new width even if the write fails.
    connect(slider, &QSlider::valueChanged, this, [this, label](int value) {
        label->setText(pixels(value));
        write([&](PropertyUpdates& u) {
            u.updateObjectProperty(m_objectId, QStringLiteral("strokeWidth"), Json(double(value)));
        });
    });
    m_refreshers.push_back([slider, label](const StrategyObject& o, const auto&) {
        // A wider stored stroke stays as it is until the slider moves.
        const double width = numberProperty(o, "strokeWidth", 2);
        // The slider may have to move to a clamped position; with signals on, valueChanged would
        // store that position over the real width.
        const QSignalBlocker block(slider);
        // A stored 12 puts the slider at 8 while the label says "12px"; a stored 0.4 rounds to 0
        // and puts it at 1. The bounds are long because clamp needs one type for all three
        // arguments and lround returns long.
        slider->setValue(static_cast<int>(std::clamp(std::lround(width), 1L, 8L)));
        label->setText(pixels(width));
    });
    addRow(editorText("fieldEditor.properties.strokeWidth"), box);
}

// Adds a title and a note field straight to the layout instead of as a labelled pair through
// addRow. The card has one m_noteText, which fillTexts fills, so a second block in the same card
// would take the pointer away from the first.
void ObjectPropertiesCard::addNoteBlock(const char* labelKey, const char* hintKey, const char* name,
    std::optional<int> maxLength, std::function<void(const QString&)> onChanged)
{
    auto* title = new QLabel(editorText(labelKey), this);
    QFont font = title->font();
    font.setWeight(QFont::Medium);
    title->setFont(font);
    rows()->addWidget(title);
    NoteTextField::Options options;
    options.hintText = editorText(hintKey);
    options.maxLength = maxLength;
    options.isDense = true;
    options.returnFocus = canvasFocus();
    options.onChanged = std::move(onChanged);
    // Enter leaves the field; leaving it passes the trimmed text on once more.
    options.onSubmit = [this] { m_noteText->input()->clearFocus(); };
    // onSubmit reads this member only when Enter is pressed, by which time it has been set here.
    m_noteText = new NoteTextField(options, this);
    m_noteText->setObjectName(QString::fromLatin1(name));
    m_noteText->input()->setObjectName(QString::fromLatin1(name) + QStringLiteral(".input"));
    rows()->addWidget(m_noteText);
}

void ObjectPropertiesCard::addAreaRows()
{
    auto* pattern = dropdown(QStringLiteral("fillPattern"),
        texts({ { QStringLiteral("diagonal"), "fieldEditor.properties.diagonal" },
            { QStringLiteral("crosshatch"), "fieldEditor.properties.crosshatch" },
            { QStringLiteral("solid"), "fieldEditor.properties.solid" } }));
    connect(pattern, &QComboBox::activated, this, [this, pattern](int index) {
        const QString value = pattern->itemData(index).toString();
        write([&](PropertyUpdates& u) {
            u.updateObjectProperty(m_objectId, QStringLiteral("fillPattern"), toJson(value));
        });
    });
    // The fallback is also the first option, so a missing pattern and an unknown one both show as
    // diagonal.
    m_refreshers.push_back([pattern](const StrategyObject& o, const auto&) {
        selectValue(pattern, textProperty(o, "fillPattern", QStringLiteral("diagonal")));
    });
    addRow(editorText("fieldEditor.properties.pattern"), pattern);
    // The text is written through updateAreaLabel, and fillTexts reads it back from "labelText".
    addNoteBlock("fieldEditor.properties.label", "fieldEditor.hints.areaLabel", "label", 50,
        [this](const QString& text) {
            write([&](PropertyUpdates& u) { u.updateAreaLabel(m_objectId, text); });
        });
    addVisibilityRow();
}

// Shared by lines and measures, which keep both values under the same keys. A missing style shows
// as solid and a missing width as 2.
void ObjectPropertiesCard::addLineStyleAndWidthRows()
{
    auto* style = dropdown(QStringLiteral("lineStyle"), texts(lineStyles()));
    connect(style, &QComboBox::activated, this, [this, style](int index) {
        const QString value = style->itemData(index).toString();
        write([&](PropertyUpdates& u) {
            u.updateObjectProperty(m_objectId, QStringLiteral("lineStyle"), toJson(value));
        });
    });
    m_refreshers.push_back([style](const StrategyObject& o, const auto&) {
        selectValue(style, textProperty(o, "lineStyle", QStringLiteral("solid")));
    });
    addRow(editorText("fieldEditor.properties.style"), style);
    QSlider* slider = nullptr;
    QLabel* label = nullptr;
    QWidget* box = widthSlider(QStringLiteral("lineWidth"), 150, &slider, &label);
    connect(slider, &QSlider::valueChanged, this, [this, label](int value) {
        label->setText(pixels(value));
        write([&](PropertyUpdates& u) {
            u.updateObjectProperty(m_objectId, QStringLiteral("lineWidth"), Json(double(value)));
        });
    });
    m_refreshers.push_back([slider, label](const StrategyObject& o, const auto&) {
        const double width = numberProperty(o, "lineWidth", 2);
        const QSignalBlocker block(slider);
        // As with the stroke width, the slider is limited to 1..8 while the label shows the stored
        // width, and the stored value changes only when the slider is moved.
        slider->setValue(static_cast<int>(std::clamp(std::lround(width), 1L, 8L)));
        label->setText(pixels(width));
    });
    addRow(editorText("fieldEditor.properties.width"), box);
}

// Registers no refresher: fillTexts sets this field, so a refresh leaves the label being typed
// alone.
void ObjectPropertiesCard::addLabelLine(const char* hintKey)
{
    m_lineLabel = new QLineEdit;
    m_lineLabel->setObjectName(QStringLiteral("label"));
    m_lineLabel->setFixedWidth(150);
    m_lineLabel->setMaxLength(50);
    m_lineLabel->setPlaceholderText(editorText(hintKey));
    TextInputFix::attach(m_lineLabel,
        { .maxLength = 50,
            .onChanged =
                [this](const QString& text) {
                    write([&](PropertyUpdates& u) { u.updateAreaLabel(m_objectId, text); });
                },
            .refocusTarget = canvasFocus() });
    addRow(editorText("fieldEditor.properties.label"), m_lineLabel);
}

void ObjectPropertiesCard::addLiningRows()
{
    addLineStyleAndWidthRows();
    // The stored "horizontal" is shown with the transversal text and "vertical" with the
    // longitudinal one. The stored words must stay as they are, since they are what the refresher
    // looks for.
    auto* direction = dropdown(QStringLiteral("orientation"),
        texts({ { QStringLiteral("horizontal"), "fieldEditor.properties.transversal" },
            { QStringLiteral("vertical"), "fieldEditor.properties.longitudinal" } }));
    connect(direction, &QComboBox::activated, this, [this, direction](int index) {
        const QString value = direction->itemData(index).toString();
        write([&](PropertyUpdates& u) {
            u.updateObjectProperty(m_objectId, QStringLiteral("orientation"), toJson(value));
        });
    });
    m_refreshers.push_back([direction](const StrategyObject& o, const auto&) {
        selectValue(direction, textProperty(o, "orientation", QStringLiteral("horizontal")));
    });
    addRow(editorText("fieldEditor.properties.direction"), direction);
    addLabelLine("fieldEditor.hints.lineLabel");
    addVisibilityRow();
}

void ObjectPropertiesCard::addMeasureRows()
{
    auto* mode = dropdown(QStringLiteral("measureMode"),
        texts({ { QStringLiteral("segment"), "fieldEditor.properties.measureSegment" },
            { QStringLiteral("radius"), "fieldEditor.properties.measureRadius" } }));
    connect(mode, &QComboBox::activated, this, [this, mode](int index) {
        const QString value = mode->itemData(index).toString();
        write([&](PropertyUpdates& u) {
            u.updateObjectProperty(m_objectId, QStringLiteral("measureMode"), toJson(value));
        });
    });
    m_refreshers.push_back([mode](const StrategyObject& o, const auto&) {
        selectValue(mode, textProperty(o, "measureMode", QStringLiteral("segment")));
    });
    addRow(editorText("fieldEditor.properties.measureMode"), mode);

    auto* lengthBox = new QWidget;
    auto* lengthRow = new QHBoxLayout(lengthBox);
    lengthRow->setContentsMargins(0, 0, 0, 0);
    auto* length = new QLineEdit(lengthBox);
    length->setObjectName(QStringLiteral("measureLength"));
    length->setFixedWidth(80);
    length->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    lengthRow->addWidget(length);
    lengthRow->addWidget(new QLabel(QStringLiteral("m"), lengthBox));
    // No onChanged is given, so the helper reports nothing while the user types.
    TextInputFix::attach(length, { .refocusTarget = canvasFocus() });
    // Submitting applies the length; typing alone stores nothing.
    connect(length, &QLineEdit::returnPressed, this, [this, length] {
        write([&](PropertyUpdates& u) { u.applyMeasureLength(m_objectId, length->text()); });
    });
    // Remembers the length shown last from one refresh to the next; the closure shares ownership,
    // so it lasts as long as the refresher. It starts empty, which no formatted number equals, so
    // the first refresh fills the field.
    auto shownKey = std::make_shared<QString>();
    m_refreshers.push_back(
        [this, length, shownKey](const StrategyObject& o, const std::optional<ObjectState>& state) {
            // The end point is stored as an offset from the object's position: a start at (0.2,
            // 0.5) with "endDx" 0.1 and "endDy" 0 ends at (0.3, 0.5). Without a state the start is
            // the middle, and without offsets both points coincide.
            const Position start = state ? state->position() : Position(0.5, 0.5);
            const Position end(start.x() + numberProperty(o, "endDx", 0),
                start.y() + numberProperty(o, "endDy", 0));
            const double meters = FieldMeasurement::distanceMeters(
                m_container->read(activeFieldConfigurationProvider), start, end);
            // The field takes new text when the length changes by a hundredth of a metre.
            const QString key = QString::number(meters, 'f', 2);
            // An unchanged length leaves the field alone, so a refresh does not wipe a length that
            // is half typed. After 12.34, a length of 12.341 has the same key and changes nothing,
            // while 12.36 sets the text to "12.4".
            if (key == *shownKey)
                return;
            *shownKey = key;
            // Needs no signal blocker, because the length is stored on returnPressed, which
            // setText does not emit.
            length->setText(QString::number(meters, 'f', 1));
        });
    addRow(editorText("fieldEditor.properties.length"), lengthBox);

    const std::shared_ptr<const Activity> activity = activityOf(*m_container);
    // Without a known activity the list is empty and the row of chips is left out.
    const std::vector<double> presets
        = activity ? activity->measurePresetsMeters() : std::vector<double> {};
    if (!presets.empty()) {
        auto* chips = new QWidget(this);
        chips->setObjectName(QStringLiteral("measurePresets"));
        // Wrapped: many presets take more lines, never more width than the panel has.
        auto* chipRow = new WrapLayout(chips, 6, 6);
        for (const double preset : presets) {
            const double shown = std::isfinite(preset) && preset > 0 ? preset : 0;
            // Rounds to one decimal and drops a trailing ".0": 7.32 gives "7.3 m" and 22 gives "22
            // m".
            QString text = QString::number(std::round(shown * 10) / 10, 'f', 1);
            if (text.endsWith(QStringLiteral(".0")))
                text.chop(2);
            auto* chip = new ChipButton(text + QStringLiteral(" m"), chips);
            connect(chip, &QAbstractButton::clicked, this, [this, preset] {
                write([&](PropertyUpdates& u) {
                    // Seventeen significant digits bring back the same double when parsed, so the
                    // chip labelled "7.3 m" applies 7.32 and not the rounded label.
                    u.applyMeasureLength(m_objectId, QString::number(preset, 'g', 17));
                });
            });
            chipRow->addWidget(chip);
        }
        rows()->addWidget(chips);
    }
    addLineStyleAndWidthRows();
    addLabelLine("fieldEditor.hints.measureLabel");
    addVisibilityRow();
}

void ObjectPropertiesCard::addColorRow(const StrategyObject& object)
{
    auto* swatch = new ColorSwatchButton(32, 6);
    swatch->setObjectName(QStringLiteral("color"));
    m_refreshers.push_back([swatch](const StrategyObject& o, const auto&) {
        // The cast keeps the low 32 bits of the stored number, which hold the whole ARGB value,
        // and fromRgba keeps the alpha that a plain QColor(QRgb) would ignore.
        swatch->setSwatch(QColor::fromRgba(static_cast<QRgb>(o.color())), PropertyIcons::palette);
    });
    connect(swatch, &QAbstractButton::clicked, this, [this] {
        // Read from the document at each click, so the dialog starts from the colour stored now
        // and not from the one the card was built with.
        const std::shared_ptr<Json> document
            = m_container->notifier(currentStrategyProvider)->documentMap();
        // Used as the starting colour when the document has no objects or the entry cannot be
        // read; the dialog opens all the same.
        int64_t current = 0xFF2196F3;
        if (document && document->contains("objects")) {
            try {
                current = StrategyObject::fromJson((*document)["objects"][m_objectId.toStdString()])
                              .color();
            } catch (...) {
            }
        }
        // The dialog stays open for several picks; "Done" closes it.
        openSwatchDialog(
            singleObjectColors(), current, 400, false,
            [container = m_container, fingerprint = m_fingerprint, id = m_objectId](int64_t argb) {
                // The callback holds the two pointers and a copy of the id instead of the card, so
                // a pick does not touch the card. Container and fingerprint must still be alive at
                // that time.
                PropertyUpdates(*container, *fingerprint).updateObjectColor(id, argb);
            },
            this);
    });
    // The swatch takes its colour from the refresher, which the constructor runs once all rows
    // exist.
    Q_UNUSED(object);
    addRow(editorText("fieldEditor.properties.color"), swatch);
}

FocusTarget ObjectPropertiesCard::canvasFocus() const
{
    return canvasFocusTarget(*m_container);
}

// Runs the closures in the order the rows were added. They hold plain widget pointers, so a row
// must not be deleted while its closure is still in the list. Fields that belong to fillTexts are
// not touched.
void ObjectPropertiesCard::refresh(
    const StrategyObject& object, const std::optional<ObjectState>& state)
{
    for (const Refresher& refresher : m_refreshers)
        refresher(object, state);
}

// Puts the stored texts into the fields that have no refresher. Unlike the refresher of
// dynamicField it does not look at the focus, so a call while the user types replaces a text that
// differs from the stored one.
void ObjectPropertiesCard::fillTexts(const StrategyObject& object)
{
    const auto fill = [](QLineEdit* field, const QString& value) {
        // Equal text is skipped so that the caret stays where it is; the blocker keeps the new
        // text from being reported as an edit.
        if (field && field->text() != value) {
            const QSignalBlocker block(field);
            field->setText(value);
        }
    };
    switch (m_type) {
    case StrategyObjectType::player:
        // A missing number shows as "1" without being stored; a stored empty number stays empty.
        fill(m_jersey, textProperty(object, "jerseyNumber", QStringLiteral("1")));
        fill(m_playerName, textProperty(object, "playerName"));
        break;
    case StrategyObjectType::annotation:
        if (m_noteText && m_noteText->text() != textProperty(object, "annotationText"))
            m_noteText->setText(textProperty(object, "annotationText"));
        break;
    case StrategyObjectType::areaHighlight:
    case StrategyObjectType::polygonAnnotation:
        // Both area types keep their label under "labelText", although the widget is named
        // "label".
        if (m_noteText && m_noteText->text() != textProperty(object, "labelText"))
            m_noteText->setText(textProperty(object, "labelText"));
        break;
    case StrategyObjectType::lining:
    case StrategyObjectType::measure:
        fill(m_lineLabel, textProperty(object, "labelText"));
        break;
    // The remaining types have no text field for this method to fill. A new type with one must be
    // added above, since this default hides its absence.
    default:
        break;
    }
}

} // namespace velmora
