#include "app/norvane_app.h"

#include <filesystem>
#include <system_error>

#include "app/command_line.h"
#include "app/skin_loader.h"
#include "app/translations.h"
#include "ui/app_icon.h"
#include "ui/main_dialog.h"

namespace norvane {

CNorvaneApp::CNorvaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    // The application name stays the executable's file name: it is the
    // caption of the program's own message boxes.
    setApplicationVersion(QStringLiteral(NORVANE_VERSION));
    setDesktopFileName(QString::fromLatin1(kApplicationId));
    setWindowIcon(AppIcon());
    LoadTranslations(QLocale::system());
    // QApplication has taken its own options out of argv by now.
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    m_folderArgument = FolderFromArguments(argc, argv, error ? std::string() : current.native());
}

int CNorvaneApp::InitInstance() {
    // A missing or broken skin leaves the standard look; nothing to report.
    (void)SkinLoader::Instance().Load(QStringLiteral("skin.skin"));

    CNorvaneDlg dialog;
    if (!m_folderArgument.isEmpty()) {
        dialog.ShowInputFolder(m_folderArgument);
    }
    dialog.exec();
    return 0;
}

}  // namespace norvane
