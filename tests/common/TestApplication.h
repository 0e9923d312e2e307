#pragma once
// The one QApplication of a test program that draws widgets or fonts, and the
// private XDG folders of the programs that need them.
#include <QApplication>
#include <QElapsedTimer>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "tests/common/XdgTestRoot.h"

// The program's private XDG root, made on the first call with that call's
// prefix (later prefixes are ignored). Call it before App() when the test
// touches settings or data files.
inline std::string TestXdgRoot(const std::string& strPrefix = "qdvr-tests-") {
    static const std::string s_Root = MakePrivateXdgRoot(strPrefix);
    return s_Root;
}

// Created on first use (offscreen unless the environment names a platform)
// and kept until the process ends.
inline QApplication& App() {
    static QApplication* s_pApp = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "qdvr_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *s_pApp;
}

// Runs the event loop until done() holds or the limit passes.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
