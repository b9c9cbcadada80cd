#include "support/ScriptedDialogs.h"
#include "support/TestEngine.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

// All test programs share this main: a QApplication on the offscreen platform, so widget
// tests run without a display, and every modal window is answered by script (a test's own
// script while it lives): no test meets a real window or preview.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedDialogs dialogs;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    try {
        dropServerShopTemplate();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot drop the server's shop template: %s\n", e.what());
    }
    return result;
}
