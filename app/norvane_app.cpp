#include "app/norvane_app.h"

#include "app/skin_loader.h"
#include "ui/app_icon.h"
#include "ui/main_dialog.h"

namespace norvane {

CNorvaneApp::CNorvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The application name stays the executable's file name: it is the
    // caption of the program's own message boxes.
    setApplicationVersion(QStringLiteral(NORVANE_VERSION));
    setWindowIcon(AppIcon());
}

int CNorvaneApp::InitInstance() {
    // A missing or broken skin leaves the standard look; nothing to report.
    (void)SkinLoader::Instance().Load(QStringLiteral("skin.skin"));

    CNorvaneDlg dialog;
    dialog.exec();
    return 0;
}

}  // namespace norvane
