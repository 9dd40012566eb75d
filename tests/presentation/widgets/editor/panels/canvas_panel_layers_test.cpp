// The panels' layers on the real canvas widget: the quick properties bar, the text input card
// and the turn chip, driven by hand-built events and the canvas state.

#include "presentation/field_editor/canvas_fixture.h"

#include "core/errors/validation_exceptions.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/chrome/turn_angle_chip.h"
#include "presentation/widgets/editor/properties/note_text_field.h"
#include "presentation/widgets/editor/properties/text_annotation_input_widget.h"
#include "presentation/widgets/editor/quick_properties/canvas_panel_layers.h"
#include "presentation/widgets/editor/quick_properties/quick_properties_fab.h"
#include "presentation/widgets/editor/rail/panel_shadow.h"
#include "presentation/widgets/field_editor/canvas_error_banner.h"
#include "presentation/widgets/field_editor/field_editor_widget.h"

#include "domain/editor/selection_manager.h"
#include "domain/editor/transform_manager.h"
#include "presentation/field_editor/viewport_controller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

// The fixture's play in a 1600 x 1000 canvas widget at zoom 1.
struct LayersFixture : test::CanvasFixture {
    // The window is shown and settled before the transform is reset, so the reset has the last
    // word over any view the first frames set up. Tests that compare canvas pixels rely on this.
    // The viewport controller is read only so that it exists; its value is dropped.
    LayersFixture()
    {
        widget = std::make_unique<FieldEditorWidget>(container, inputs);
        widget->resize(1600, 1000);
        widget->show();
        // Qt reports hasFocus() only inside the active window, so the focus checks further down
        // need this.
        QApplication::setActiveWindow(widget.get());
        container.read(viewportControllerProvider);
        settle();
        container.read(transformManagerProvider)->resetTransform();
        settle();
        layers = CanvasPanelLayers::of(*widget);
    }
    // Lets the canvas paint and the layers follow after the frame.
    void settle()
    {
        // A frame can queue work that the next round has to pick up, hence three rounds. Deferred
        // deletes are sent explicitly because processEvents() leaves them pending outside a
        // running event loop. No round calls advance(), so a test that waits for a timer or an
        // animation must move the clock itself.
        for (int i = 0; i < 3; ++i) {
            drainMicrotasks();
            QApplication::processEvents();
            scheduler.runFrame();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    FieldEditorWidgetState& state() { return widget->canvasState(); }
    // The canvas opens the bar for an object (as a long press or secondary tap does).
    void openBar(const QString& id)
    {
        // Writes the canvas field directly and skips the pointer handling; the bar appears only
        // once the requested paint has run and the layers have followed it.
        state().mutableFields().quickFabObjectId = id;
        widget->update();
        settle();
    }
    QPointF onScreen(const QString& id)
    {
        // Converts the object's field position to canvas pixels at the current view. The id must
        // belong to an existing object, since the state is dereferenced unchecked.
        return state().fieldProjection().toCanvas(states->getObjectState(id)->position());
    }
    void mouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButton button,
        Qt::MouseButtons buttons)
    {
        // The position is in the target's own coordinates. The event goes straight to the target
        // without a hit test, but Qt still offers a mouse event that a widget ignores to its
        // parents, which is what the checks for leaking presses depend on.
        QMouseEvent event(type, at, target->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        settle();
    }
    // Qt's buttons argument holds the state after the event: the pressed button during the press,
    // none on the release. Both halves settle, so widgets may already have changed between them.
    void click(QWidget* target, QPointF at, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(target, QEvent::MouseButtonPress, at, button, button);
        mouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    // Sends a press without a release. Text fields insert the event's text and not its key code,
    // so a typed character needs both, such as Key_9 with "9".
    void key(QWidget* target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
        QApplication::sendEvent(target, &press);
        settle();
    }
    std::vector<QString> selected()
    {
        return container.read(selectionManagerProvider)->selectedObjectIds();
    }

    // Declared in the derived struct, so the widget is destroyed before the base fixture's
    // container and scheduler that it uses. The layers pointer below owns nothing.
    std::unique_ptr<FieldEditorWidget> widget;
    CanvasPanelLayers* layers = nullptr;
};

// Frame times are sampled only for the frame a scroll over the canvas asks for: other paints
// (the first one, a selection, a resize) add none.
TEST(CanvasPanelLayers, OnlyAFrameAfterAScrollIsTimed)
{
    LayersFixture f;
    f.placePlayer(0.3, 0.5, "7");
    f.widget->repaint();
    f.widget->resize(1500, 1000);
    f.settle();
    // repaint() paints at once, unlike update(), so each call here stands for one countable frame.
    f.widget->repaint();
    EXPECT_TRUE(f.state().fields().frameTimesMs.empty());
    // An angle delta of 120 is one notch of an ordinary wheel. The event is sent without settling
    // afterwards, which leaves the explicit repaint below as the frame the scroll asked for.
    QWheelEvent wheel(QPointF(800, 500), f.widget->mapToGlobal(QPointF(800, 500)), QPoint(),
        QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.widget.get(), &wheel);
    f.widget->repaint();
    EXPECT_EQ(f.state().fields().frameTimesMs.size(), 1u);
    f.widget->repaint();
    EXPECT_EQ(f.state().fields().frameTimesMs.size(), 1u) << "one frame per scroll";
}

TEST(CanvasPanelLayers, TheQuickBarOpensAtTheCanvasPositionAndCornerAndCloses)
{
    LayersFixture f;
    ASSERT_NE(f.layers, nullptr);
    const QString a = f.placePlayer(0.3, 0.5, "7");
    const QString b = f.placePlayer(0.6, 0.5, "8");
    f.settle();
    EXPECT_EQ(f.layers->quickProperties(), nullptr);

    f.select({ a });
    f.settle();
    f.click(f.widget.get(), f.onScreen(a), Qt::RightButton);
    QuickPropertiesFab* bar = f.layers->quickProperties();
    ASSERT_NE(bar, nullptr) << "a secondary click on the selected player opens the bar";
    const FieldEditorFields& fields = f.state().fields();
    EXPECT_EQ(bar->fields().objectId, a);
    // The canvas keeps a fractional position while widgets sit on whole pixels, so the comparison
    // rounds first.
    EXPECT_EQ(bar->pos(), fields.quickFabPosition.toPoint());
    EXPECT_EQ(bar->fields().cornerPosition, fields.quickFabCorner);
    // The corner that points at the object is square; the radius of 0 marks it.
    EXPECT_EQ(bar->cornerRadius(fields.quickFabCorner), 0.0);
    EXPECT_EQ(bar->fields().scaleFactor, f.state().calculateFABScaleFactor());
    EXPECT_TRUE(bar->isVisible());
    // Raised with elevation 8: its shadow lies round it, under it in the canvas.
    const auto* shadow = f.widget->findChild<PanelShadow*>();
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(shadow->geometry().contains(bar->geometry()));
    // Another corner reshapes the bar over 200 ms.
    {
        QuickPropertiesFab::Fields moved = bar->fields();
        // Picks a corner that is sure to differ from the current one, otherwise there would be
        // nothing to animate.
        moved.cornerPosition = moved.cornerPosition == FabCornerPosition::topLeft
            ? FabCornerPosition::bottomRight
            : FabCornerPosition::topLeft;
        const QuickPropertiesFab::Corners before = bar->shownCorners();
        bar->setFields(moved);
        // 96 ms falls inside the 200 ms change, and the further 120 ms make 216 ms, past its end.
        f.scheduler.advance(std::chrono::milliseconds(96));
        const QuickPropertiesFab::Corners midway = bar->shownCorners();
        EXPECT_NE(midway, before);
        // cornerRadius() already answers with the target while shownCorners() is still on its way,
        // so only the latter can show that the change is gradual.
        EXPECT_EQ(bar->cornerRadius(moved.cornerPosition), 0.0);
        f.scheduler.advance(std::chrono::milliseconds(120));
        const QuickPropertiesFab::Corners after = bar->shownCorners();
        EXPECT_NE(midway, after);
        EXPECT_EQ(after.topLeft, bar->cornerRadius(FabCornerPosition::topLeft));
        EXPECT_EQ(after.bottomRight, bar->cornerRadius(FabCornerPosition::bottomRight));
        // Puts the canvas's own corner back and lets that change finish too, so the checks below
        // start from the state the canvas expects.
        moved.cornerPosition = fields.quickFabCorner;
        bar->setFields(moved);
        f.scheduler.advance(std::chrono::milliseconds(220));
        f.settle();
    }

    // A press on the bar between its controls is not a tap on the field under it.
    f.click(bar, QPointF(bar->width() - 2, 2));
    // A press that the bar ignored would climb to its parents and could be taken there as a tap on
    // the field. An unchanged selection and the very same bar object show that it stopped at the
    // bar.
    EXPECT_EQ(f.selected(), std::vector<QString> { a });
    EXPECT_EQ(f.layers->quickProperties(), bar);

    // The bar follows its object when the object moves in the frame.
    f.container.notifier(objectStateManagerProvider)
        ->updateObjectState(a, ObjectState::atPosition(Position(0.35, 0.4)), true);
    f.widget->update();
    f.settle();
    // Compared twice: with the position the canvas stored for the frame, and with one computed
    // afresh from the moved object, so a stored position left stale would be noticed.
    EXPECT_EQ(bar->pos(), f.state().fields().quickFabPosition.toPoint());
    EXPECT_EQ(bar->pos(), f.state().calculateFABPosition(a)->first.toPoint());

    auto* close = bar->findChild<QAbstractButton*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    f.click(close, QRectF(close->rect()).center());
    // Settling inside the click also runs deferred deletes, so from here on the layers are asked
    // and the old bar pointer is left alone.
    EXPECT_EQ(f.layers->quickProperties(), nullptr);
    EXPECT_FALSE(f.state().fields().quickFabObjectId);
    EXPECT_EQ(f.selected(), std::vector<QString> { a }) << "closing the bar keeps the selection";
}

TEST(CanvasPanelLayers, TheBarsJerseyFieldKeepsItsKeysAndHandsThemBackAfterwards)
{
    LayersFixture f;
    const QString a = f.placePlayer(0.3, 0.5, "7");
    f.select({ a });
    f.settle();
    // The bar is built before the canvas has published itself as the keys' owner.
    f.openBar(a);
    QuickPropertiesFab* bar = f.layers->quickProperties();
    ASSERT_NE(bar, nullptr);
    // Time has to move a little here, so that the canvas can take up its role as the keys' owner
    // before the field asks for focus.
    f.scheduler.advance(std::chrono::milliseconds(1));
    f.settle();
    QLineEdit* jersey = bar->jerseyField();
    ASSERT_NE(jersey, nullptr);
    // The second round shows that giving the keys back once does not spoil the next time the field
    // is entered.
    for (int round = 0; round < 2; ++round) {
        jersey->setFocus();
        f.settle();
        ASSERT_TRUE(jersey->hasFocus()) << round;
        // Backspace and Delete together empty a one-character field whether the cursor stands
        // before or after it. Round one goes from "7" to empty to "9", round two from "9" to empty
        // to "9".
        f.key(jersey, Qt::Key_Backspace);
        f.key(jersey, Qt::Key_Delete);
        f.key(jersey, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
        // The player is selected, so a Delete that reached the canvas would have something to
        // remove.
        EXPECT_TRUE(f.states->getObjectState(a))
            << "Delete in the field does not delete the player";
        EXPECT_EQ(f.selected(), std::vector<QString> { a });
        EXPECT_EQ(jersey->text(), QStringLiteral("9"));
        jersey->clearFocus();
        f.settle();
        EXPECT_TRUE(f.widget->hasFocus()) << round << ": the canvas has the keys again";
    }
}

TEST(CanvasPanelLayers, TheOpenBarFollowsTheSelectionBetweenSingleAndGroup)
{
    LayersFixture f;
    const QString a = f.placePlayer(0.3, 0.5, "7");
    const QString b = f.placePlayer(0.6, 0.5, "8");
    const QString ball = f.placeBall(0.5, 0.7);
    f.select({ a });
    f.settle();
    // The bar is opened once only. Each step below starts from the selection and bar that the
    // previous one left, so the order of the steps matters, and the one that closes the bar comes
    // last.
    f.click(f.widget.get(), f.onScreen(a), Qt::RightButton);
    ASSERT_NE(f.layers->quickProperties(), nullptr);

    struct Step {
        const char* name;
        std::vector<QString> selection; // none: Ctrl+A on the canvas selects all
        bool open;
        bool group;
    } steps[] = {
        { "two players", { a, b }, true, true },
        { "back to one", { b }, true, false },
        { "select all", {}, true, true },
        { "two again", { b, a }, true, true },
        { "none", {}, false, false },
    };
    for (Step& step : steps) {
        // An empty selection has two meanings here, told apart by the open flag: with it the
        // keyboard selects all, without it nothing is selected.
        if (step.selection.empty() && step.open) {
            // The text is the control character that Ctrl+A carries, not a printable letter.
            f.key(f.widget.get(), Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
            // Fills in what the shortcut should have selected, the ball included, so the shared
            // group checks below have a list to compare with.
            step.selection = { a, b, ball };
            EXPECT_EQ(f.selected().size(), 3u) << step.name;
        } else {
            f.select(step.selection);
        }
        f.settle();
        QuickPropertiesFab* bar = f.layers->quickProperties();
        ASSERT_EQ(bar != nullptr, step.open) << step.name;
        if (!bar)
            continue;
        const FieldEditorFields& fields = f.state().fields();
        EXPECT_EQ(bar->isGroupMode(), step.group) << step.name;
        EXPECT_EQ(bar->pos(), fields.quickFabPosition.toPoint()) << step.name;
        EXPECT_EQ(bar->fields().cornerPosition, fields.quickFabCorner) << step.name;
        if (step.group) {
            std::vector<QString> shown = *bar->fields().selectedIds;
            std::vector<QString> wanted = step.selection;
            // Both lists are sorted because only membership counts: the step with b before a must
            // pass whatever order the bar keeps.
            std::sort(shown.begin(), shown.end());
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(shown, wanted) << step.name;
            OrderedSet<QString> ids;
            for (const QString& id : step.selection)
                ids.insert(id);
            // Works out the group's place independently of the bar, from the same ids, so the bar
            // cannot merely agree with its own stored position.
            const auto placement = f.state().calculateGroupFABPosition(ids);
            ASSERT_TRUE(placement) << step.name;
            EXPECT_EQ(bar->pos(), placement->first.toPoint()) << step.name;
            EXPECT_TRUE(bar->isVisible()) << step.name;
        } else {
            EXPECT_EQ(bar->fields().objectId, step.selection.front()) << step.name;
        }
    }
}

// On a canvas too small for the group button (narrower than the button plus its margins, or
// lower than its height plus them) a selection change hides it instead of failing.
TEST(CanvasPanelLayers, TheGroupButtonHidesOnACanvasTooSmallForIt)
{
    const QSize sizes[] = { QSize(60, 400), QSize(400, 50), QSize(40, 30) };
    for (const QSize& size : sizes) {
        // A new fixture for each size, since the button must first be open on the full 1600 x 1000
        // canvas before the shrinking can hide it. The sizes are too narrow, too low, and both.
        LayersFixture f;
        const QString a = f.placePlayer(0.3, 0.5, "7");
        const QString b = f.placePlayer(0.6, 0.5, "8");
        const QString c = f.placePlayer(0.5, 0.7, "9");
        f.select({ a });
        f.settle();
        f.click(f.widget.get(), f.onScreen(a), Qt::RightButton);
        f.select({ a, b });
        f.settle();
        ASSERT_NE(f.layers->quickProperties(), nullptr);
        f.widget->resize(size);
        f.settle();
        OrderedSet<QString> ids;
        for (const QString& id : { a, b, c })
            ids.insert(id);
        // Declared outside the macro so that its value can still be checked after the statement.
        // No room is reported as an empty result and not as an exception.
        std::optional<std::pair<QPointF, FabCornerPosition>> placement;
        EXPECT_NO_THROW(placement = f.state().calculateGroupFABPosition(ids)) << size.width();
        EXPECT_FALSE(placement) << size.width();
        // As the layers panel changes the selection: the listener runs outside any guard.
        EXPECT_NO_THROW({
            f.select({ a, b, c });
            f.settle();
        }) << size.width();
        // Adding the third player makes this a real selection change at the small size, and the
        // canvas must then hold no group ids for the button.
        EXPECT_FALSE(f.state().fields().quickFabGroupIds) << size.width();
    }
}

TEST(CanvasPanelLayers, TheTextCardCreatesTheAnnotationOrCancelsAndHandsTheKeysBack)
{
    struct Case {
        const char* name;
        bool submit;
        QString typed;
        int annotations;
    } cases[] = {
        { "Enter with text", true, QStringLiteral("  Press high  "), 1 },
        { "Enter with only spaces", true, QStringLiteral("   "), 0 },
        { "Cancel", false, QStringLiteral("Lost"), 0 },
    };
    for (const Case& c : cases) {
        LayersFixture f;
        // The selected player is a witness: a Delete that escaped the card would remove it, and a
        // tap that reached the field would change the selection. It stands well away from the
        // text's position.
        const QString player = f.placePlayer(0.7, 0.7, "4");
        f.select({ player });
        f.state().showTextInputDialog(Position(0.4, 0.4));
        f.widget->update();
        f.settle();
        TextInputOverlay* overlay = f.layers->textInput();
        ASSERT_NE(overlay, nullptr) << c.name;
        EXPECT_EQ(overlay->geometry(), f.widget->rect()) << c.name;
        EXPECT_EQ(overlay->cardRect().width(), 350) << c.name;
        // The input belongs to the overlay's card, so neither pointer is used once Enter or Cancel
        // may have closed it.
        QPlainTextEdit* input = overlay->card()->field()->input();
        EXPECT_TRUE(input->hasFocus()) << c.name << ": the field has the keys at once";

        // Keys the field leaves (Delete at the end) stop at the card, not at the canvas.
        f.key(input, Qt::Key_Delete);
        EXPECT_TRUE(f.states->getObjectState(player)) << c.name;
        // A press on the dimmed surface is not a tap on the field.
        f.click(overlay, QPointF(5, 5));
        EXPECT_EQ(f.selected(), std::vector<QString> { player }) << c.name;

        // Sets the text directly, leaving Enter as the one key that matters. Case one has spaces
        // at both ends to show that they are trimmed: "  Press high  " is stored as "Press high".
        input->setPlainText(c.typed);
        if (c.submit)
            f.key(input, Qt::Key_Return);
        else
            f.click(overlay->card()->cancelButton(),
                QRectF(overlay->card()->cancelButton()->rect()).center());
        int annotations = 0;
        QString text;
        // Counts in the document itself, not on the screen, so an annotation that was only drawn
        // would not pass. The player is also among the objects and is left out by its type.
        for (const auto& [key, object] : (*f.doc->map())["objects"].items()) {
            if (object.value("type", std::string()) == "annotation") {
                ++annotations;
                text = QString::fromStdString(
                    object["properties"].value("annotationText", std::string()));
            }
        }
        EXPECT_EQ(annotations, c.annotations) << c.name;
        if (c.annotations > 0) {
            EXPECT_EQ(text, QStringLiteral("Press high")) << c.name;
        }
        // Only a submit that created nothing keeps the card open. Enter with text gives true &&
        // false, only spaces gives true && true, Cancel gives false.
        const bool open = c.submit && c.annotations == 0;
        EXPECT_EQ(f.layers->textInput() != nullptr, open) << c.name;
        if (!open) {
            EXPECT_TRUE(f.widget->hasFocus()) << c.name;
        }
    }
}

// A failure shows the banner at the bottom of the canvas, centred and on the surface colour; its
// close icon puts it away at once, and it goes by itself 5 s after the latest failure.
TEST(CanvasPanelLayers, TheErrorBannerSitsAtTheBottomAndClosesByItsIconOrItsTimer)
{
    using namespace std::chrono_literals;
    LayersFixture f;
    const auto fail = [&](const char* what) {
        // The banner's words come from the exception's code and not from its own text: "x" never
        // appears, and neither does "boom" from the plain runtime error below.
        f.state().handleError(std::make_exception_ptr(ValidationException(
            QString::fromLatin1(what), { .code = QStringLiteral("INVALID_AREA_BOUNDS") })));
        f.settle();
    };
    fail("x");
    CanvasErrorBanner* banner = f.layers->errorBanner();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(banner->isVisible());
    EXPECT_EQ(banner->message(), QStringLiteral("Object placed outside the field area."));
    const QRect card = banner->cardRect().translated(banner->pos());
    // QRect::bottom() is the last row inside the rectangle, one less than top + height, hence the
    // + 1.
    EXPECT_EQ(card.bottom() + 1, f.widget->height() - CanvasErrorBanner::bottomMargin);
    EXPECT_LE(std::abs(card.center().x() - f.widget->width() / 2), 1) << "centred";
    EXPECT_LT(card.width(), f.widget->width() / 2) << "as wide as its content";
    const QImage drawn = banner->grab().toImage();
    const AppTheme& theme = currentTheme();
    // A scheme may leave its highest container colour unset; the plain surface then stands in for
    // it.
    const QColor surface = theme.scheme.surfaceContainerHighest.isValid()
        ? theme.scheme.surfaceContainerHighest
        : theme.scheme.surface;
    // Samples 8 px inside the card's left edge at half height, to hit its ground and not its
    // border or text.
    EXPECT_EQ(
        drawn.pixelColor(banner->cardRect().left() + 8, banner->cardRect().center().y()), surface);

    QWidget* close = banner->closeIcon();
    f.click(close, QPointF(close->width() / 2.0, close->height() / 2.0));
    EXPECT_FALSE(f.state().fields().errorMessage);
    EXPECT_FALSE(banner->isVisible()) << "closed by its icon";

    // Two failures 3 s apart: the second text, gone 5 s after it, with no other repaint.
    fail("x");
    // With the first failure at 0 and the second at 3000 ms, the check at 7900 ms is past the
    // first one's 5 s but only 4.9 s after the second, so the timer must have restarted. At 8100
    // ms, 5.1 s after the second, the banner is gone.
    f.scheduler.advance(3000ms);
    f.state().handleError(std::make_exception_ptr(std::runtime_error("boom")));
    f.settle();
    EXPECT_EQ(banner->message(), QStringLiteral("An unexpected error occurred"));
    EXPECT_TRUE(banner->isVisible());
    f.scheduler.advance(4900ms);
    f.settle();
    EXPECT_TRUE(banner->isVisible());
    f.scheduler.advance(200ms);
    f.settle();
    EXPECT_FALSE(banner->isVisible());
}

// A banner comes up at its place at once; a new message while it shows resizes it over 200 ms,
// centred all the way, its close icon inside the card at every step.
TEST(CanvasPanelLayers, TheShownErrorBannerGlidesToANewMessagesSize)
{
    using namespace std::chrono_literals;
    LayersFixture f;
    f.state().handleError(std::make_exception_ptr(std::runtime_error("boom")));
    f.settle();
    CanvasErrorBanner* banner = f.layers->errorBanner();
    ASSERT_NE(banner, nullptr);
    const QRect first = banner->geometry();
    f.state().handleError(std::make_exception_ptr(ValidationException(
        QStringLiteral("x"), { .code = QStringLiteral("EMPTY_DRAWING_PATH") })));
    f.settle();
    EXPECT_EQ(banner->message(), QStringLiteral("Drawing is empty — try drawing a longer stroke."));
    // settle() has shown the new message without advancing the clock, so the width must still be
    // the old one; a jump to the final size would be caught here.
    EXPECT_EQ(banner->width(), first.width()) << "the change starts where the banner stood";
    std::vector<int> widths;
    // Its ticker counts from the frame after the change: 200 ms, then one frame.
    for (int step = 0; step < 8; ++step) {
        // Eight steps of 40 ms reach 320 ms, and widths[i] is taken at (i + 1) * 40: index 1 is 80
        // ms, 2 is 120 ms, 5 is 240 ms.
        f.scheduler.advance(40ms);
        f.settle();
        widths.push_back(banner->width());
        // Position and width are both rounded to whole pixels, so the centre may be off by a pixel
        // or two on the way.
        EXPECT_LE(std::abs(banner->geometry().center().x() - f.widget->width() / 2), 2);
        EXPECT_TRUE(banner->cardRect().contains(banner->closeIcon()->geometry())) << step;
    }
    EXPECT_GT(widths[1], first.width()) << "under way after 80 ms";
    EXPECT_LT(widths[2], widths[5]) << "not there yet after 120 ms";
    EXPECT_EQ(widths[5], widths[7]) << "done after 200 ms and a frame";
    const QRect card = banner->cardRect().translated(banner->pos());
    EXPECT_EQ(card.bottom() + 1, f.widget->height() - CanvasErrorBanner::bottomMargin);
}

TEST(CanvasPanelLayers, TheTurnChipSitsBesideTheFingerWhileATurnRuns)
{
    // Normally the chip stands 28 px right of the finger and 48 above it: (400, 300) gives (428,
    // 252). At x = 1500 only 100 px remain on the right, so it moves to 1500 - 100 = 1400. At y =
    // 20 the sum would be -28 and is held at 0.
    struct Case {
        QPointF focal;
        QPoint chip;
    } cases[] = {
        { { 400, 300 }, { 428, 252 } },
        { { 1500, 300 }, { 1400, 252 } }, // within 120 px of the right edge: on the left
        { { 400, 20 }, { 428, 0 } }, // never above the canvas
    };
    LayersFixture f;
    const QString a = f.placePlayer(0.3, 0.5, "7");
    f.settle();
    EXPECT_EQ(f.layers->turnChip(), nullptr);
    auto session = SelectionTurnSession::begin(f.container, { a });
    ASSERT_TRUE(session);
    // The angle is in radians, about -45 degrees; the label below reads 45° without a sign.
    session->apply(-0.7854);
    for (const Case& c : cases) {
        f.state().mutableFields().turnSession = session;
        f.state().mutableFields().turnFocalPoint = c.focal;
        f.widget->update();
        f.settle();
        TurnAngleChip* chip = f.layers->turnChip();
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->pos(), c.chip) << c.focal.x() << "," << c.focal.y();
        EXPECT_EQ(TurnAngleChip::label(chip->angle()), QStringLiteral("45°"));
        EXPECT_TRUE(chip->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // Clearing the session and painting again is all that takes the chip away; the focal point may
    // stay set.
    f.state().mutableFields().turnSession.reset();
    f.widget->update();
    f.settle();
    EXPECT_EQ(f.layers->turnChip(), nullptr);
}

} // namespace
} // namespace velmora
