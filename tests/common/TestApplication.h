#pragma once
// The one QApplication of a test program that draws widgets or fonts,
// created on first use and kept until the process ends.
#include <QApplication>

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "qdvr_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
