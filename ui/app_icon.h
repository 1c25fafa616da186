#pragma once

#include <QIcon>

namespace norvane {

// The application icon (IDI_APP_ICON): a light grey folder with a blue
// calendar showing 25, in every size the resources hold.
QIcon AppIcon();

}  // namespace norvane
