/*
 * Lays out a fixed-size box from template coordinates: the dialog's own font sets the scale,
 * DialogUnits turns template positions into pixels, and the widgets are placed by hand, with no
 * layout to move them later. The constructor does all the work, and OK simply accepts the dialog.
 */
#include "ui/about_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <algorithm>

#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/resource_ids.h"

namespace norvane {

CAboutDlg::CAboutDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("IDD_ABOUT_DIALOG"));
    setProperty(kControlIdProperty, IDD_ABOUT_DIALOG);
    setWindowTitle(QCoreApplication::translate("Norvane", kAboutCaption));
    setWindowIcon(AppIcon());
    // The font is read on the next line, so the style must be applied first; otherwise the units
    // could come from a font the dialog does not keep.
    ensurePolished();
    const DialogUnits units(font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const QRect iconRect = units.ToPixels(14, 14, 21, 20);
    // Horizontal and vertical units scale differently, so the area is rarely square; the shorter
    // side keeps the icon inside it.
    const int iconSide = std::min(iconRect.width(), iconRect.height());
    icon->setGeometry(iconRect.x(), iconRect.y(), iconSide, iconSide);
    icon->setPixmap(AppIcon().pixmap(iconSide, iconSide));

    auto* text = new QLabel(QCoreApplication::translate("Norvane", kAboutText), this);
    text->setObjectName(QStringLiteral("aboutText"));
    text->setTextFormat(Qt::PlainText);
    QRect textRect = units.ToPixels(42, 14, 114, 8);
    // The template allows 8 units of height; text that needs more grows downwards instead of being
    // cut off.
    textRect.setHeight(std::max(textRect.height(), text->sizeHint().height()));
    text->setGeometry(textRect);

    m_okButton = new QPushButton(tr("OK"), this);
    m_okButton->setObjectName(QStringLiteral("IDOK"));
    m_okButton->setGeometry(units.ToPixels(113, 41, 50, 14));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    m_okButton->setFocus();

    setFixedSize(units.ToPixelsX(170), units.ToPixelsY(62));
}

}  // namespace norvane
