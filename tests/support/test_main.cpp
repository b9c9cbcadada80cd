#include "support/RecordingReportViewer.h"
#include "support/TestEngine.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

// All test programs share this main: a QApplication on the offscreen platform, so widget
// tests run without a display, and reports are recorded, never shown in a preview window.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingReportViewer reports;
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    try {
        dropServerShopTemplate();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cannot drop the server's shop template: %s\n", e.what());
    }
    return result;
}
