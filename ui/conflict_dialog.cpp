/*
 * Builds the box that compares two items competing for one name and returns the user's choice. The
 * constructor lays out everything from the question, with DescribeItem making one group for each
 * item. The buttons made by AddChoice store their decision and close the dialog, and Ask reads
 * that decision back after the modal loop. The decision travels in m_decision, not in the dialog's
 * result code.
 */
#include "ui/conflict_dialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app_icon.h"
#include "ui/item_text.h"
#include "ui/thumbnail_view.h"

namespace norvane {
namespace {

// Room for a usual path on one line; longer ones wrap at their slashes.
constexpr int kPathWidthInChars = 48;
// The pictures are as tall as this many lines of text.
constexpr int kPictureSideInLines = 6;

// Free functions have no tr() of their own, so the class's translation context is spelled out here
// and in DescribeItem.
QString KindText(bool isFolder) {
    return isFolder ? QCoreApplication::translate("norvane::ConflictDialog", "a folder")
                    : QCoreApplication::translate("norvane::ConflictDialog", "a file");
}

// The item's picture beside its path, size and time.
QGroupBox* DescribeItem(const QString& title, const ItemSummary& item, ThumbnailView* picture,
                        QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    // The picture was created as a child of the dialog; from here the group box is its parent and
    // deletes it.
    picture->setParent(box);
    picture->ShowItem(item.path, item.isFolder);
    row->addWidget(picture, 0, Qt::AlignTop);
    auto* form = new QFormLayout;
    row->addLayout(form, 1);
    auto* path = new QLabel(PathText(item.path), box);
    // Plain text keeps a path that contains something like "<b>" from being shown as markup.
    path->setTextFormat(Qt::PlainText);
    path->setWordWrap(true);
    path->setMinimumWidth(path->fontMetrics().averageCharWidth() * kPathWidthInChars);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QCoreApplication::translate("norvane::ConflictDialog", "Path:"), path);
    // A folder gets no size row, only its path and time.
    if (!item.isFolder) {
        form->addRow(QCoreApplication::translate("norvane::ConflictDialog", "Size:"),
                     new QLabel(SizeText(item.size), box));
    }
    form->addRow(QCoreApplication::translate("norvane::ConflictDialog", "Modified:"),
                 new QLabel(TimeText(item.modified), box));
    return box;
}

}  // namespace

// CustomizeWindowHint drops the default window decorations, so only the title and the close button
// named here are asked for.
ConflictDialog::ConflictDialog(const ConflictQuestion& question, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("conflictDialog"));
    setWindowTitle(tr("Name Already Taken"));
    setWindowIcon(AppIcon());

    const QString name = QFileInfo(PathText(question.existing.path)).fileName();
    // Both values go into a single arg() call, so a file name that itself contains "%1" is shown
    // as it is and not filled in.
    auto* heading = new QLabel(tr("The destination already has %1 named \"%2\".")
                                   .arg(KindText(question.existing.isFolder), name),
                               this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setTextFormat(Qt::PlainText);
    heading->setWordWrap(true);

    const int pictureSide = heading->fontMetrics().height() * kPictureSideInLines;
    m_incomingPicture = new ThumbnailView(pictureSide, this);
    m_incomingPicture->setObjectName(QStringLiteral("incomingPicture"));
    m_existingPicture = new ThumbnailView(pictureSide, this);
    m_existingPicture->setObjectName(QStringLiteral("existingPicture"));
    const bool backup = question.phase == RunPhase::Backup;
    auto* incoming = DescribeItem(backup ? tr("Item being copied") : tr("Item being sorted"),
                                  question.incoming, m_incomingPicture, this);
    auto* existing =
        DescribeItem(tr("Item already there"), question.existing, m_existingPicture, this);

    m_applyToAll = new QCheckBox(tr("&Do this for all conflicts"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_replace = AddChoice(tr("&Replace"), ConflictDecision::Replace);
    m_skip = AddChoice(tr("&Skip"), ConflictDecision::Skip);
    m_keepBoth = AddChoice(tr("&Keep both"), ConflictDecision::KeepBoth);
    m_cancel = AddChoice(tr("Cancel"), ConflictDecision::Cancel);
    for (QPushButton* button : {m_replace, m_skip, m_keepBoth, m_cancel}) {
        buttons->addWidget(button);
    }
    // Enter answers Skip, not Replace, when the user has not moved to another button. The focus
    // set at the end of the constructor agrees with this.
    m_skip->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(incoming);
    layout->addWidget(existing);
    if (question.identical) {
        auto* note =
            new QLabel(tr("The two files are identical: the same size and the same bytes."), this);
        note->setObjectName(QStringLiteral("identicalNote"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    if (!question.canReplace) {
        // A file cannot take a folder's place, nor a folder a file's.
        m_replace->setEnabled(false);
        // The button is hidden but not deleted, so replaceButton() still returns a valid pointer.
        m_replace->setVisible(false);
        auto* note = new QLabel(tr("A file and a folder cannot replace each other."), this);
        note->setObjectName(QStringLiteral("noReplaceNote"));
        layout->addWidget(note);
    }
    layout->addWidget(m_applyToAll);
    layout->addLayout(buttons);
    // The dialog keeps to its size hint and cannot be resized by the user, so it fits whichever
    // notes were added.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_skip->setFocus();
}

// Cancel goes through accept() like the others, which is why callers must look at the decision and
// not at whether the dialog was accepted. The caller adds the returned button to a layout.
QPushButton* ConflictDialog::AddChoice(const QString& text, ConflictDecision decision) {
    auto* button = new QPushButton(text, this);
    connect(button, &QPushButton::clicked, this, [this, decision] {
        m_decision = decision;
        accept();
    });
    return button;
}

ConflictAnswer ConflictDialog::Ask() {
    // Escape and the close button run no AddChoice handler, so the value set here is what they
    // return. Setting it on each call also clears the choice of an earlier one.
    m_decision = ConflictDecision::Cancel;
    exec();
    // The tick is reported with whichever decision was made, Cancel included.
    return {m_decision, m_applyToAll->isChecked()};
}

}  // namespace norvane
