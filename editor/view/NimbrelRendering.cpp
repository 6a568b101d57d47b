#include "editor/view/Nimbrel.h"

#include "processor/OrvalisProcessor.h"

using namespace juce::gl;

namespace
{
constexpr int positionBuffer = 0;
constexpr int colourBuffer = 1;
constexpr int floatsPerPosition = 2;
constexpr int floatsPerColour = 3;
constexpr GLuint invalidLocation = (GLuint) -1;
} // namespace

void Nimbrel::newOpenGLContextCreated()
{
    // openGLContextClosing freed the previous context's shader while that context was
    // current; one left here would delete a program name of this context.
    jassert (shader == nullptr);

    capabilities = OpenGLCapabilities::ofCurrentContext();
    shader = std::make_unique<AnalyzerShader> (openGLContext);
    reallocateBuffers();

    // Fixed for the life of this context: a later size change shows with the next one.
    projectionMatrix = ViewMath::perspective (viewWidth.load() / viewHeight.load());
}

void Nimbrel::reallocateBuffers()
{
    leftVertexBuffers.release();
    rightVertexBuffers.release();
    leftVertexBuffers.create ((GLuint) vertexCapacity, false);
    rightVertexBuffers.create ((GLuint) vertexCapacity, false);

    // Storage that no slice has been written to yet holds zeros, never what the driver left.
    const std::vector<float> zeros ((size_t) vertexCapacity * floatsPerColour, 0.0f);
    const auto positionBytes =
        (std::int64_t) vertexCapacity * floatsPerPosition * (std::int64_t) sizeof (float);
    const auto colourBytes = (std::int64_t) vertexCapacity * floatsPerColour * (std::int64_t) sizeof (float);

    for (auto* set : { &leftVertexBuffers, &rightVertexBuffers })
    {
        set->allocateAttribute (positionBuffer, zeros.data(), positionBytes, GL_DYNAMIC_DRAW);
        set->allocateAttribute (colourBuffer, zeros.data(), colourBytes, GL_DYNAMIC_DRAW);
    }

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    slotBandCounts.assign ((size_t) vertexCapacity, 0);
}

void Nimbrel::openGLContextClosing()
{
    leftVertexBuffers.release();
    rightVertexBuffers.release();

    // The program name belongs to this context, which is current only now.
    shader.reset();
}

void Nimbrel::renderOpenGL()
{
    // A preset being loaded on the message thread must not wait for rendering, nor the
    // other way round: the frame is drawn either way.
    const juce::ScopedTryLock presetLock (audioProcessor->presetManager.lock);

    if (processor->stateChanged.exchange (false))
        reallocateBuffers();

    // The frame's own smoothing: the saved setting is the user's or the restored state's, and
    // stays as it is.
    const float convergence = processor->isPlaying.load() ? convergenceFromSlider.load() : 0.5f;

    const auto direction = ViewMath::viewDirection (processor->cameraPosition.load(), invertCamera.load());
    viewDirection.z.store (direction.z);
    viewDirection.y.store (direction.y);

    processor->eyeX.store (processor->x.load());
    processor->eyeY.store (processor->y.load());
    processor->eyeZ.store (processor->z.load());

    modelMatrix =
        ViewMath::lookAt ({ processor->eyeX.load(), processor->eyeY.load(), processor->eyeZ.load() },
                          { viewDirection.x.load(), viewDirection.y.load(), viewDirection.z.load() });

    // One copy of the colours serves the whole frame, so the lock is held for the copy only.
    ViewMath::FrameSettings settings;
    juce::Colour background;
    {
        const juce::ScopedLock sl (processor->colourLock);
        background = processor->background;
        settings.colours = processor->colours;
    }

    juce::OpenGLHelpers::clear (background);

    if (shader == nullptr)
        return;

    shader->use();
    shader->model->setMatrix4 (modelMatrix.data(), 1, GL_FALSE);
    shader->projection->setMatrix4 (projectionMatrix.data(), 1, GL_FALSE);

    framePoints = processor->pointsFront;
    const int n = (int) framePoints.size();

    // A frame taken over now is drawn from the next frame on.
    if (processor->pointsReady.load())
    {
        std::swap (processor->pointsBack, processor->pointsFront);
        processor->pointsReady.store (false);
    }

    const float history = processor->history.load();
    settings.width = viewWidth.load();
    settings.height = viewHeight.load();
    settings.energy = processor->energy.load();
    settings.convergence = convergence;
    settings.rainbow = rainbowFromToggle.load();
    ViewMath::prepareSlice (framePoints, smoothedPoints, settings, slice);

    // The ring never reaches past the buffers, whatever history and band count a saved
    // state brings.
    const int slots = ViewMath::ringSlots (history, n, vertexCapacity);
    historyWriteSlot = ViewMath::writeSlot (historyWriteSlot, slots);
    const int s = historyWriteSlot;

    if (n > 0 && (std::int64_t) (s + 1) * n <= vertexCapacity && (size_t) s < slotBandCounts.size())
    {
        const auto positionBytes = (std::int64_t) n * floatsPerPosition * (std::int64_t) sizeof (float);
        const auto colourBytes = (std::int64_t) n * floatsPerColour * (std::int64_t) sizeof (float);
        const int positionOffset = (int) (s * positionBytes);
        const int colourOffset = (int) (s * colourBytes);

        leftVertexBuffers.uploadAttribute (positionBuffer, slice.leftPositions.data(), positionBytes,
                                           positionOffset);
        leftVertexBuffers.uploadAttribute (colourBuffer, slice.leftColours.data(), colourBytes, colourOffset);
        rightVertexBuffers.uploadAttribute (positionBuffer, slice.rightPositions.data(), positionBytes,
                                            positionOffset);
        rightVertexBuffers.uploadAttribute (colourBuffer, slice.rightColours.data(), colourBytes,
                                            colourOffset);
        slotBandCounts[(size_t) s] = n;
    }

    enableBlendingAndSmoothing (capabilities);
    setPointSize (pointSize.load());

    if (history > 0.0f && n > 0)
        drawHistory (s, history, slots, n);

    glBindBuffer (GL_ARRAY_BUFFER, 0);
    ++historyWriteSlot;
}

void Nimbrel::drawHistory (int newestSlot, float history, int slots, int numPoints)
{
    const auto vertexIn = shader->vertexIn->attributeID;
    const auto colourIn = shader->colourIn->attributeID;

    // A program that failed to build has no attributes to feed.
    if (vertexIn == invalidLocation || colourIn == invalidLocation)
        return;

    const float drawn = ViewMath::drawnHistory (history, slots);
    const bool points = renderPoints.load();
    const bool invertThickness = invertLineThickness.load();
    const GLenum mode = points ? GL_POINTS : GL_LINE_STRIP;

    ViewMath::SliceWalk walk (newestSlot, drawn, slots, processor->interval.load());
    ViewMath::Slice sliceToDraw;

    while (walk.next (sliceToDraw))
    {
        // Slots not written since the storage was renewed, or written with another band
        // count, hold no slice of this layout.
        if ((size_t) sliceToDraw.slot >= slotBandCounts.size() ||
            slotBandCounts[(size_t) sliceToDraw.slot] != numPoints)
            continue;

        shader->zPos->set (sliceToDraw.zPos);
        shader->alpha->set (sliceToDraw.alpha);

        if (! points)
            setLineWidth (ViewMath::lineWidthForSlice ((float) sliceToDraw.age, drawn, invertThickness,
                                                       capabilities.minLineWidth, capabilities.maxLineWidth));

        for (auto* set : { &leftVertexBuffers, &rightVertexBuffers })
        {
            set->bindAttribute (vertexIn, positionBuffer, floatsPerPosition, GL_FLOAT);
            set->bindAttribute (colourIn, colourBuffer, floatsPerColour, GL_FLOAT);
            set->draw (mode, sliceToDraw.slot * numPoints, numPoints);
        }
    }

    // Leave the attribute state as the framework's own painting expects to find it.
    glDisableVertexAttribArray (vertexIn);
    glDisableVertexAttribArray (colourIn);
}
