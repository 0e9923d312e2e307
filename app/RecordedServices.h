#pragma once
// What the main dialog calls of the recorded-video side (playback engine,
// raw-disk readers, record integrity values, the Media page listing): filled
// by the playback host (recorded/PlaybackHost.h).
class IRecordedServices {
public:
    virtual ~IRecordedServices() = default;
    // Fills the table of the record integrity CRC; once, at start-up.
    virtual void BuildCrc32Table() = 0;
    // Stops and deletes the playback engine (play state stopped, job and
    // connected flags cleared). Safe with no engine.
    virtual void DeleteReader() = 0;
    // Deletes every raw-disk reader.
    virtual void ReleaseDvrDisks() = 0;
    // Frees the index of analysed raw disks.
    virtual void FreeHddIndex() = 0;
    // Rebuilds the Media page's tree from the download folder; 0 when the
    // page has no window.
    virtual int UpdateMediaTab() = 0;
    // The local part of the Stop command: a local file or raw-disk playback
    // stops and the view mode becomes none.
    virtual void StopLocalPlayback() = 0;
    // Closes the local recording that is open (engine deleted, view mode none).
    virtual void CloseLocalFile() = 0;
    // Cancels a running export or disk-analysis job.
    virtual void CancelReaderJob() = 0;
};
