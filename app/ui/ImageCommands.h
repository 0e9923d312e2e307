#pragma once
// Print Image, Save Image and Printer Setup: both commands take the picture
// the video screen shows now (its off-screen picture, copied under its lock).
// Save Image scales it to the toolbar's image size and writes a JPEG through
// a temporary file that replaces the chosen one only once it is complete.
#include <QImage>
#include <QRect>
#include <QString>
#include <string>

class CMyPellamDlg;
class QPrinter;
class QWidget;

// The printer setup kept for the run (not stored).
struct PrintSetup {
    int nWidth = 720;   // print width in screen pixels, 100..10000
    int nHeight = 480;  // kept and edited; the printed height follows the width
    int nCopies = 1;    // 1..20
    QString strPrinter; // chosen through Page Setup; empty: none chosen
    bool bSaved = false;
};

class CImageCommands {
public:
    static PrintSetup& Setup();

    static void OnPrintImage(CMyPellamDlg& dlg);
    static void OnSaveImage(CMyPellamDlg& dlg);
    static void OnSetupPrinter(CMyPellamDlg& dlg);

    // Where the picture goes on the printed page, in printer pixels.
    static QRect PrintRect(int printWidth, int printerDpi, int screenDpi);
    // Prints capture on printer (already set up: printer, copies); error
    // receives the operator's message on failure.
    static bool PrintCapture(QPrinter& printer, const QImage& capture, const PrintSetup& setup, int screenDpi,
                             QString& error);

    // The capture as the screen keeps it: 32-bit pixels, bottom row first,
    // blue, green, red, fourth. Writes a sizeIndex-sized JPEG (quality 100).
    static bool WriteJpegImage(const std::string& path, const uint32_t* bottomUp, int width, int height,
                               int sizeIndex);
    // Save Image after the file was chosen: a temporary file beside path,
    // renamed over it only when complete. error gets the reason.
    static bool SaveCapture(const QImage& capture, int sizeIndex, const std::string& path, std::string& error);
    // Save Image to a chosen path: the screen's picture, the toolbar's size,
    // and a message on failure. True when the file was written.
    static bool SaveImageTo(CMyPellamDlg& dlg, const std::string& path);
    // The toolbar's image-size selection (2 until the toolbar tells otherwise).
    static void SetImageSizeIndex(int index);
    static int ImageSizeIndex();
};
