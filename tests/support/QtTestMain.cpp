// The main of every Qt-based test executable: GoogleTest inside an application, so timers,
// socket notifiers and queued calls work. Built per executable with one of
//   KORVEL_TEST_WIDGETS   a widget application (offscreen in tests)
//   KORVEL_TEST_CATCHING  an application that catches exceptions in its event dispatch, as
//                         the gateway's does
// and a plain QCoreApplication otherwise.
#if defined(KORVEL_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(KORVEL_TEST_CATCHING)
#include "shell/ApplicationEvents.h"

#include <QCoreApplication>
using TestApplication = korvel::ExceptionCatchingApplication<QCoreApplication>;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
