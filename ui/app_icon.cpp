#include "ui/app_icon.h"

#include <QString>

// The resources live in a static library: nothing else would pull them in.
static void InitIconResources() {
    Q_INIT_RESOURCE(norvane);
}

namespace norvane {

QIcon AppIcon() {
    static const bool initialised = (InitIconResources(), true);
    (void)initialised;
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/norvane/icons/norvane-%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace norvane
