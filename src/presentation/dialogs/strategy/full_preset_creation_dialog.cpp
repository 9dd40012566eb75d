#include "presentation/dialogs/strategy/full_preset_creation_dialog.h"

#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/app_snack_bar.h"

#include "domain/document/live_document.h"
#include "domain/editor/global_visibility_manager.h"

#include "data/models/enum_names.h"
#include "data/models/timeline_branch.h"

#include "core/text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

QString textEntry(const JsonMap& properties, const char* key)
{
    const Json& json = properties.json();
    if (!json.is_object())
        return {};
    const auto it = json.find(key);
    if (it == json.end())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<int64_t>());
    return {};
}

QString labelOr(const JsonMap& properties, const char* fallbackKey)
{
    const QString label = textEntry(properties, "labelText");
    return label.isEmpty() ? editorText(fallbackKey) : label;
}

std::shared_ptr<Json> documentOf(state::ProviderContainer& container)
{
    return container.notifier(currentStrategyProvider)->documentMap();
}

int visibleCount(const VisibilityMap& map)
{
    int count = 0;
    for (const auto& [id, visible] : map)
        count += visible ? 1 : 0;
    return count;
}

} // namespace

PresetObjectRow presetObjectRowOf(const StrategyObject& object)
{
    const JsonMap& p = object.properties();
    QString title;
    switch (object.type()) {
    case StrategyObjectType::player: {
        const QString number = textEntry(p, "jerseyNumber");
        title = editorText("visibility.playerObject",
            { { "number", number.isEmpty() ? QStringLiteral("0") : number } });
        break;
    }
    case StrategyObjectType::ball:
        title = editorText("visibility.ballObject");
        break;
    case StrategyObjectType::drawing:
    case StrategyObjectType::annotation:
    case StrategyObjectType::marker:
        title = object.name();
        break;
    case StrategyObjectType::cone:
        title = editorText("visibility.coneObject");
        break;
    case StrategyObjectType::areaHighlight:
        title = labelOr(p, "visibility.areaObject");
        break;
    case StrategyObjectType::tacklingBag:
        title = editorText("visibility.tacklingBagObject");
        break;
    case StrategyObjectType::triangleCone:
        title = editorText("visibility.triangleConeObject");
        break;
    case StrategyObjectType::polygonAnnotation:
        title = labelOr(p, "visibility.polygonObject");
        break;
    case StrategyObjectType::crossMark:
        title = editorText("visibility.crossMarkObject");
        break;
    case StrategyObjectType::lining:
        title = labelOr(p, "visibility.lineObject");
        break;
    case StrategyObjectType::measure:
        title = labelOr(p, "visibility.measureObject");
        break;
    }
    const Json& json = p.json();
    const auto points = json.is_object() ? json.find("points") : json.end();
    const QString subtitle
        = json.is_object() && points != json.end() && points->is_array() && !points->empty()
        ? editorText("visibility.pointsCount", { { "count", QString::number(points->size()) } })
        : editorText("visibility.typeLabel", { { "type", enumName(object.type()) } });
    return { title, subtitle };
}

FullPresetCreationDialog::FullPresetCreationDialog(
    state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent)
    , m_container(container)
    , m_keepPresets(
          container.listen(visibilityPresetManagerProvider, [](const auto&, const auto&) {}))
{
    setModal(true);
    setWindowTitle(editorText("visibility.createVisibilityPreset"));
    resize(700, 700);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    auto* title = new QLabel(editorText("visibility.createVisibilityPreset"), this);
    title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
    column->addWidget(title);
    column->addSpacing(24);
    m_name = new QLineEdit(this);
    m_name->setPlaceholderText(editorText("visibility.presetName"));
    m_name->setAccessibleName(m_name->placeholderText());
    column->addWidget(m_name);
    m_nameError = new QLabel(this);
    m_nameError->setStyleSheet(QStringLiteral("color: #d32f2f; font-size: 12px;"));
    m_nameError->hide();
    column->addWidget(m_nameError);
    column->addSpacing(12);
    m_description = new QPlainTextEdit(this);
    m_description->setPlaceholderText(editorText("visibility.descriptionOptional"));
    m_description->setFixedHeight(56);
    column->addWidget(m_description);
    column->addSpacing(24);
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    column->addWidget(m_tabs, 1);
    m_message = new QLabel(this);
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);
    column->addSpacing(24);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(editorText("general.cancel"), this);
    m_createButton = new QPushButton(editorText("visibility.createPreset"), this);
    m_createButton->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addSpacing(12);
    buttons->addWidget(m_createButton);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_createButton, &QPushButton::clicked, this, [this] { static_cast<void>(create()); });
    fill();
}

FullPresetCreationDialog::~FullPresetCreationDialog()
{
    *m_alive = false;
    m_messageTimer.cancel();
}

void FullPresetCreationDialog::fill()
{
    const std::shared_ptr<Json> document = documentOf(m_container);
    if (document && !m_filled) {
        m_filled = true;
        m_objects = m_container.read(globalVisibilityManagerProvider);
        const auto branches = document->find("branches");
        if (branches != document->end() && branches->is_object())
            for (auto it = branches->begin(); it != branches->end(); ++it) {
                try {
                    m_branches.set(QString::fromStdString(it.key()),
                        TimelineBranch::fromJson(it.value()).isVisible());
                } catch (const std::exception&) {
                }
            }
    }
    rebuildLists();
}

void FullPresetCreationDialog::rebuildLists()
{
    const int shownTab = std::max(0, m_tabs->currentIndex());
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    const std::shared_ptr<Json> document = documentOf(m_container);
    const auto listPage = [this](const QString& allTitle, VisibilityMap& map,
                              const std::vector<std::pair<QString, PresetObjectRow>>& rows,
                              const char* emptyKey) -> QWidget* {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* page = new QWidget;
        auto* list = new QVBoxLayout(page);
        scroll->setWidget(page);
        if (rows.empty()) {
            auto* none = new QLabel(editorText(emptyKey), page);
            none->setAlignment(Qt::AlignCenter);
            list->addStretch(1);
            list->addWidget(none);
            list->addStretch(1);
            return scroll;
        }
        auto* all = new QCheckBox(allTitle, page);
        const int visible = visibleCount(map);
        all->setChecked(visible == static_cast<int>(map.size()));
        list->addWidget(all);
        auto* count = new QLabel(editorText("visibility.countVisible",
                                     { { "count", QString::number(visible) },
                                         { "total", QString::number(map.size()) } }),
            page);
        list->addWidget(count);
        connect(all, &QCheckBox::clicked, this, [this, &map](bool on) {
            std::vector<QString> ids;
            for (const auto& [id, value] : map)
                ids.push_back(id);
            for (const QString& id : ids)
                map.set(id, on);
            rebuildLists();
        });
        for (const auto& [id, row] : rows) {
            const bool* held = map.find(id);
            auto* box = new QCheckBox(row.title + QStringLiteral(" — ") + row.subtitle, page);
            box->setAccessibleName(row.title);
            box->setChecked(!held || *held);
            list->addWidget(box);
            // A structured binding is not captured by clang 14: name the id.
            connect(box, &QCheckBox::clicked, this, [this, &map, key = id](bool on) {
                map.set(key, on);
                rebuildLists();
            });
        }
        list->addStretch(1);
        return scroll;
    };
    std::vector<std::pair<QString, PresetObjectRow>> objects;
    std::vector<std::pair<QString, PresetObjectRow>> branches;
    if (document) {
        const auto o = document->find("objects");
        if (o != document->end() && o->is_object())
            for (auto it = o->begin(); it != o->end(); ++it) {
                try {
                    objects.emplace_back(QString::fromStdString(it.key()),
                        presetObjectRowOf(StrategyObject::fromJson(it.value())));
                } catch (const std::exception&) {
                }
            }
        const auto b = document->find("branches");
        if (b != document->end() && b->is_object())
            for (auto it = b->begin(); it != b->end(); ++it) {
                try {
                    const TimelineBranch branch = TimelineBranch::fromJson(it.value());
                    branches.emplace_back(QString::fromStdString(it.key()),
                        PresetObjectRow { branch.name(),
                            editorText("visibility.branchPoint",
                                { { "frame", QString::number(branch.branchPoint()) } }) });
                } catch (const std::exception&) {
                }
            }
    }
    m_tabs->addTab(listPage(editorText("visibility.allObjects"), m_objects, objects,
                       "visibility.noObjectsInStrategy"),
        editorText("visibility.objectsTab"));
    m_tabs->addTab(listPage(editorText("visibility.allBranches"), m_branches, branches,
                       "visibility.noBranchesInStrategy"),
        editorText("visibility.branchesTab"));
    m_tabs->setCurrentIndex(shownTab);
}

QString FullPresetCreationDialog::message() const
{
    return m_message->isVisible() || !m_message->isHidden() ? m_message->text() : QString();
}

void FullPresetCreationDialog::showMessage(const QString& text, int64_t color, int ms)
{
    m_message->setText(text);
    m_message->setStyleSheet(
        QStringLiteral("color: white; padding: 8px; border-radius: 6px; "
                       "background: #%1;")
            .arg(static_cast<uint>(color & 0xFFFFFF), 6, 16, QLatin1Char('0')));
    m_message->show();
    m_messageTimer.cancel();
    const auto alive = m_alive;
    m_messageTimer = Scheduler::current().singleShot(Scheduler::Milliseconds(ms), [this, alive] {
        if (*alive)
            m_message->hide();
    });
}

Task<void> FullPresetCreationDialog::create()
{
    if (m_creating)
        co_return;
    const QString name = trimText(m_name->text());
    if (name.isEmpty()) {
        m_nameError->setText(editorText("general.required"));
        m_nameError->show();
        co_return;
    }
    m_nameError->hide();
    if (visibleCount(m_branches) == 0) {
        showMessage(editorText("visibility.branchRequired"), 0xFFFB8C00, 3000);
        co_return;
    }
    m_creating = true;
    m_cancel->setEnabled(false);
    m_createButton->setEnabled(false);
    m_createButton->setText(editorText("visibility.creatingPreset"));
    const auto alive = m_alive;
    VisibilityPresetManager::NewPreset preset;
    preset.name = name;
    preset.description = trimText(m_description->toPlainText());
    preset.visibilityMap = m_objects;
    preset.branchVisibilityMap = m_branches;
    const auto manager = m_container.notifier(visibilityPresetManagerProvider);
    QString failure;
    try {
        co_await manager->createPreset(std::move(preset));
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!*alive)
        co_return;
    if (failure.isEmpty()) {
        QWidget* context = parentWidget();
        accept();
        if (context)
            AppSnack::of(context).show(AppSnackKind::success,
                editorText("visibility.presetCreatedSuccess", { { "name", name } }));
        co_return;
    }
    m_creating = false;
    m_cancel->setEnabled(true);
    m_createButton->setEnabled(true);
    m_createButton->setText(editorText("visibility.createPreset"));
    showMessage(
        editorText("visibility.failedToCreatePreset", { { "error", failure } }), 0xFFE53935, 4000);
}

} // namespace velmora
