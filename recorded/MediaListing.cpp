/*
 * Plain functions without shared state pick recordings out of a folder, split their paths and turn
 * a drop point into a cell number.
 */
#include "recorded/MediaListing.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "video/ScreenLayout.h"

bool IsRecordingName(const std::string& name) {
    // The length test has to come before the substr below, because size() - 3 would wrap around
    // for a shorter name and substr would throw.
    if (name == "." || name == ".." || name.size() < 3) return false;
    const std::string tail = name.substr(name.size() - 3);
    return tail == "602" || tail == "603";
}

std::vector<std::string> ListRecordings(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return names;
    // Stepping with an error code instead of an exception lets a folder that fails midway still
    // give the names read so far.
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (IsRecordingName(name)) names.push_back(std::move(name));
    }
    return names;
}

int MediaChannelCount(int nModelCode) {
    return nModelCode == 900 || nModelCode == 910 || nModelCode == 920 ? 9 : 16;
}

void SplitRecordingPath(const std::string& path, std::string& folder, std::string& file) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        folder.clear();
        file = path;
        return;
    }
    folder = path.substr(0, slash + 1);
    file = path.substr(slash + 1);
}

int DropCellAt(int x, int y, int width, int height, int cellsPerRow) {
    if (cellsPerRow <= 0 || x < 0 || y < DATE_STRIP_HEIGHT || x >= width || y >= height) return -1;
    // Integer division: a width of 100 with 3 cells per row gives 33, so x = 99 divides to column
    // 3 and has to be held at column 2 below.
    const int cellWidth = width / cellsPerRow;
    const int cellHeight = (height - DATE_STRIP_HEIGHT) / cellsPerRow;
    // A screen narrower or lower than the split has no cell to drop on.
    if (cellWidth <= 0 || cellHeight <= 0) return -1;
    // The pixels left over by the division belong to the last row and column,
    // as the grid draws them.
    const int column = std::min(x / cellWidth, cellsPerRow - 1);
    const int row = std::min((y - DATE_STRIP_HEIGHT) / cellHeight, cellsPerRow - 1);
    const int cell = row * cellsPerRow + column;
    // Cells stop at 16 even when the grid has more: with 5 per row, row 3 and column 1 give cell
    // 16 and thus -1.
    return cell < 16 ? cell : -1;
}
