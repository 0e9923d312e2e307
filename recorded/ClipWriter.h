#pragma once
// Writes one clip file: records appended as they come, the trailer at the end.
// An existing file is never replaced: the next free name is taken.
#include <cstdint>
#include <string>
#include <vector>

#include "recorded/ClipFile.h"
#include "recorded/FilesInUse.h"

class CClipWriter {
public:
    enum WriteResult { WRITTEN, REFUSED, FULL, FAILED };

    CClipWriter() = default;
    ~CClipWriter();
    CClipWriter(const CClipWriter&) = delete;
    CClipWriter& operator=(const CClipWriter&) = delete;

    // "<folder>/<yyyymmdd>_<hhmmss>.602" (".603" with pal) from a time text;
    // when that file exists, "<...>_2.602" and so on. False when no file could be made.
    bool Open(const std::string& folder, const std::string& timeText, bool pal, std::string* error = nullptr);

    // The stream recorder's clip "<folder>/<name>_<yyyymmdd>_<hhmmss>(<nn>).602"
    // (".603" with pal), nn the counter; a name that exists is never opened
    // again: the counter goes on to the next free one (nCounter is the one used).
    bool OpenNamed(const std::string& folder, const std::string& name, const std::string& timeText, int& nCounter,
                   bool pal, std::string* error = nullptr);

    // One record with the header the caller filled (its data size is set
    // here); results as Write.
    WriteResult WriteHeader(ClipRecordHeader h, const uint8_t* data, uint32_t size, bool watermark);

    // One record. REFUSED: data empty or above 65,536 bytes, or no time text;
    // FULL: the clip holds 40,000 records already; FAILED: the write failed
    // (the file is cut back to where the record began).
    WriteResult Write(int channel, uint8_t partner, uint16_t status, const uint8_t* data, uint32_t size,
                      const std::string& timeText, uint16_t saveMask, bool watermark);

    // Writes the trailer and closes the file. False when the trailer could not be written.
    bool Finish(uint16_t modelCode, bool watermark);

    bool IsOpen() const { return m_nFd >= 0; }
    bool HasRecords() const { return m_bHasRecords; }
    uint32_t Count() const { return static_cast<uint32_t>(m_Positions.size()); }
    const std::string& Path() const { return m_strPath; }

    static std::string BaseName(const std::string& timeText);

private:
    bool WriteAll(const void* p, size_t n);
    void CloseFile();
    void StartFile(int fd, const std::string& path);  // a new file just created at path

    int m_nFd = -1;
    std::string m_strPath;
    uint64_t m_nPos = 0;
    bool m_bHasRecords = false;
    std::vector<uint32_t> m_Positions;
    std::vector<uint64_t> m_Integrity;
    CFileInUseLock m_InUse;
};
