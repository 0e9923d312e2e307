#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Quelt DVR Client");
    label.show();
    return app.exec();
}
