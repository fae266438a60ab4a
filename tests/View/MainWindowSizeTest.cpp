// The first window fits the screen's available area with its frame, and takes 1280x800 inside where
// there is room for it.
#include "AppDelegate.h"
#include "MainWindow.h"
#include "ViewFixture.h"

#include <QScreen>
#include <QWindow>

namespace {

struct FirstSizeCase {
    const char* name;
    QRect available; // the screen less its panels
    QMargins frame;  // title bar and borders
    QSize inside;
};

void PrintTo(const FirstSizeCase& c, std::ostream* out) {
    *out << c.name;
}

class FirstInsideSize : public testing::TestWithParam<FirstSizeCase> {};

TEST_P(FirstInsideSize, LeavesRoomForTheFrame) {
    const FirstSizeCase& c = GetParam();
    EXPECT_EQ(MainWindow::firstInsideSize(c.available, c.frame), c.inside);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FirstInsideSize,
    testing::Values(
        // A 1280x800 screen with a 48-pixel panel and a 32-pixel title bar.
        FirstSizeCase{"Screen1280x800", QRect(0, 48, 1280, 752), QMargins(0, 32, 0, 0), QSize(1280, 720)},
        FirstSizeCase{"Screen1280x800WithBorders", QRect(0, 48, 1280, 752), QMargins(1, 32, 1, 1),
                      QSize(1278, 719)},
        FirstSizeCase{"Screen1366x768", QRect(0, 0, 1366, 740), QMargins(2, 30, 2, 2), QSize(1280, 708)},
        FirstSizeCase{"ExactlyRoomForTheDefault", QRect(0, 30, 1280, 830), QMargins(0, 30, 0, 0),
                      QSize(1280, 800)},
        FirstSizeCase{"Screen1920x1080", QRect(0, 0, 1920, 1040), QMargins(1, 37, 1, 1), QSize(1280, 800)},
        FirstSizeCase{"SecondScreenOnTheRight", QRect(1920, 0, 2560, 1400), QMargins(0, 30, 0, 0),
                      QSize(1280, 800)}),
    [](const testing::TestParamInfo<FirstSizeCase>& info) { return std::string(info.param.name); });

// The window shown on the test screen (800x800, smaller than the default): it fits, frame included.
class FirstWindow : public ViewFixture {};

TEST_F(FirstWindow, FitsTheScreensAvailableArea) {
    AppDelegate delegate;
    MainWindow window(delegate);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    ASSERT_LT(available.width(), 1280) << "the test screen is smaller than the default window";
    // The frame is known once the window is on the screen; the window fits it right after.
    EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window.frameGeometry()); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << available.width() << "x" << available.height();
}

} // namespace
