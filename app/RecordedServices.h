#pragma once
// What the main dialog calls of the recorded-video side (playback engine,
// raw-disk readers, record integrity values, the Media page listing).
class IRecordedServices {
public:
    virtual ~IRecordedServices() = default;
    // Fills the table of the record integrity CRC; once, at start-up.
    virtual void BuildCrc32Table() = 0;
    // Stops and deletes the playback engine (play state stopped, job and
    // connected flags cleared). Safe with no engine.
    virtual void DeleteReader() = 0;
    // Deletes every raw-disk reader; the disk count becomes 0.
    virtual void ReleaseDvrDisks() = 0;
    // Frees the index of analysed raw disks.
    virtual void FreeHddIndex() = 0;
    // Rebuilds the Media page's tree from the download folder; 0 when the
    // page has no window.
    virtual int UpdateMediaTab() = 0;
};
