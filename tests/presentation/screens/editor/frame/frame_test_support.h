/*
 * Lets tests run a FrameComposer without a screen. The recording host answers the composer's
 * questions from public fields and counts or stores its requests, while the fixture opens a stored
 * play, publishes a canvas size and builds the composer on the container and that host. A test
 * calls openPlay() first, acts on the composer, then reads the host's counters, the transform, the
 * document's metadata or the composed frames.
 */
#pragma once

#include "../editor_test_support.h"

#include "presentation/screens/editor/frame/frame_composer.h"

#include "presentation/field_editor/tool_settings.h"

#include "domain/editor/editor_viewport.h"

#include <cmath>
#include <memory>

namespace velmora::testing {

// Records what the composer asks of its screen; perspective and fullscreen are plain flags.
class RecordingComposerHost final : public FrameComposerHost {
public:
    bool isMounted() const override { return mounted; }
    void showSnack(const EditorSnack& snack) override { snacks.push_back(snack.text); }
    bool perspectiveOn() const override { return perspective; }
    void togglePerspectiveView() override { perspective = !perspective; }
    bool fullscreenOn() const override { return fullscreen; }
    void toggleFullscreen() override { fullscreen = !fullscreen; }
    void cancelViewportSave() override { ++viewportSaveCancels; }
    void onViewportChanged() override { ++viewportChanges; }
    void zoomFitToScreen() override { ++fieldFits; }
    void framingChanged() override { ++framingChanges; }
    // Differs from the 1000 by 700 canvas the fixture publishes, so results computed from the two
    // sizes can be told apart.
    QSizeF screenSize() const override { return { 800, 600 }; }

    bool mounted = true;
    bool perspective = false;
    bool fullscreen = false;
    int viewportSaveCancels = 0;
    int viewportChanges = 0;
    int fieldFits = 0;
    int framingChanges = 0;
    QStringList snacks;
};

// The editor state on a stored play, its canvas published at 1000 x 700, and a composer.
class FramingTest : public EditorTest {
protected:
    void openPlay(const Strategy& play)
    {
        // Stored first because the editor is then opened by the play's id alone.
        store(play);
        StrategyEditorParameters p;
        p.strategyId = play.id();
        open(p);
        state->onFieldEditorReady(state->loadGeneration());
        settle();
        container().notifier(currentEditorViewportProvider)->setSize(QSizeF(1000, 700));
        composer = std::make_unique<FrameComposer>(container(), composerHost);
        // The screen's rail watches the tool; without a watcher the holder would reset.
        m_toolWatch = container().listen(currentToolProvider, [](const auto&, const auto&) {});
    }
    void TearDown() override
    {
        // Ends in the reverse order of openPlay(): the watch, then the composer, then the base
        // fixture.
        m_toolWatch.close();
        composer.reset();
        EditorTest::TearDown();
    }
    TransformManagerPtr transform() { return container().read(transformManagerProvider); }
    // The frame the window shows now.
    ViewerFrame framed()
    {
        // Both values must be present, so call this only while a frame is being composed.
        return composer->frameInWindow(*composer->window(), *composer->composeCanvasSize());
    }
    Json metadata() { return (*document())["metadata"]; }
    FrameComposition composition(QString hint = QStringLiteral("hint"))
    {
        // Both callbacks capture the fixture, so the composition must not be run after it is gone.
        FrameComposition c = shareComposition(
            [this](const ComposedFrame& f) { composed.push_back(f); }, [this] { ++cancels; });
        c.hint = std::move(hint);
        return c;
    }

    RecordingComposerHost composerHost;
    std::unique_ptr<FrameComposer> composer;
    std::vector<ComposedFrame> composed;
    int cancels = 0;

private:
    state::ProviderSubscription<QString> m_toolWatch;
};

inline bool near(double a, double b, double tolerance = 1e-6)
{
    // The bound is inclusive, and a NaN on either side compares as not near.
    return std::abs(a - b) <= tolerance;
}

} // namespace velmora::testing
