#include "../../screens/editor/editor_window_fixture.h"

#include "presentation/dialogs/sharing/share_strategy_dialog.h"
#include "presentation/routing/navigator.h"
#include "presentation/screens/editor/editor_body.h"
#include "presentation/screens/editor/editor_body_ports.h"
#include "presentation/screens/editor/flows/editor_neighbours.h"
#include "presentation/screens/editor/strategy_editor_screen.h"
#include "presentation/widgets/editor/layers/layers_panel.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/rail/lateral_menu_widget.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"
#include "presentation/widgets/timeline/frame_duration_sheet.h"
#include "presentation/widgets/timeline/timeline_branch_view.h"
#include "presentation/widgets/tutorial/branch_view_guidance.h"
#include "presentation/widgets/tutorial/overflow_menu_spotlights.h"
#include "presentation/widgets/tutorial/tutorial_guidance.h"
#include "presentation/widgets/tutorial/tutorial_layer.h"
#include "presentation/widgets/tutorial/tutorial_sequences.h"
#include "presentation/widgets/tutorial/tutorial_targets.h"
#include "presentation/widgets/video/video_link_dialog.h"
#include "presentation/widgets/widget_lookup.h"

#include "data/services/content/default_content_service.h"
#include "domain/editor/object_state_manager_provider.h"
#include "domain/neighbours/video_anchors.h"
#include "domain/neighbours/video_transport.h"
#include "domain/video/youtube_playback.h"
#include "presentation/field_editor/tool_settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <typeinfo>

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Each lesson of the catalogue opened in its sandbox on the real editor, and each step done as a
// user does it: by mouse and keyboard on the controls the step points at, following the cue the
// field shows, pressing "Next" only where the step waits for nothing. A step that waits for an
// action must advance by that action alone: its forward button ("Skip") is never pressed.
class LessonWalkthrough : public EditorWindowTest,
                          public ::testing::WithParamInterface<const char*> {
protected:
    void open(const QString& lesson)
    {
        const auto content = std::make_shared<DefaultContentService>();
        overrideWith(state::Override(defaultContentServiceProvider.overrideWithValue(
            std::shared_ptr<DefaultContentService>(content))));
        const std::optional<DefaultEntry> entry = await(content->getTutorialEntry(lesson));
        ASSERT_TRUE(entry.has_value());
        StrategyEditorParameters parameters;
        parameters.sandbox = true;
        parameters.defaultId = entry->id;
        parameters.activityId = QStringLiteral("soccer");
        parameters.tutorialId = lesson;
        // The lesson content, the canvas's prompts and the sharing dialogs, as the application
        // installs them at start-up.
        installEditorLessons(container());
        installEditorBodyPorts(container());
        EditorNeighbours neighbours = container().read(editorNeighboursProvider);
        neighbours.sharing = makeSharingDialogs(container(), [](const QString&) {});
        container().notifier(editorNeighboursProvider)->setState(std::move(neighbours));
        // Sheets and dialogs come up over the editor's page, as in the application.
        openLibrary();
        window = std::make_unique<QMainWindow>();
        window->resize(windowSize);
        navigator = new routing::Navigator;
        window->setCentralWidget(navigator);
        screen = new StrategyEditorScreen(container(), std::move(parameters), nullptr);
        screen->setNavigation([](const QString&, const QString&) {});
        navigator->go(QStringLiteral("/e"), QStringLiteral("editor"), screen);
        window->show();
        // The window in use, as the user's click makes it: prompts come up over it.
        QApplication::setActiveWindow(window.get());
        settleUi();
        for (int i = 0; i < 50 && !screen->editorState().fieldEditorReady(); ++i)
            settleUi();
        ASSERT_TRUE(screen->editorState().fieldEditorReady());
        for (int i = 0; i < 20 && !guidance(); ++i)
            settleUi();
        ASSERT_TRUE(guidance()) << "the lesson starts with the ready canvas";
    }

    std::optional<TutorialGuidanceState> guidance()
    {
        return container().read(tutorialGuidanceProvider);
    }

    // The control of a target id on the screen, else in a dialog over it.
    QWidget* target(const QString& id)
    {
        if (QWidget* found = tutorial_targets::firstTargetWidget(screen, id))
            return found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != window.get())
                if (QWidget* found = tutorial_targets::firstTargetWidget(top, id))
                    return found;
        return nullptr;
    }

    FieldEditorWidget* canvas() { return screen->body()->fieldEditor(); }

    void send(QWidget* to, QEvent::Type type, QPointF at, Qt::MouseButton button,
        Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, to->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(to, &event);
    }

    // The widget a real click at `at` lands on: the deepest visible child there.
    static QWidget* landsOn(QWidget* widget, QPointF& at)
    {
        QWidget* child = widget->childAt(at.toPoint());
        if (!child)
            return widget;
        at = child->mapFrom(widget, at.toPoint());
        return child;
    }

    // A click at the widget's centre.
    void click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton)
    {
        ASSERT_TRUE(widget);
        QPointF at = QRectF(widget->rect()).center();
        widget = landsOn(widget, at);
        // A press may replace the control (the rail's chevrons): the release then goes nowhere.
        const QPointer<QWidget> pressed(widget);
        send(widget, QEvent::MouseButtonPress, at, button, button);
        if (pressed)
            send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
        settleUi();
    }

    void clickTarget(const QString& id)
    {
        QWidget* widget = target(id);
        ASSERT_TRUE(widget) << "no control for " << id.toStdString();
        click(widget);
    }

    // Held for 600 ms.
    void longPress(QWidget* widget, QPointF at)
    {
        send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        for (int i = 0; i < 8; ++i) {
            scheduler().advance(100ms);
            settle();
        }
        send(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settleUi();
    }

    void key(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(to, &release);
        settleUi();
    }

    // Where the field shows the step's cue, as the user sees it.
    TutorialFieldCue cue()
    {
        const auto found = screen->tutorialLayer()->resolveFieldCue();
        EXPECT_TRUE(found) << "the step shows a cue on the field";
        return found.value_or(
            TutorialFieldCue { QPointF(canvas()->width() / 2.0, canvas()->height() / 2.0),
                std::nullopt, std::nullopt });
    }

    void followCue()
    {
        const TutorialFieldCue shown = cue();
        tapOrDrag(canvas(), shown.start, shown.end.value_or(shown.start));
    }

    // A right click, as the desktop texts ask for in place of a long press.
    void rightClick(QWidget* widget, std::optional<QPointF> at = std::nullopt)
    {
        ASSERT_TRUE(widget);
        QPointF where = at.value_or(QRectF(widget->rect()).center());
        widget = landsOn(widget, where);
        const QPointer<QWidget> pressed(widget);
        send(widget, QEvent::MouseButtonPress, where, Qt::RightButton, Qt::RightButton);
        if (pressed)
            send(widget, QEvent::MouseButtonRelease, where, Qt::RightButton, Qt::NoButton);
        settleUi();
        advance(400);
    }

    // Escape on what lies on top: a popup menu, else the focused widget's window.
    void escape(QWidget* on = nullptr)
    {
        QWidget* to = on ? on : QApplication::activePopupWidget();
        if (!to)
            to = QApplication::focusWidget();
        if (!to)
            to = screen;
        key(to, Qt::Key_Escape);
        advance(400);
    }

    // The shown popup menu, if any.
    static QMenu* popup()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
                return menu;
        }
        return nullptr;
    }

    // The visible widget of type T under the window, the last made.
    template<typename T> T* shown(const QString& name = {})
    {
        T* found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (T* w : top->findChildren<T*>(name)) {
                if (w->isVisible())
                    found = w;
            }
        }
        return found;
    }

    QAbstractButton* buttonReading(const QString& text)
    {
        QAbstractButton* found = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>()) {
                if (b->isVisible() && b->text().remove(u'&') == text)
                    found = b;
            }
        }
        return found;
    }

    // The place of an object on the canvas.
    QPointF objectAt(const QString& id)
    {
        const ObjectStateMap states
            = container().notifier(objectStateManagerProvider)->getAllCurrentStates();
        const ObjectState* state = states.find(id);
        EXPECT_TRUE(state) << id.toStdString();
        return state ? canvas()->canvasState().fieldProjection().toCanvas(state->position())
                     : QPointF();
    }

    // A drag of the slider's handle to its other end, released there.
    void dragSlider(QSlider* slider)
    {
        ASSERT_TRUE(slider);
        const bool high = slider->value() > (slider->minimum() + slider->maximum()) / 2;
        const double span = slider->width() - 12.0;
        const double from = 6
            + span * (slider->value() - slider->minimum())
                / std::max(1, slider->maximum() - slider->minimum());
        const double to = high ? 6.0 : slider->width() - 6.0;
        const double y = slider->height() / 2.0;
        send(slider, QEvent::MouseButtonPress, { from, y }, Qt::LeftButton, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            send(slider, QEvent::MouseMove, { from + (to - from) * i / 5.0, y }, Qt::NoButton,
                Qt::LeftButton);
        send(slider, QEvent::MouseButtonRelease, { to, y }, Qt::LeftButton, Qt::NoButton);
        settleUi();
    }

    void typeText(QWidget* to, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(to, &release);
        }
        settleUi();
    }

    void wheel(QWidget* on, QPointF at, int notches)
    {
        QWheelEvent event(at, on->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(on, &event);
        settleUi();
    }

    // The cells of the rail's open tool list, in their order.
    QList<QWidget*> popupCells()
    {
        QList<QWidget*> cells;
        auto* rail = findWidget<LateralMenuWidget>(screen);
        if (!rail || !rail->toolPopup())
            return cells;
        for (QWidget* cell : rail->toolPopup()->findChildren<QWidget*>())
            if (cell->isVisible()
                && std::string(typeid(*cell).name()).find("PopupCell") != std::string::npos)
                cells.append(cell);
        return cells;
    }

    // A click on a part the branch view paints (a chip, a frame tile).
    bool clickInBranchView(const QString& part)
    {
        auto* view = findWidget<TimelineBranchView>(screen);
        if (!view)
            return false;
        const std::optional<QRect> rect = view->tutorialTargetRect(part);
        if (!rect)
            return false;
        QPointF at = QRectF(*rect).center();
        QWidget* on = landsOn(view, at);
        send(on, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(on, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        settleUi();
        return true;
    }

    bool lessonIs(const char* lesson) const { return std::string(GetParam()) == lesson; }

    // Whether the lesson's spotlight of `slot` lies round the branch view's part `key`: its
    // centre unveiled, the field far from it veiled.
    void expectBranchSpotlight(const QString& slot, const QString& key)
    {
        auto* layer = findWidget<TutorialLayer>(screen);
        auto* view = findWidget<TimelineBranchView>(screen);
        ASSERT_TRUE(layer && view);
        QWidget* veil = layer->spotlight(slot);
        ASSERT_TRUE(veil) << "no spotlight " << slot.toStdString();
        const std::optional<QRect> rect = view->tutorialTargetRect(key);
        ASSERT_TRUE(rect);
        QImage picture(veil->size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        veil->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        const auto onVeil = [veil](const QWidget* from, QPoint at) {
            return veil->mapFromGlobal(from->mapToGlobal(at));
        };
        EXPECT_EQ(qAlpha(picture.pixel(onVeil(view, rect->center()))), 0);
        EXPECT_GT(qAlpha(picture.pixel(onVeil(canvas(), QPoint(20, 20)))), 0);
        EXPECT_TRUE(layer->floatingGuidance()) << "the guidance floats beside the view";
    }

    // The step's own action; false for a step the walkthrough does not know.
    bool perform(const TutorialStepDefinition& step);

    // The card's forward button, pressed only where it reads "Next" or "Done".
    void pressForward()
    {
        // The card on screen: the docked one, or the one floating beside a sheet.
        QPushButton* forward = nullptr;
        for (QPushButton* b :
            screen->findChildren<QPushButton*>(QStringLiteral("tutorial_forward")))
            if (b->isVisible())
                forward = b;
        ASSERT_TRUE(forward);
        ASSERT_NE(forward->text(), editorText("general.skip")) << "a step that waits for an action";
        forward->click();
        settleUi();
    }

    routing::Navigator* navigator = nullptr;
    QSize windowSize { 1280, 800 };

    std::vector<QString> walk(const QString& lesson)
    {
        std::vector<QString> stuck;
        open(lesson);
        if (::testing::Test::HasFatalFailure())
            return { QStringLiteral("open") };
        for (int guard = 0; guard < 40; ++guard) {
            const auto now = guidance();
            if (!now || now->isCompleted() || now->dismissed)
                break;
            const TutorialStepDefinition step = *now->current();
            const int index = now->index;
            SCOPED_TRACE(step.id.toStdString());
            if (qEnvironmentVariableIsSet("LESSON_WALK_TRACE"))
                qInfo("step %s", qPrintable(step.id));
            if (!step.autoAdvance) {
                // The pacing lesson, at its links, asks for a video when its play has none.
                if (auto* ask = shown<QDialog>(QStringLiteral("link_video_dialog"))) {
                    auto* url = ask->findChild<QLineEdit*>(QStringLiteral("video_url"));
                    EXPECT_TRUE(url);
                    if (!url)
                        return { step.id };
                    url->setText(QStringLiteral("https://youtu.be/dQw4w9WgXcQ"));
                    click(buttonReading(editorText("general.save")));
                    advance(400);
                }
                pressForward();
            } else if (!perform(step)) {
                ADD_FAILURE() << "no action for step " << step.id.toStdString();
                return { step.id };
            }
            for (int i = 0; i < 10; ++i)
                advance(100);
            const auto after = guidance();
            if (!after || (after->index == index && !after->isCompleted())) {
                ADD_FAILURE() << "step " << step.id.toStdString() << " did not advance (tool "
                              << container().read(currentToolProvider).toStdString() << ", "
                              << (container().read(videoReferenceProvider)
                                         ? container().read(videoReferenceProvider)->toString()
                                         : QStringLiteral("no video"))
                                     .toStdString()
                              << ")";
                return { step.id };
            }
        }
        return {};
    }
};

bool LessonWalkthrough::perform(const TutorialStepDefinition& step)
{
    using C = AutoAdvanceCondition;
    const QString& id = step.id;
    const QString targetKey = step.targetWidgetKey;
    // The checklist first: each line the step lists before its own action.
    for (int line = 0; line < 4; ++line) {
        const TutorialSubStep* pending
            = step.pendingSubStep(container().read(tutorialPreconditionsMetProvider));
        if (!pending || pending->precondition == TutorialPrecondition::videoPastLastLink)
            break;
        if (pending->precondition == TutorialPrecondition::singlePlayerSelected) {
            if (container().read(currentToolProvider) != QStringLiteral("select"))
                clickTarget(QStringLiteral("select_tool"));
            followCue();
        } else {
            clickTarget(pending->targetWidgetKey);
        }
        advance(300);
    }
    switch (*step.autoAdvance) {
    case C::toolSelected:
        if (id == QStringLiteral("select_zone_tool")) {
            // "Right-click the highlighted tool and choose "Area highlight"": the cells of the
            // list, tried in turn until the zone tool is picked.
            for (int cell = 0; cell < 8; ++cell) {
                rightClick(target(targetKey));
                QList<QWidget*> cells = popupCells();
                if (cell >= cells.size())
                    return false;
                click(cells[cell]);
                if (container().read(currentToolProvider) == step.expectedValue)
                    return true;
            }
            return false;
        }
        clickTarget(targetKey);
        return true;
    case C::toolPopupOpened:
        // "Right-click a tool with an arrow to see the full list", and pick from it.
        rightClick(target(targetKey));
        if (const QList<QWidget*> cells = popupCells(); !cells.isEmpty())
            click(cells.front());
        return true;
    case C::objectCreated:
        if (id == QStringLiteral("add_second_player")) {
            clickTarget(QStringLiteral("player_tool"));
            const QPointF at(canvas()->width() * 0.62, canvas()->height() * 0.3);
            tapOrDrag(canvas(), at, at);
            return true;
        }
        followCue();
        advance(300);
        // A zone asks for its label: the user types one and confirms with Enter.
        if (auto* note = shown<NoteTextField>(QStringLiteral("text_prompt_field"))) {
            QPlainTextEdit* input = note->input();
            input->setFocus();
            typeText(input, QStringLiteral("Press"));
            key(input, Qt::Key_Return);
            advance(400);
        }
        return true;
    case C::objectSelected:
        if (targetKey.isEmpty() && !step.anchor) {
            // The object the lesson just had placed.
            const auto now = guidance();
            if (!now || !now->lastCreatedObjectId)
                return false;
            const QPointF at = objectAt(*now->lastCreatedObjectId);
            tapOrDrag(canvas(), at, at);
            return true;
        }
        followCue();
        return true;
    case C::objectMoved:
    case C::magnetLinkCreated:
        // "Switch to selection mode and drag the ball".
        if (container().read(currentToolProvider) != QStringLiteral("select"))
            clickTarget(QStringLiteral("select_tool"));
        {
            // The ball is picked, then dragged onto the player.
            const TutorialFieldCue shown = cue();
            tapOrDrag(canvas(), shown.start, shown.start);
            tapOrDrag(canvas(), shown.start, shown.end.value_or(shown.start));
        }
        return true;
    case C::quickFabOpened:
        // "Right-click the selected player".
        rightClick(canvas(), cue().start);
        return true;
    case C::frameChanged:
        if (targetKey.isEmpty()) {
            clickTarget(step.expectedValue == QStringLiteral("1") ? QStringLiteral("second_frame")
                                                                  : QStringLiteral("first_frame"));
            return true;
        }
        clickTarget(targetKey);
        return true;
    case C::drawingColorChanged: {
        clickTarget(targetKey);
        QMenu* menu = popup();
        if (!menu)
            return false;
        // A colour other than the one in use.
        QAbstractButton* other = nullptr;
        for (QAbstractButton* swatch : menu->findChildren<QAbstractButton*>())
            if (swatch->isVisible() && !swatch->isChecked())
                other = swatch;
        if (!other)
            return false;
        const QList<QAbstractButton*> all = menu->findChildren<QAbstractButton*>();
        click(all.size() > 1 ? all[1] : other);
        return true;
    }
    case C::strokeWidthChanged: {
        clickTarget(targetKey);
        QMenu* menu = popup();
        if (!menu)
            return false;
        dragSlider(menu->findChild<QSlider*>(QStringLiteral("stroke_width_slider")));
        if (popup())
            escape(popup());
        return true;
    }
    case C::viewportPanned: {
        // "Click and drag to move around the field."
        const QPointF from(canvas()->width() * 0.55, canvas()->height() * 0.2);
        tapOrDrag(canvas(), from, from + QPointF(-120, 60));
        return true;
    }
    case C::viewportZoomed:
        // "Use the mouse wheel to zoom in."
        for (int i = 0; i < 3; ++i)
            wheel(canvas(), QPointF(canvas()->width() / 2.0, canvas()->height() / 2.0), 1);
        return true;
    case C::tempoSheetOpened:
        // "Right-click frame 1".
        rightClick(target(targetKey));
        return true;
    case C::tempoSheetClosed: {
        if (!findWidget<FrameDurationSheet>(window.get()))
            rightClick(target(targetKey));
        auto* sheet = findWidget<FrameDurationSheet>(window.get());
        if (!sheet)
            return false;
        if (step.expectedValue == QStringLiteral("changed")) {
            auto* slider = sheet->findChild<QSlider*>(QStringLiteral("tempo_slider"));
            if (!slider)
                return false;
            slider->setFocus();
            key(slider, Qt::Key_Right);
        }
        escape(sheet);
        return true;
    }
    case C::overflowMenuOpened:
        if (QApplication::activeModalWidget() || shown<QDialog>())
            escape(shown<QDialog>());
        clickTarget(targetKey);
        return true;
    case C::menuActionSelected: {
        QMenu* menu = popup();
        if (!menu) {
            ADD_FAILURE() << "no menu";
            return false;
        }
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == step.expectedValue) {
                // Down the list with the arrow keys to the entry, then Enter.
                for (int i = 0; i < 30 && menu->activeAction() != action; ++i)
                    key(menu, Qt::Key_Down);
                if (menu->activeAction() != action)
                    return false;
                key(menu, Qt::Key_Return);
                settleUi();
                advance(500);
                return true;
            }
        }
        return false;
    }
    case C::shareComparisonViewed: {
        clickTarget(targetKey);
        QWidget* sheet = shown<QWidget>(QStringLiteral("share_mode_comparison"));
        if (!sheet)
            return false;
        EXPECT_TRUE(guidance()->hideHighlight) << "the lesson's spotlight keeps off the sheet";
        escape(sheet);
        return true;
    }
    case C::tabSelected:
        if (id == QStringLiteral("discover_live_access")) {
            QAbstractButton* live = buttonReading(editorText("sharing.liveAccess"));
            if (!live)
                return false;
            click(live);
            return true;
        }
        clickTarget(targetKey);
        return true;
    case C::videoAnchorLinked: {
        // "Go to the last frame, let the video run past the last linked moment, pause it where
        // the play ends and tap Link."
        clickTarget(QStringLiteral("last_frame"));
        int64_t after = 0;
        if (const auto reference = container().read(videoReferenceProvider))
            for (const VideoTimestamp& anchor : reference->timestamps())
                after = std::max(after, anchor.videoPositionMs());
        // What the player reports as the video runs on and is paused.
        container().notifier(youtubePlaybackProvider)->onReady(after + 4'000, after + 60'000);
        settleUi();
        clickTarget(targetKey);
        auto* dialog = shown<VideoLinkDialog>();
        if (!dialog)
            return false;
        click(buttonReading(editorText("fieldEditor.videoReference.link")));
        advance(400);
        return true;
    }
    case C::videoPaceToggled: {
        // The target is the pace row; the switch is the row's one button.
        QWidget* row = target(targetKey);
        auto* toggle = row ? row->findChild<QAbstractButton*>() : nullptr;
        if (!toggle)
            return false;
        if (!toggle->isEnabled()) {
            // "Link two frames first": the first frame, early in the video.
            clickTarget(QStringLiteral("first_frame"));
            container().notifier(youtubePlaybackProvider)->onReady(1'000, 60'000);
            settleUi();
            clickTarget(QStringLiteral("video_link_button"));
            click(buttonReading(editorText("fieldEditor.videoReference.link")));
            advance(400);
        }
        click(toggle);
        return true;
    }
    case C::videoReferenceLinked: {
        auto* field = qobject_cast<QLineEdit*>(target(targetKey));
        if (!field)
            return false;
        field->setFocus();
        if (field->text().isEmpty())
            field->setText(QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ"));
        key(field, Qt::Key_Return);
        return true;
    }
    case C::globalSizeChanged: {
        QWidget* size = target(targetKey);
        if (!size)
            return false;
        dragSlider(size->findChild<QSlider*>());
        return true;
    }
    case C::objectPropertyChanged: {
        // A number typed into the selected object's first text field.
        QLineEdit* field = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QLineEdit* edit : top->findChildren<QLineEdit*>())
                if (!field && edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()
                    && screen->isAncestorOf(edit) && !canvas()->isAncestorOf(edit))
                    field = edit;
        if (!field)
            return false;
        click(field);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
        QApplication::sendEvent(field, &press);
        key(field, Qt::Key_Return);
        return true;
    }
    case C::visibilityPresetApplied: {
        // A preset's row in the layers tab: the row that carries its delete button.
        auto* layers = findWidget<LayersPanel>(screen);
        if (!layers)
            return false;
        const auto withTip = [layers](const QString& tip) -> QAbstractButton* {
            for (QAbstractButton* button : layers->findChildren<QAbstractButton*>())
                if (button->isVisible() && button->toolTip() == tip)
                    return button;
            return nullptr;
        };
        if (!withTip(editorText("visibility.deletePreset"))) {
            // "No presets yet. Save current view to create one.": the user makes one first.
            click(withTip(editorText("visibility.createPreset")));
            advance(400);
            auto* name = shown<QLineEdit>();
            if (!name)
                return false;
            name->setFocus();
            typeText(name, QStringLiteral("Wide"));
            key(name, Qt::Key_Return);
            advance(400);
        }
        for (QAbstractButton* remove : layers->findChildren<QAbstractButton*>()) {
            if (remove->isVisible() && remove->toolTip() == editorText("visibility.deletePreset")) {
                QWidget* row = remove->parentWidget();
                // Clear of the delete button, on the row's name.
                QPointF at(row->width() * 0.3, row->height() / 2.0);
                QWidget* on = landsOn(row, at);
                send(on, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                send(on, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                settleUi();
                return true;
            }
        }
        return false;
    }
    case C::branchCreated: {
        // "tap "Create Branch" below. Give it a name".
        click(shown<QPushButton>(QStringLiteral("create_branch")));
        auto* name = shown<QLineEdit>(QStringLiteral("branch_name"));
        if (!name)
            return false;
        name->setFocus();
        typeText(name, QStringLiteral("Option C"));
        click(buttonReading(editorText("timeline.createBranch")));
        advance(400);
        return true;
    }
    case C::branchViewOpened:
        clickTarget(QStringLiteral("branch_button"));
        // The sheet rises before its rows can be reached.
        advance(400);
        return true;
    case C::branchSwitched:
        // Only the branch lesson spotlights the parts of the branch view.
        if (id == QStringLiteral("explore_branches") && lessonIs("advanced_views"))
            expectBranchSpotlight(
                BranchViewGuidance::chipSlot, TimelineBranchView::altBranchChipKey);
        return clickInBranchView(TimelineBranchView::altBranchChipKey);
    case C::branchFrameTapped:
        if (id == QStringLiteral("switch_branch_frame") && lessonIs("advanced_views"))
            expectBranchSpotlight(
                BranchViewGuidance::frameSlot, TimelineBranchView::altBranchFirstFrameKey);
        return clickInBranchView(TimelineBranchView::altBranchFirstFrameKey);
    case C::branchViewClosed:
        clickTarget(QStringLiteral("branch_button"));
        return true;
    case C::perspectiveToggled:
        // "Click the icon again to go back to 2D."
        clickTarget(QStringLiteral("perspective_button"));
        return true;
    case C::frameAdded:
    case C::playbackStarted:
    case C::singleFramePlayed:
    case C::objectDeleted:
    case C::undoPerformed:
    case C::redoPerformed:
    case C::pathToggled:
    case C::gridToggled:
    case C::propertiesPanelOpened:
    case C::elevationChanged:
    case C::menuExpanded:
    case C::menuCollapsed:
    case C::drawingsCleared:
        if (targetKey.isEmpty())
            return false;
        clickTarget(targetKey);
        return true;
    default:
        return false;
    }
}

TEST_P(LessonWalkthrough, EveryStepAdvancesByItsOwnAction)
{
    const QString lesson = QString::fromLatin1(GetParam());
    const std::vector<QString> stuck = walk(lesson);
    EXPECT_TRUE(stuck.empty());
    const auto done = guidance();
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->isCompleted()) << "the lesson reaches its end";
}

// A phone-sized editor (500 by 800) opens its overflow menu as a bottom sheet: the video step
// of the customising lesson lights the sheet's "Link video" row above the sheet.
TEST_F(LessonWalkthrough, TheNarrowVideoStepLightsLinkVideoOnTheMenuSheet)
{
    windowSize = QSize(500, 800);
    open(QStringLiteral("customize_objects"));
    for (int i = 0; i < 20 && guidance()->current()->id != QStringLiteral("attach_video"); ++i) {
        container().notifier(tutorialGuidanceProvider)->nextStep();
        settleUi();
    }
    ASSERT_EQ(guidance()->current()->id, QStringLiteral("attach_video"));
    clickTarget(QStringLiteral("overflow_menu"));
    advance(600);
    QWidget* row = shown<QWidget>(QStringLiteral("link_video_item"));
    ASSERT_TRUE(row) << "the menu opens as a sheet";
    auto* layer = findWidget<TutorialLayer>(screen);
    ASSERT_TRUE(layer);
    QWidget* veil = layer->windowSpotlight(OverflowMenuSpotlights::slot);
    ASSERT_TRUE(veil) << "no spotlight over the sheet";
    QImage picture(veil->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    veil->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QPoint centre = veil->mapFromGlobal(row->mapToGlobal(row->rect().center()));
    EXPECT_EQ(qAlpha(picture.pixel(centre)), 0) << "the row is lit";
    EXPECT_GT(qAlpha(picture.pixel(centre - QPoint(0, row->height() + 10))), 0)
        << "the row above is veiled";
    EXPECT_TRUE(layer->floatingGuidance());
    escape(navigator->topRoute());
    advance(600);
}

// The lessons that run in the editor; the import lesson has none there (its launcher counts
// it done and opens the library, where a play is imported).
const char* const walkedLessons[] = { "create_first", "editor_workspace", "customize_objects",
    "share_publish", "advanced_views", "pace_animation", "drawing_tools", "explore_strategy",
    "watch_animations", "annotate_field" };

INSTANTIATE_TEST_SUITE_P(Catalogue, LessonWalkthrough, ::testing::ValuesIn(walkedLessons),
    [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// A lesson added to the catalogue is walked here, unless no step of it waits for an editor
// action.
TEST(LessonCatalogue, EveryLessonWithAnEditorStepIsWalked)
{
    const QStringList walked = [] {
        QStringList ids;
        for (const char* id : walkedLessons)
            ids.append(QString::fromLatin1(id));
        return ids;
    }();
    for (const QString& lesson : TutorialSequences::tutorialIds()) {
        if (walked.contains(lesson))
            continue;
        for (const TutorialStepDefinition& step : TutorialSequences::forTutorial(lesson))
            EXPECT_FALSE(step.autoAdvance) << lesson.toStdString() << " " << step.id.toStdString();
    }
    EXPECT_EQ(walked.size() + 1, TutorialSequences::tutorialIds().size());
}

} // namespace
} // namespace velmora::testing
