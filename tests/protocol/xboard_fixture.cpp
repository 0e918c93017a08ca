/*
 * Prepares the engine for a test, then installs the xboard hooks.
 */
#include "protocol/xboard_fixture.h"

#include "protocol/console.h"

void initXboardForTests() {
    initEngineForTests();
    installXboardFrontEnd();
}
