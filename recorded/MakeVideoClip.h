#pragma once
// File/Make Video Clip: the recording, the AVI name and the codec are asked
// in turn, then the export job starts. What needs a window (the file dialogs,
// the codec chooser, message boxes, the toolbar boxes, the screen) is the
// caller's, through IVideoClipSteps; what is decided here needs none.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/AviWriter.h"

class IPlaybackOwner;
class MultiReader;

class IVideoClipSteps {
public:
    virtual ~IVideoClipSteps() = default;
    // The open dialog (several files may be chosen); empty on Cancel.
    virtual std::vector<std::string> AskRecordings() = 0;
    // The save dialog starting at proposed; false on Cancel.
    virtual bool AskAviPath(const std::string& proposed, std::string& chosen) = 0;
    // The codec chooser; false on Cancel.
    virtual bool AskCodec(AviCodec& codec) = 0;
    // The warning before an uncompressed movie; true to go on with it.
    virtual bool AskProceedUncompressed() = 0;
    virtual void ShowMessage(uint32_t id, const std::string& arg) = 0;
    // m_strPlayFolder (the full path) and m_strPlayFileName.
    virtual void SetCurrentRecording(const std::string& path, const std::string& name) = 0;
    // File/Close of what is open now.
    virtual void CloseCurrentRecording() = 0;
    // Stops and deletes the engine in use.
    virtual void DeleteReader() = 0;
    // The video standard, the model code when setModel (clips), and the
    // screen's picture format.
    virtual void SetRecordingFormat(int modelCode, bool pal, bool setModel) = 0;
    // The toolbar's image-dimension and channel boxes.
    virtual int ImageSizeIndex() const = 0;
    virtual int ChannelIndex() const = 0;
};

// The save dialog's first name: the recording's path without its last 4
// characters (its ".602" or ".603").
std::string ProposedAviPath(const std::string& recording);
// The chosen name with ".avi" added when it has no extension of its own.
std::string WithAviExtension(const std::string& path);
// True when writing the movie to avi would replace the recording itself or a
// recording that is being played, written or converted.
bool AviReplacesRecording(const std::string& recording, const std::string& avi);

// The command: returns the running export engine, or null when none started
// (the view mode is then back at 0).
std::unique_ptr<MultiReader> OnMakeVideoClip(IVideoClipSteps& steps, IPlaybackOwner& owner);
