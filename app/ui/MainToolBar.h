#pragma once
// The toolbar at the top of the main window: eleven commands of the window's
// command table and four lists (image size, channel to convert, search
// sensitivity, maximum results). Readers take the selection index.
#include <QToolBar>

class CCommandTable;
class QComboBox;

class CMainToolBar : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kImageSizeId = 285;
    static constexpr int kChannelId = 286;
    static constexpr int kSensitivityId = 287;
    static constexpr int kMaxResultsId = 290;

    explicit CMainToolBar(QWidget* parent = nullptr);
    // Builds the entries over the command table; false when a step failed.
    bool Create(CCommandTable& commands);
    QComboBox* List(int id) const;
    int ImageSizeIndex() const;
    int ChannelIndex() const;
    int SensitivityIndex() const;
    int MaxResultsIndex() const;
    // The tooltip of an entry (command or list id); empty for others.
    static QString TooltipText(int id);

private:
    QComboBox* AddList(int id, int width, const QStringList& items, int selection);

    QComboBox* m_pImageSize = nullptr;
    QComboBox* m_pSensitivity = nullptr;
    QComboBox* m_pMaxResults = nullptr;
    QComboBox* m_pChannel = nullptr;
};
