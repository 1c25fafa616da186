#pragma once

#include <QDialog>

class QPushButton;

namespace norvane {

inline constexpr const char* kAboutCaption = QT_TRANSLATE_NOOP("Norvane", "About Norvane");
inline constexpr const char* kAboutText = QT_TRANSLATE_NOOP("Norvane", "Norvane, Version 1.0");

// The About box (IDD_ABOUT_DIALOG): the icon, the name and version, and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* owner = nullptr);

    QPushButton* okButton() const { return m_okButton; }

private:
    QPushButton* m_okButton;
};

}  // namespace norvane
