// The shell tests run inside an application that catches exceptions in its event
// dispatch, as the gateway's does.
#include "shell/ApplicationEvents.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    korvel::ExceptionCatchingApplication<QCoreApplication> app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
