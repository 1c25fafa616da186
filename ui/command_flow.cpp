/*
 * Gives the commands' shared base class its out-of-line virtual destructor.
 */
#include "ui/command_flow.h"

namespace norvane {

CommandFlow::~CommandFlow() = default;

}  // namespace norvane
