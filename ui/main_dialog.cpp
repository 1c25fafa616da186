#include "ui/main_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <utility>

#include "engine/input/input_folder_check.h"
#include "engine/log/run_log.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/file_manager.h"
#include "ui/folder_picker.h"
#include "ui/message_box.h"
#include "ui/resource_ids.h"
#include "ui/run_messages.h"
#include "ui/sort_runner.h"

namespace norvane {
namespace {

constexpr const char* kCaption = "Norvane";
constexpr const char* kAboutMenuText = "&About Norvane...";  // IDS_ABOUT_MENU

// The row the padded-names check box takes below the layout choice; what
// lies below it moves down by as much.
constexpr int kNamesRow = 14;

// Client size of the template, in dialog units.
constexpr int kDialogWidth = 313;
constexpr int kDialogHeight = 190 + kNamesRow;

QWidget* Tag(QWidget* control, int id, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(kControlIdProperty, id);
    return control;
}

// A text control keeps its template place but grows to show its whole text
// where the desktop font is wider than the one the template was drawn for.
void PlaceText(QWidget* control, QRect place) {
    const QSize hint = control->sizeHint();
    if (hint.height() > place.height()) {
        place.adjust(0, -(hint.height() - place.height()) / 2, 0, 0);
        place.setHeight(hint.height());
    }
    place.setWidth(std::max(place.width(), hint.width()));
    control->setGeometry(place);
}

// A combo box's template height includes its dropped-down list; the closed box
// takes the height the style gives it.
void PlaceComboBox(QComboBox* box, QRect place) {
    place.setHeight(box->sizeHint().height());
    box->setGeometry(place);
}

QComboBox* MakeList(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setEditable(false);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// Each text goes in at its own index, so the list keeps this order.
void InsertItems(QComboBox* box, std::initializer_list<const char*> texts) {
    int index = 0;
    for (const char* text : texts) {
        box->insertItem(index++, QString::fromLatin1(text));
    }
    box->setCurrentIndex(0);
}

bool IsEnterKey(const QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           modifiers == Qt::NoModifier;
}

}  // namespace

CNorvaneDlg::CNorvaneDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_appIcon(AppIcon()) {
    setObjectName(QStringLiteral("IDD_MAIN_DIALOG"));
    setProperty(kControlIdProperty, IDD_MAIN_DIALOG);
    setWindowTitle(QString::fromLatin1(kCaption));
    setWindowIcon(m_appIcon);
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateControls();
    FillLists();
    SetTabOrder();
    DoDataExchange(false);
    m_inputEdit->setFocus();
}

CNorvaneDlg::~CNorvaneDlg() = default;

void CNorvaneDlg::CreateControls() {
    ensurePolished();
    const DialogUnits units(font());
    const auto at = [&units](int x, int y, int width, int height) {
        return units.ToPixels(x, y, width, height);
    };

    // Template order, which is also the stacking order.
    m_inputEdit = new QLineEdit(this);
    Tag(m_inputEdit, IDC_INPUT_FOLDER, "IDC_INPUT_FOLDER");
    m_inputEdit->setGeometry(at(35, 29, 232, 12));

    m_browseButton = new QPushButton(QStringLiteral("..."), this);
    Tag(m_browseButton, IDC_BROWSE, "IDC_BROWSE");
    m_browseButton->setGeometry(at(267, 28, 13, 14));

    m_depthCombo = MakeList(this);
    Tag(m_depthCombo, IDC_DEPTH, "IDC_DEPTH");
    PlaceComboBox(m_depthCombo, at(36, 71, 66, 30));

    m_multipleLevelRadio =
        new QRadioButton(QStringLiteral("Multiple Level Folder (Year\\Month\\Day etc...)"), this);
    Tag(m_multipleLevelRadio, IDC_MULTIPLE_LEVEL, "IDC_MULTIPLE_LEVEL");
    PlaceText(m_multipleLevelRadio, at(116, 67, 166, 10));

    m_singleLevelRadio =
        new QRadioButton(QStringLiteral("Single Level Folder   (YearMonthDay etc...)"), this);
    Tag(m_singleLevelRadio, IDC_SINGLE_LEVEL, "IDC_SINGLE_LEVEL");
    PlaceText(m_singleLevelRadio, at(116, 81, 154, 10));

    m_paddedNamesCheck = new QCheckBox(QStringLiteral("Zero-padded numbers (2011/03/14)"), this);
    Tag(m_paddedNamesCheck, IDC_PADDED_NAMES, "IDC_PADDED_NAMES");
    PlaceText(m_paddedNamesCheck, at(116, 95, 130, 10));

    m_timeStampCombo = MakeList(this);
    Tag(m_timeStampCombo, IDC_TIME_STAMP, "IDC_TIME_STAMP");
    PlaceComboBox(m_timeStampCombo, at(116, 115 + kNamesRow, 69, 52));

    m_startButton = new QPushButton(QStringLiteral("Start"), this);
    Tag(m_startButton, IDC_START, "IDC_START");
    m_startButton->setGeometry(at(111, 162 + kNamesRow, 98, 18));

    auto* inputGroup = new QGroupBox(QStringLiteral("Input Folder"), this);
    inputGroup->setGeometry(at(24, 18, 268, 30));
    auto* modeGroup = new QGroupBox(QStringLiteral("Folder Creation Mode:"), this);
    modeGroup->setGeometry(at(24, 55, 268, 41 + kNamesRow));
    auto* settingsGroup = new QGroupBox(QStringLiteral("Settings"), this);
    settingsGroup->setGeometry(at(24, 102 + kNamesRow, 268, 53));

    auto* groupByLabel = new QLabel(QStringLiteral("Group by time:"), this);
    PlaceText(groupByLabel, at(52, 117 + kNamesRow, 48, 8));

    m_subfolderCombo = MakeList(this);
    Tag(m_subfolderCombo, IDC_SUBFOLDER, "IDC_SUBFOLDER");
    PlaceComboBox(m_subfolderCombo, at(116, 135 + kNamesRow, 69, 30));

    auto* subfolderLabel = new QLabel(QStringLiteral("SubFolder:"), this);
    PlaceText(subfolderLabel, at(62, 136 + kNamesRow, 36, 8));

    for (QGroupBox* frame : {inputGroup, modeGroup, settingsGroup}) {
        frame->setProperty(kControlIdProperty, IDC_STATIC);
        // Frames lie under everything they surround, so they never hide a
        // label or take a click meant for a control.
        frame->lower();
    }
    groupByLabel->setProperty(kControlIdProperty, IDC_STATIC);
    subfolderLabel->setProperty(kControlIdProperty, IDC_STATIC);

    // The template has no default push button: Enter is the dialog's own.
    for (QPushButton* button : {m_browseButton, m_startButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    // The radio buttons are reached by mouse, not by Tab.
    m_multipleLevelRadio->setFocusPolicy(Qt::ClickFocus);
    m_singleLevelRadio->setFocusPolicy(Qt::ClickFocus);

    connect(m_browseButton, &QPushButton::clicked, this, &CNorvaneDlg::OnBrowse);
    connect(m_startButton, &QPushButton::clicked, this, &CNorvaneDlg::OnStart);

    setFixedSize(units.ToPixelsX(kDialogWidth), units.ToPixelsY(kDialogHeight));
}

void CNorvaneDlg::FillLists() {
    InsertItems(m_timeStampCombo, {"Last Modified ", "Created", "Last Accessed", "Date Taken"});
    InsertItems(m_subfolderCombo, {"Move", "Don't Move", "Recursive"});
    InsertItems(m_depthCombo, {"Year", "Month", "Day", "Hour", "Minute", "Second"});
}

void CNorvaneDlg::SetTabOrder() {
    setTabOrder(m_inputEdit, m_browseButton);
    setTabOrder(m_browseButton, m_depthCombo);
    setTabOrder(m_depthCombo, m_paddedNamesCheck);
    setTabOrder(m_paddedNamesCheck, m_timeStampCombo);
    setTabOrder(m_timeStampCombo, m_startButton);
    setTabOrder(m_startButton, m_subfolderCombo);
}

QWidget* CNorvaneDlg::Control(int id) const {
    const QList<QWidget*> children = findChildren<QWidget*>();
    const auto found = std::find_if(children.begin(), children.end(), [id](const QWidget* child) {
        return child->property(kControlIdProperty).toInt() == id &&
               child->property(kControlIdProperty).isValid();
    });
    return found == children.end() ? nullptr : *found;
}

void CNorvaneDlg::DoDataExchange(bool save) {
    if (save) {
        m_inputFolder = m_inputEdit->text();
        m_layout = -1;
        if (m_multipleLevelRadio->isChecked()) {
            m_layout = 0;
        } else if (m_singleLevelRadio->isChecked()) {
            m_layout = 1;
        }
        return;
    }
    m_inputEdit->setText(m_inputFolder);
    // Exclusive buttons refuse to be unchecked, and m_layout may name neither.
    for (QRadioButton* radio : {m_multipleLevelRadio, m_singleLevelRadio}) {
        radio->setAutoExclusive(false);
    }
    m_multipleLevelRadio->setChecked(m_layout == 0);
    m_singleLevelRadio->setChecked(m_layout == 1);
    for (QRadioButton* radio : {m_multipleLevelRadio, m_singleLevelRadio}) {
        radio->setAutoExclusive(true);
    }
}

void CNorvaneDlg::OnBrowse() {
    DoDataExchange(true);
    m_inputFolder = BrowseForFolder(QString::fromLatin1(kBrowseTitle));
    if (!m_inputFolder.isEmpty()) {
        DoDataExchange(false);
    }
}

void CNorvaneDlg::OnStart() {
    if (runInProgress()) {
        return;
    }
    DoDataExchange(true);
    if (m_inputFolder.isEmpty()) {
        OnBrowse();
        DoDataExchange(true);
    }
    if (m_inputFolder.isEmpty()) {
        return;
    }
    const InputFolderCheck input =
        CheckInputFolder(QFile::encodeName(m_inputFolder).toStdString(), {.expandHome = true});
    if (!input.accepted()) {
        ShowAppMessageBox(this, QFile::decodeName(QByteArray::fromStdString(input.reason)));
        return;
    }

    SortSettings settings = TakeSettings();
    settings.inputPath = input.folder;
    RunOptions options;
    options.logPath = LogFilePath();

    SortRunner runner(this);
    m_runner = &runner;
    SetChoicesEnabled(false);
    const RunReport report = runner.Run(settings, options);
    SetChoicesEnabled(true);
    m_runner = nullptr;
    m_runStartTime = settings.runStartTime;

    if (m_resultAfterRun >= 0) {
        // The dialog was closed during the run: it goes now that the run has
        // stopped, without further boxes.
        const int result = std::exchange(m_resultAfterRun, -1);
        result == QDialog::Accepted ? accept() : reject();
        return;
    }
    ShowRunEnd(report);
}

SortSettings CNorvaneDlg::TakeSettings() const {
    SortSettings settings;
    settings.timeStampKind = static_cast<TimeStampKind>(m_timeStampCombo->currentIndex());
    settings.depth = static_cast<FolderDepth>(m_depthCombo->currentIndex());
    settings.layout = static_cast<FolderLayout>(m_layout);
    settings.names = m_paddedNamesCheck->isChecked() ? GroupNames::Padded : GroupNames::Plain;
    settings.subfolderMode = static_cast<SubfolderMode>(m_subfolderCombo->currentIndex());
    settings.runStartTime = m_runStartTime;
    return settings;
}

void CNorvaneDlg::SetChoicesEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_inputEdit), static_cast<QWidget*>(m_browseButton),
          static_cast<QWidget*>(m_depthCombo), static_cast<QWidget*>(m_multipleLevelRadio),
          static_cast<QWidget*>(m_singleLevelRadio), static_cast<QWidget*>(m_paddedNamesCheck),
          static_cast<QWidget*>(m_timeStampCombo), static_cast<QWidget*>(m_startButton),
          static_cast<QWidget*>(m_subfolderCombo)}) {
        control->setEnabled(enabled);
    }
    if (enabled) {
        m_inputEdit->setFocus();
    }
}

void CNorvaneDlg::ShowRunEnd(const RunReport& report) {
    if (report.ending == RunEnding::BackupDeclined) {
        return;
    }
    if (report.ending == RunEnding::Stopped && report.stopReason == StopReason::LogFailure) {
        ShowAppMessageBox(this, LogFailureText(report.logError, report.logPath), QMessageBox::Ok,
                          QMessageBox::Critical);
        return;
    }
    if (EveryItemPlaced(report)) {
        ShowAppMessageBox(this, QString::fromLatin1(kAllDoneText));
    } else {
        ShowRunSummary(report);
    }
    OpenInFileManager(QFile::decodeName(QByteArray::fromStdString(report.folderToOpen)));
}

void CNorvaneDlg::ShowRunSummary(const RunReport& report) {
    MessageBoxRequest request;
    request.caption = QCoreApplication::applicationName();
    request.text = RunSummaryText(report);
    // A stop is worth the warning; an ended run with items left is news.
    request.icon =
        report.ending == RunEnding::Stopped ? QMessageBox::Warning : QMessageBox::Information;
    request.buttons = QMessageBox::Ok | QMessageBox::Open;
    request.defaultButton = QMessageBox::Ok;
    request.escapeButton = QMessageBox::Ok;
    request.buttonTexts = {{QMessageBox::Open, QString::fromLatin1(kShowLogText)}};
    // The box comes back after the log is shown, until OK.
    while (ShowMessageBox(this, request) == QMessageBox::Open) {
        OpenWithDesktop(QFile::decodeName(QByteArray::fromStdString(report.logPath)));
    }
}

bool CNorvaneDlg::RequestRunStop() {
    if (m_runner == nullptr) {
        return false;
    }
    m_runner->RequestStop();
    return true;
}

void CNorvaneDlg::CloseWhenIdle(int result) {
    if (RequestRunStop()) {
        m_resultAfterRun = result;
        return;
    }
    if (result == QDialog::Accepted) {
        DoDataExchange(true);
        QDialog::accept();
    } else {
        QDialog::reject();
    }
}

void CNorvaneDlg::accept() {
    CloseWhenIdle(QDialog::Accepted);
}

void CNorvaneDlg::reject() {
    CloseWhenIdle(QDialog::Rejected);
}

void CNorvaneDlg::keyPressEvent(QKeyEvent* event) {
    if (!IsEnterKey(event)) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Enter on "..." or "Start" clicks it, in the folder box it starts the
    // run as Start does; anywhere else it closes the dialog.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
        return;
    }
    if (focusWidget() == m_inputEdit) {
        OnStart();
        return;
    }
    accept();
}

void CNorvaneDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_centred) {
        return;
    }
    // Centred on the screen itself, not where Qt guesses the decorations go.
    m_centred = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void CNorvaneDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* about = menu.addAction(QString::fromLatin1(kAboutMenuText));
    about->setData(IDM_ABOUT);
    if (const QAction* chosen = menu.exec(event->globalPos())) {
        OnSysCommand(chosen->data().toInt());
    }
}

void CNorvaneDlg::OnSysCommand(int id) {
    if ((id & 0xFFF0) != IDM_ABOUT) {
        return;
    }
    CAboutDlg about(this);
    about.exec();
}

}  // namespace norvane
