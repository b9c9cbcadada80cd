#include "support/RecordingReportViewer.h"

#include <QApplication>
#include <gtest/gtest.h>

// All test programs share this main: a QApplication on the offscreen platform, so widget
// tests run without a display, and reports are recorded, never shown in a preview window.
int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RecordingReportViewer reports;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
