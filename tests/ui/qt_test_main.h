#pragma once

// The main of the Qt Test programs: as QTEST_MAIN, with state and home
// folders of the program's own made before the application object exists
// (Qt reads where its settings go once), so that no test writes a log, a
// journal or a setting into the person's.

#include <QApplication>
#include <QTest>

#include "tests/support/private_state.h"

#define NORVANE_QTEST_MAIN(TestObject)                            \
    int main(int argc, char** argv) {                             \
        const norvane::testing::PrivateStateFolders privateState; \
        QApplication app(argc, argv);                             \
        app.setAttribute(Qt::AA_Use96Dpi, true);                  \
        TestObject test;                                          \
        return QTest::qExec(&test, argc, argv);                   \
    }
