// The main of every Google Test program: the tests run with state and home
// folders of their own, never the person's.

#include <gtest/gtest.h>

#include "tests/support/private_state.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const norvane::testing::PrivateStateFolders privateState;
    return RUN_ALL_TESTS();
}
