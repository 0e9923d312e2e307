#pragma once
// The render thread as the main dialog sees it: filled by the video side.
class IRenderThreadControl {
public:
    virtual ~IRenderThreadControl() = default;
    virtual bool IsCodecThreadRunning() const = 0;
    // Stops and joins the render thread (the thread stop routine).
    virtual void KillCodecThread() = 0;
};
