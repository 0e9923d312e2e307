#pragma once
// What the Media page lists and where a drop on the screen lands, without a
// window: the recording-name rule, the folder listing, the path split of an
// opened recording and the cell under a drop point.
#include <string>
#include <vector>

// A directory entry is listed as a recording when its name's last three
// characters are "602" or "603": no dot needed, folders included.
bool IsRecordingName(const std::string& name);

// The recording entries of a folder in the order the file system gives them;
// empty when the folder cannot be read.
std::vector<std::string> ListRecordings(const std::string& folder);

// Channels listed under a recording: 9 for the 9-channel models, else 16.
int MediaChannelCount(int nModelCode);

// Folder (with its closing '/') and file name of a recording path. A path
// without a '/' has an empty folder.
void SplitRecordingPath(const std::string& path, std::string& folder, std::string& file);

// The cell of a grid of cellsPerRow x cellsPerRow under (x, y) of a screen
// whose client area is width x height with the date strip on top: -1 on the
// strip, outside the screen, at a cell index of 16 or more, or when the
// screen is too small to give a cell a pixel. Pixels the integer cell size
// leaves over at the right and bottom count to the last column and row.
int DropCellAt(int x, int y, int width, int height, int cellsPerRow);
