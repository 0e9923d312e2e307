/*
 * Leads from a chosen recording to a running export as one straight sequence: check the source,
 * settle the movie name, settle the codec, then call ExportAvi. The open recording is closed and
 * its reader deleted before the view mode becomes VIEW_AVI_EXPORT. Cancels and refusals after that
 * point leave through the stop lambda, which puts the mode back. The name and codec loops repeat
 * until the answer is acceptable or the user cancels.
 */
#include "recorded/MakeVideoClip.h"

#include <sys/stat.h>

#include "platform/StringIds.h"
#include "recorded/AviExport.h"
#include "recorded/FilesInUse.h"
#include "recorded/MultiReader.h"
#include "recorded/PlaybackOwner.h"

namespace {
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsRegularFile(const std::string& path) {
    // stat follows links, so a link to a file passes, while a folder or a missing path fails.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

std::string ProposedAviPath(const std::string& recording) {
    return recording.size() >= 4 ? recording.substr(0, recording.size() - 4) : recording;
}

std::string WithAviExtension(const std::string& path) {
    const std::string name = FileNameOf(path);
    // Only the file name is searched for a dot: "/v1.2/movie" becomes "/v1.2/movie.avi". A path
    // ending in '/' has no name and is returned unchanged.
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + ".avi";
}

bool AviReplacesRecording(const std::string& recording, const std::string& avi) {
    // The source has already passed the in-use test when this is asked, so the key comparison is
    // what catches a movie named like its own recording.
    return CFilesInUse::Key(recording) == CFilesInUse::Key(avi) || CFilesInUse::Instance().IsInUse(avi);
}

std::unique_ptr<MultiReader> OnMakeVideoClip(IVideoClipSteps& steps, IPlaybackOwner& owner) {
    const std::vector<std::string> chosen = steps.AskRecordings();
    // Several files make no single movie: nothing is exported.
    if (chosen.size() != 1) return nullptr;
    const std::string& source = chosen.front();
    if (!IsRegularFile(source)) {
        steps.ShowMessage(IDS_FILE_NOT_FOUND, std::string());
        return nullptr;
    }
    steps.SetCurrentRecording(source, FileNameOf(source));
    steps.CloseCurrentRecording();

    steps.DeleteReader();
    owner.SetViewMode(VIEW_AVI_EXPORT);
    // A return that bypasses this after the mode change would leave the program in VIEW_AVI_EXPORT
    // with no export running.
    auto stop = [&]() -> std::unique_ptr<MultiReader> {
        owner.SetViewMode(VIEW_NONE);
        return nullptr;
    };
    // A recording still being written (a download, a clip) is not exported half made.
    if (CFilesInUse::Instance().IsInUse(source)) {
        steps.ShowMessage(IDS_FILE_IN_USE, std::string());
        return stop();
    }
    const AviSourceCheck check = CheckAviSource(source);
    if (!check.bOk) {
        // A message of 0 means the source is refused without a word.
        if (check.nMessage) steps.ShowMessage(check.nMessage, std::string());
        return stop();
    }
    const bool clip = check.info.kind == RecordingKind::ClipFile;
    steps.SetRecordingFormat(check.nModelCode, check.info.bPal, clip);

    std::string avi = ProposedAviPath(source);
    for (;;) {
        std::string answer;
        if (!steps.AskAviPath(avi, answer)) return stop();
        // The answer is kept in avi, so after a refusal the dialog starts from the refused name
        // rather than the first proposal.
        avi = WithAviExtension(answer);
        // The movie must not take the place of a recording it may still need.
        if (!AviReplacesRecording(source, avi)) break;
        steps.ShowMessage(IDS_AVI_REPLACES_RECORDING, avi);
    }

    AviCodec codec = AviCodec::Uncompressed;
    for (;;) {
        if (!steps.AskCodec(codec)) return stop();
        // Declining the warning leads back to the codec chooser, not out of the command. Other
        // codecs skip the question through the short circuit.
        if (codec != AviCodec::Uncompressed || steps.AskProceedUncompressed()) break;
    }

    AviExportRequest req;
    req.strSourcePath = source;
    req.strAviPath = avi;
    req.nSizeIndex = steps.ImageSizeIndex();
    req.nChannel = steps.ChannelIndex();
    req.codec = codec;
    std::unique_ptr<MultiReader> reader = ExportAvi(owner, req);
    // The recording was readable, so the movie file could not be made.
    if (!reader) steps.ShowMessage(IDS_ERROR_WRITING_FILE, avi);
    return reader;
}
