#pragma once
// The window tests' application (offscreen) with private XDG folders, so that
// no test touches the user's own settings or data.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/common/TestApplication.h"

inline std::string UiTestRoot() {
    return TestXdgRoot("qdvr-ui-");
}

inline QApplication& UiApp() {
    UiTestRoot();
    return App();
}
