#include "ui/main_dialog.h"

#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <optional>
#include <utility>

#include "engine/input/input_folder_check.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/engine_texts.h"
#include "ui/first_item.h"
#include "ui/folder_picker.h"
#include "ui/import_options.h"
#include "ui/labelled_frame.h"
#include "ui/last_run_line.h"
#include "ui/message_box.h"
#include "ui/more_options.h"
#include "ui/path_text.h"
#include "ui/preview_flow.h"
#include "ui/resource_ids.h"
#include "ui/start_flow.h"
#include "ui/undo_flow.h"

namespace norvane {
namespace {

// The macro only marks the text for the translation tools; the lookup happens at each use, through
// translate() with the same "Norvane" context, since a constant is set before a translator can be
// installed.
constexpr const char* kCaption = QT_TRANSLATE_NOOP("Norvane", "Norvane");
// IDS_ABOUT_MENU
constexpr const char* kAboutMenuText = QT_TRANSLATE_NOOP("Norvane", "&About Norvane...");

// The row the padded-names check box takes below the layout choice; what
// lies below it moves down by as much.
constexpr int kNamesRow = 14;
// The rows the last-run line takes inside the input frame, below the folder
// box (two lines, for the longer languages); everything below the frame
// moves down by as much.
constexpr int kLastRunRow = 20;
// The row of the "More options" toggle below the settings frame; the
// buttons below it move down by as much, and by the section's height while
// it is open.
constexpr int kMoreOptionsRow = 16;

// Client size of the template, in dialog units.
constexpr int kDialogWidth = 313;
constexpr int kDialogHeight = 190 + kNamesRow + kLastRunRow + kMoreOptionsRow;

// Control() finds a widget by the property set here, so a control that skips this call cannot be
// looked up by its id.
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
        // Half of the extra height goes above the place, so the text stays centred on its template
        // line: a place at y 100, 10 pixels high, with a hint of 16 becomes y 97, 16 high.
        place.adjust(0, -(hint.height() - place.height()) / 2, 0, 0);
        place.setHeight(hint.height());
    }
    // Extra width goes to the right only; the left edge stays in line with the template.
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

template <typename Value>
struct ListItem {
    QString text;
    Value value;
};

// The items go in in this order, the first one selected. Each carries its
// value, so what is read back never hangs on where an item stands.
template <typename Value>
void InsertItems(QComboBox* box, std::initializer_list<ListItem<Value>> items) {
    for (const ListItem<Value>& item : items) {
        box->addItem(item.text, QVariant::fromValue(static_cast<int>(item.value)));
    }
    box->setCurrentIndex(0);
}

// The value of the selected item; with nothing selected, -1 (for the depth
// box, FolderDepth::NoSelection).
template <typename Value>
Value SelectedValue(const QComboBox* box) {
    return static_cast<Value>(box->currentIndex() < 0 ? -1 : box->currentData().toInt());
}

// Selects the item that carries `value`; nothing changes when none does.
template <typename Value>
void SelectValue(QComboBox* box, Value value) {
    const int index = box->findData(QVariant::fromValue(static_cast<int>(value)));
    if (index >= 0) {
        box->setCurrentIndex(index);
    }
}

// The folders a drag carries: local folders only (a link to one counts), as
// bytes, in the order given; empty when anything else comes with them.
std::vector<std::string> DroppedFolders(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    std::vector<std::string> folders;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) {
            return {};
        }
        // The address keeps a name's bytes percent-encoded, even bytes that
        // are not UTF-8.
        const std::string path =
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
        struct stat status {};
        if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            return {};
        }
        folders.push_back(path);
    }
    return folders;
}

bool IsEnterKey(const QKeyEvent* event) {
    // The Enter key of the number pad carries KeypadModifier, so that bit is masked out before the
    // test for no modifiers. Shift+Enter or Ctrl+Enter does not count as Enter here.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           modifiers == Qt::NoModifier;
}

}  // namespace

CNorvaneDlg::CNorvaneDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_appIcon(AppIcon()),
      m_startFlow(std::make_unique<StartFlow>(this)),
      m_previewFlow(std::make_unique<PreviewFlow>(this)),
      m_undoFlow(std::make_unique<UndoFlow>(this)) {
    setObjectName(QStringLiteral("IDD_MAIN_DIALOG"));
    setProperty(kControlIdProperty, IDD_MAIN_DIALOG);
    setWindowTitle(QCoreApplication::translate("Norvane", kCaption));
    setWindowIcon(m_appIcon);
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateControls();
    FillLists();
    SetTabOrder();
    DoDataExchange(false);
    UpdateExample();
    m_inputEdit->setFocus();
    for (CommandFlow* flow : {static_cast<CommandFlow*>(m_startFlow.get()),
                              static_cast<CommandFlow*>(m_previewFlow.get()),
                              static_cast<CommandFlow*>(m_undoFlow.get())}) {
        Follow(*flow);
    }
    connect(m_previewFlow.get(), &PreviewFlow::startChosen, this, &CNorvaneDlg::RunAndReport);
    connect(m_previewFlow.get(), &PreviewFlow::importStartChosen, this,
            &CNorvaneDlg::ImportAndReport);
}

CNorvaneDlg::~CNorvaneDlg() {
    // Work still going on is stopped and waited for while the dialog is
    // whole; what it ends with is shown to no one.
    m_activeFlow = nullptr;
    m_undoFlow.reset();
    m_previewFlow.reset();
    m_startFlow.reset();
}

void CNorvaneDlg::CreateControls() {
    ensurePolished();
    const DialogUnits units(font());
    const auto at = [&units](int x, int y, int width, int height) {
        return units.ToPixels(x, y, width, height);
    };
    // A place in the template below the input frame, moved down by the
    // last-run line's row.
    const auto below = [&units](int x, int y, int width, int height) {
        return units.ToPixels(x, y + kLastRunRow, width, height);
    };

    // Template order, which is also the stacking order.
    m_inputEdit = new QLineEdit(this);
    Tag(m_inputEdit, IDC_INPUT_FOLDER, "IDC_INPUT_FOLDER");
    m_inputEdit->setGeometry(at(35, 29, 232, 12));
    m_inputEdit->setAccessibleName(tr("Input folder"));
    m_inputEdit->setAccessibleDescription(
        tr("The folder whose contents are sorted into folders by date. Type its full path, "
           "choose it with the button beside it, or drop a folder on the window."));
    // A folder dropped on the box fills it like one dropped on the window,
    // not as the text of its address.
    m_inputEdit->setAcceptDrops(false);

    m_browseButton = new QPushButton(QStringLiteral("..."), this);
    Tag(m_browseButton, IDC_BROWSE, "IDC_BROWSE");
    m_browseButton->setGeometry(at(267, 28, 13, 14));
    // "..." has no letter to underline: Alt+B is its key.
    m_browseButton->setShortcut(QKeySequence(tr("Alt+B", "Browse for the input folder")));
    m_browseButton->setAccessibleName(tr("Browse"));
    m_browseButton->setAccessibleDescription(tr("Choose the input folder in a folder chooser."));
    m_browseButton->setToolTip(tr("Choose the input folder (Alt+B)"));

    m_lastRunLine = new LastRunLine([this] { return ShownChoices(); }, this);
    Tag(m_lastRunLine, IDC_LAST_RUN, "IDC_LAST_RUN");
    m_lastRunLine->setGeometry(at(30, 42, 258, 18));

    m_depthCombo = MakeList(this);
    Tag(m_depthCombo, IDC_DEPTH, "IDC_DEPTH");
    PlaceComboBox(m_depthCombo, below(36, 73, 66, 30));
    m_depthCombo->setAccessibleDescription(
        tr("The smallest calendar part that names a group folder: Year gives 2011, "
           "Day gives 2011/3/14."));

    m_multipleLevelRadio =
        new QRadioButton(tr("&Multiple Level Folder (Year/Month/Day etc...)"), this);
    Tag(m_multipleLevelRadio, IDC_MULTIPLE_LEVEL, "IDC_MULTIPLE_LEVEL");
    PlaceText(m_multipleLevelRadio, below(116, 67, 166, 10));
    m_multipleLevelRadio->setAccessibleDescription(
        tr("One folder for each calendar part, one inside the other: 2011/3/14."));

    m_singleLevelRadio = new QRadioButton(tr("Single &Level Folder   (YearMonthDay etc...)"), this);
    Tag(m_singleLevelRadio, IDC_SINGLE_LEVEL, "IDC_SINGLE_LEVEL");
    PlaceText(m_singleLevelRadio, below(116, 81, 154, 10));
    m_singleLevelRadio->setAccessibleDescription(
        tr("All calendar parts joined in one folder name: 2011314."));

    m_paddedNamesCheck = new QCheckBox(tr("&Zero-padded numbers (2011/03/14)"), this);
    m_paddedNamesCheck->setAccessibleDescription(
        tr("Group folder names with two-digit months, days and times: 2011/03/14."));
    Tag(m_paddedNamesCheck, IDC_PADDED_NAMES, "IDC_PADDED_NAMES");
    PlaceText(m_paddedNamesCheck, below(116, 95, 130, 10));

    m_timeStampCombo = MakeList(this);
    Tag(m_timeStampCombo, IDC_TIME_STAMP, "IDC_TIME_STAMP");
    PlaceComboBox(m_timeStampCombo, below(116, 115 + kNamesRow, 69, 52));
    m_timeStampCombo->setAccessibleDescription(tr("Which time of each item decides its group."));

    m_startButton = new QPushButton(tr("&Start"), this);
    Tag(m_startButton, IDC_START, "IDC_START");
    m_startButton->setGeometry(below(111, 162 + kNamesRow + kMoreOptionsRow, 98, 18));
    m_startButton->setAccessibleDescription(
        tr("Offers a backup copy, then sorts the input folder."));

    m_previewButton = new QPushButton(tr("&Preview..."), this);
    Tag(m_previewButton, IDC_PREVIEW, "IDC_PREVIEW");
    m_previewButton->setGeometry(below(24, 162 + kNamesRow + kMoreOptionsRow, 81, 18));
    m_previewButton->setAccessibleName(tr("Preview"));
    m_previewButton->setAccessibleDescription(
        tr("Shows what a sort of the input folder would do, without changing anything; "
           "the sort can be started from there."));

    m_undoButton = new QPushButton(tr("Undo Last &Run..."), this);
    Tag(m_undoButton, IDC_UNDO_LAST_RUN, "IDC_UNDO_LAST_RUN");
    m_undoButton->setGeometry(below(215, 162 + kNamesRow + kMoreOptionsRow, 77, 18));
    m_undoButton->setAccessibleDescription(
        tr("Moves what the last sort of the input folder placed back to where it was, after "
           "saying how many items will go back."));

    auto* inputGroup = new LabelledFrame(tr("Input &Folder"), this);
    inputGroup->setGeometry(at(24, 18, 268, 30 + kLastRunRow));
    inputGroup->setBuddy(m_inputEdit);
    auto* modeGroup = new QGroupBox(tr("Folder Creation Mode:"), this);
    modeGroup->setGeometry(below(24, 55, 268, 41 + kNamesRow));
    auto* settingsGroup = new QGroupBox(tr("Settings"), this);
    settingsGroup->setGeometry(below(24, 102 + kNamesRow, 268, 53));

    auto* depthLabel = new QLabel(tr("&Down to:"), this);
    depthLabel->setObjectName(QStringLiteral("depthLabel"));
    PlaceText(depthLabel, below(36, 63, 66, 8));
    depthLabel->setBuddy(m_depthCombo);

    auto* groupByLabel = new QLabel(tr("Group by &time:"), this);
    PlaceText(groupByLabel, below(52, 117 + kNamesRow, 48, 8));
    groupByLabel->setBuddy(m_timeStampCombo);

    m_subfolderCombo = MakeList(this);
    Tag(m_subfolderCombo, IDC_SUBFOLDER, "IDC_SUBFOLDER");
    PlaceComboBox(m_subfolderCombo, below(116, 135 + kNamesRow, 69, 30));
    m_subfolderCombo->setAccessibleDescription(
        tr("What happens to the folders inside the input folder: moved whole into their "
           "group, left where they are, or sorted in their turn."));

    // Beside the lists, in the free part of the settings frame: checked on
    // every start, so Start backs up unless the person says otherwise now.
    m_backupCheck = new QCheckBox(tr("Make a backup &copy first"), this);
    Tag(m_backupCheck, IDC_BACKUP_FIRST, "IDC_BACKUP_FIRST");
    PlaceText(m_backupCheck, below(192, 136 + kNamesRow, 96, 10));
    m_backupCheck->setChecked(true);
    m_backupCheck->setAccessibleDescription(
        tr("Copies the input folder beside it before the sort, to a new folder each time."));

    m_moreOptions = new MoreOptions(this);
    m_moreOptions->Place(below, 24, 158 + kNamesRow, 268);
    MakeImportNote();

    auto* subfolderLabel = new QLabel(tr("S&ubFolder:"), this);
    PlaceText(subfolderLabel, below(62, 136 + kNamesRow, 36, 8));
    subfolderLabel->setBuddy(m_subfolderCombo);

    for (QGroupBox* frame : {static_cast<QGroupBox*>(inputGroup), modeGroup, settingsGroup}) {
        frame->setProperty(kControlIdProperty, IDC_STATIC);
        // Frames lie under everything they surround, so they never hide a
        // label or take a click meant for a control.
        frame->lower();
    }
    for (QLabel* label : {depthLabel, groupByLabel, subfolderLabel}) {
        label->setProperty(kControlIdProperty, IDC_STATIC);
    }

    // The template has no default push button: Enter is the dialog's own.
    for (QPushButton* button : {m_browseButton, m_previewButton, m_startButton, m_undoButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    for (QRadioButton* radio : {m_multipleLevelRadio, m_singleLevelRadio}) {
        connect(radio, &QRadioButton::toggled, this, &CNorvaneDlg::UpdateLayoutTabStop);
    }
    connect(m_browseButton, &QPushButton::clicked, this, &CNorvaneDlg::OnBrowse);
    ConnectLastRunLine();
    connect(m_previewButton, &QPushButton::clicked, this, &CNorvaneDlg::OnPreview);
    connect(m_startButton, &QPushButton::clicked, this, &CNorvaneDlg::OnStart);
    connect(m_undoButton, &QPushButton::clicked, this, &CNorvaneDlg::OnUndoLastRun);

    setAcceptDrops(true);
    m_closedSize = QSize(units.ToPixelsX(kDialogWidth), units.ToPixelsY(kDialogHeight));
    for (QPushButton* button : {m_previewButton, m_startButton, m_undoButton}) {
        m_closedButtonPlaces.push_back(button->geometry());
    }
    ConnectMoreOptions();
    setFixedSize(m_closedSize);
}

void CNorvaneDlg::ConnectMoreOptions() {
    connect(m_moreOptions, &MoreOptions::openChanged, this, &CNorvaneDlg::FitMoreOptions);
    connect(m_moreOptions, &MoreOptions::openChanged, this, &CNorvaneDlg::UpdateImportNote);
    connect(m_moreOptions->importOptions(), &ImportOptions::changed, this,
            &CNorvaneDlg::UpdateImportNote);
    connect(m_moreOptions->importOptions(), &ImportOptions::changed, this,
            &CNorvaneDlg::FitSubfoldersToImport);
    // Only a person's choice: activated is not sent for a choice made here.
    connect(m_subfolderCombo, &QComboBox::activated, this, [this] {
        m_subfoldersChosen = true;
        m_subfoldersFitted = false;
    });
    connect(m_timeStampCombo, &QComboBox::currentIndexChanged, this, [this] {
        m_moreOptions->SetDateTaken(SelectedValue<TimeStampKind>(m_timeStampCombo) ==
                                    TimeStampKind::DateTaken);
    });
    connect(m_moreOptions, &MoreOptions::exampleOutdated, this, &CNorvaneDlg::UpdateExample);
    connect(m_inputEdit, &QLineEdit::textChanged, this, &CNorvaneDlg::UpdateExample);
    for (QComboBox* box : {m_timeStampCombo, m_depthCombo}) {
        connect(box, &QComboBox::currentIndexChanged, this, &CNorvaneDlg::UpdateExample);
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_multipleLevelRadio, m_singleLevelRadio, m_paddedNamesCheck}) {
        connect(button, &QAbstractButton::toggled, this, &CNorvaneDlg::UpdateExample);
    }
}

void CNorvaneDlg::FitMoreOptions() {
    // The section grows downwards; the buttons stay below it.
    const int extra = m_moreOptions->height() - m_moreOptions->closedHeight();
    const QList<QPushButton*> buttons{m_previewButton, m_startButton, m_undoButton};
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        buttons[index]->setGeometry(
            m_closedButtonPlaces[static_cast<std::size_t>(index)].translated(0, extra));
    }
    setFixedSize(m_closedSize.width(), m_closedSize.height() + extra);
    // A dialog grown past the foot of the screen moves up, as far as its top.
    if (const QScreen* screen = this->screen(); screen != nullptr && isVisible()) {
        const QRect available = screen->availableGeometry();
        const int overhang = frameGeometry().bottom() - available.bottom();
        if (overhang > 0) {
            move(x(), std::max(available.top(), frameGeometry().top() - overhang));
        }
    }
}

void CNorvaneDlg::UpdateExample() {
    // The layout buttons as shown, the folder as a run would take it.
    const InputFolderCheck input =
        CheckInputFolder(PathBytes(m_inputEdit->text()), {.expandHome = true});
    const std::optional<FolderEntry> first = input.accepted() && !m_inputEdit->text().isEmpty()
                                                 ? FirstItemOf(input.folder)
                                                 : std::nullopt;
    m_moreOptions->ShowExample(first, ShownChoices());
}

void CNorvaneDlg::ConnectLastRunLine() {
    connect(m_inputEdit, &QLineEdit::textChanged, m_lastRunLine, &LastRunLine::FolderTextChanged);
    for (QComboBox* box : {m_timeStampCombo, m_subfolderCombo, m_depthCombo}) {
        connect(box, &QComboBox::currentIndexChanged, m_lastRunLine, &LastRunLine::ChoicesChanged);
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             m_multipleLevelRadio, m_singleLevelRadio, m_paddedNamesCheck}) {
        connect(button, &QAbstractButton::toggled, m_lastRunLine, &LastRunLine::ChoicesChanged);
    }
    connect(m_lastRunLine, &LastRunLine::useChosen, this, &CNorvaneDlg::ShowChoices);
    // The templates count among the choices too.
    connect(m_moreOptions, &MoreOptions::exampleOutdated, m_lastRunLine,
            &LastRunLine::ChoicesChanged);
}

void CNorvaneDlg::FillLists() {
    InsertItems<TimeStampKind>(m_timeStampCombo,
                               {{tr("Last Modified "), TimeStampKind::LastModified},
                                {tr("Created"), TimeStampKind::Created},
                                {tr("Last Accessed"), TimeStampKind::LastAccessed},
                                {tr("Date Taken"), TimeStampKind::DateTaken}});
    InsertItems<SubfolderMode>(m_subfolderCombo, {{tr("Move"), SubfolderMode::Move},
                                                  {tr("Don't Move"), SubfolderMode::DontMove},
                                                  {tr("Recursive"), SubfolderMode::Recursive}});
    InsertItems<FolderDepth>(m_depthCombo, {{tr("Year"), FolderDepth::Year},
                                            {tr("Month"), FolderDepth::Month},
                                            {tr("Day"), FolderDepth::Day},
                                            {tr("Hour"), FolderDepth::Hour},
                                            {tr("Minute"), FolderDepth::Minute},
                                            {tr("Second"), FolderDepth::Second}});
    // A box grows to its longest item where a translation is longer than the
    // template allows for.
    for (QComboBox* box : {m_timeStampCombo, m_subfolderCombo, m_depthCombo}) {
        box->ensurePolished();
        // The hint of the items as they are now, not of the empty box.
        const QComboBox::SizeAdjustPolicy policy = box->sizeAdjustPolicy();
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        const int needed = box->sizeHint().width();
        box->setSizeAdjustPolicy(policy);
        box->resize(std::max(box->width(), needed), box->height());
    }
}

// Reading order: top to bottom, left to right. The two layout buttons are one
// stop (the checked one); the arrow keys move between them.
void CNorvaneDlg::SetTabOrder() {
    QList<QWidget*> order{m_inputEdit,        m_browseButton,       m_lastRunLine,
                          m_depthCombo,       m_multipleLevelRadio, m_singleLevelRadio,
                          m_paddedNamesCheck, m_timeStampCombo,     m_subfolderCombo,
                          m_backupCheck};
    order << m_moreOptions->tabOrder();
    order << QList<QWidget*>{m_previewButton, m_startButton, m_undoButton};
    for (qsizetype index = 0; index + 1 < order.size(); ++index) {
        setTabOrder(order[index], order[index + 1]);
    }
}

void CNorvaneDlg::UpdateLayoutTabStop() {
    // The checked button is the stop; with neither checked, the first one.
    const bool singleIsStop = m_singleLevelRadio->isChecked() && !m_multipleLevelRadio->isChecked();
    // ClickFocus takes a button out of the Tab chain but still lets the mouse focus it. With
    // m_layout at -1 the upper button stays the stop, so Tab can still reach the pair.
    m_multipleLevelRadio->setFocusPolicy(singleIsStop ? Qt::ClickFocus : Qt::StrongFocus);
    m_singleLevelRadio->setFocusPolicy(singleIsStop ? Qt::StrongFocus : Qt::ClickFocus);
}

QWidget* CNorvaneDlg::Control(int id) const {
    const QList<QWidget*> children = findChildren<QWidget*>();
    const auto found = std::find_if(children.begin(), children.end(), [id](const QWidget* child) {
        // The isValid() test matters for id 0: a widget without the property yields an invalid
        // value, and toInt() turns that into 0 as well.
        return child->property(kControlIdProperty).toInt() == id &&
               child->property(kControlIdProperty).isValid();
    });
    return found == children.end() ? nullptr : *found;
}

void CNorvaneDlg::DoDataExchange(bool save) {
    if (save) {
        m_inputFolder = m_inputEdit->text();
        // Reset first, so that no checked button reads as -1 and not as the choice saved before.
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
    // Each button is compared by itself, so a value such as -1 clears both.
    m_multipleLevelRadio->setChecked(m_layout == 0);
    m_singleLevelRadio->setChecked(m_layout == 1);
    for (QRadioButton* radio : {m_multipleLevelRadio, m_singleLevelRadio}) {
        radio->setAutoExclusive(true);
    }
}

void CNorvaneDlg::ShowInputFolder(const QString& folder) {
    // Only the box changes; m_inputFolder keeps its old value until the next DoDataExchange(true).
    m_inputEdit->setText(folder);
}

void CNorvaneDlg::OnBrowse() {
    // Saves the radio state as well as the path. Without it, the load below would set the buttons
    // back to an older m_layout and undo what the person had just clicked.
    DoDataExchange(true);
    m_inputFolder = BrowseForFolder(QCoreApplication::translate("Norvane", kBrowseTitle));
    // A cancelled picker leaves m_inputFolder empty but does not load it, so the text in the box
    // survives and the next save reads it back.
    if (!m_inputFolder.isEmpty()) {
        DoDataExchange(false);
    }
}

std::string CNorvaneDlg::SettleInputFolder() {
    DoDataExchange(true);
    if (m_inputFolder.isEmpty()) {
        OnBrowse();
        DoDataExchange(true);
    }
    // Still empty means that the picker was cancelled. That ends quietly, while a refused folder
    // gets a box with the reason.
    if (m_inputFolder.isEmpty()) {
        return {};
    }
    // The caller gets the checked form of the path; the box keeps what was typed, so "~/photos"
    // still reads that way there.
    const InputFolderCheck input = CheckInputFolder(PathBytes(m_inputFolder), {.expandHome = true});
    if (!input.accepted()) {
        ShowAppMessageBox(this, InputRefusalText(input));
        return {};
    }
    return input.folder;
}

bool CNorvaneDlg::CloseAskedForDuringRun() {
    if (m_resultAfterRun < 0) {
        return false;
    }
    // A parked result is 0 or 1, so -1 can stand for none. Callers must have cleared m_runner or
    // m_planner by now; otherwise accept() or reject() would find work in progress and park the
    // close once more. The value is taken out first so that it acts once.
    const int result = std::exchange(m_resultAfterRun, -1);
    result == QDialog::Accepted ? accept() : reject();
    return true;
}

void CNorvaneDlg::OnStart() {
    if (runInProgress()) {
        return;
    }
    if (ImportAsked()) {
        StartImport();
        return;
    }
    const std::string folder = SettleInputFolder();
    if (folder.empty()) {
        return;
    }
    // After the folder is settled: that reads the layout buttons too.
    const std::optional<SortSettings> settings = TakeSettingsOrSay();
    if (!settings) {
        return;
    }
    RunAndReport(folder, *settings);
}

void CNorvaneDlg::OnPreview() {
    if (runInProgress()) {
        return;
    }
    if (ImportAsked()) {
        PreviewImport();
        return;
    }
    const std::string folder = SettleInputFolder();
    if (folder.empty()) {
        return;
    }
    // After the folder is settled: that reads the layout buttons too.
    const std::optional<SortSettings> settings = TakeSettingsOrSay();
    if (!settings) {
        return;
    }
    m_previewFlow->Begin(folder, *settings);
}

void CNorvaneDlg::RunAndReport(const std::string& folder, SortSettings settings) {
    m_startFlow->Begin(folder, std::move(settings), m_backupCheck->isChecked());
}

void CNorvaneDlg::Follow(CommandFlow& flow) {
    connect(&flow, &CommandFlow::workStarted, this, [this, &flow] {
        m_activeFlow = &flow;
        SetChoicesEnabled(false);
    });
    connect(&flow, &CommandFlow::workEnded, this, &CNorvaneDlg::OnWorkEnded);
}

void CNorvaneDlg::OnWorkEnded() {
    CommandFlow* flow = std::exchange(m_activeFlow, nullptr);
    if (flow == nullptr) {
        return;
    }
    SetChoicesEnabled(true);
    // A sort or an undo of the folder changes which run is its last.
    m_lastRunLine->FolderSortedAgain();
    if (!CloseAskedForDuringRun()) {
        flow->ShowEnd();
    }
}

void CNorvaneDlg::OnUndoLastRun() {
    if (runInProgress()) {
        return;
    }
    // An import's run is the archive's: its last run is taken back.
    const std::string folder = m_moreOptions->importOptions()->archiveText().isEmpty()
                                   ? SettleInputFolder()
                                   : SettleArchiveFolder();
    if (folder.empty()) {
        return;
    }
    m_undoFlow->Begin(folder);
}

SortSettings CNorvaneDlg::ShownChoices() const {
    SortSettings settings = TakeSettings();
    settings.layout =
        m_multipleLevelRadio->isChecked() ? FolderLayout::MultipleLevel : FolderLayout::SingleLevel;
    return settings;
}

void CNorvaneDlg::ShowChoices(const SortSettings& settings) {
    // The choices are locked while a command works.
    if (runInProgress()) {
        return;
    }
    SelectValue(m_timeStampCombo, settings.timeStampKind);
    m_moreOptions->ShowTemplates(settings);
    SelectValue(m_depthCombo, settings.depth);
    SelectValue(m_subfolderCombo, settings.subfolderMode);
    const bool nested = settings.layout == FolderLayout::MultipleLevel;
    (nested ? m_multipleLevelRadio : m_singleLevelRadio)->setChecked(true);
    m_paddedNamesCheck->setChecked(settings.names == GroupNames::Padded);
}

SortSettings CNorvaneDlg::TakeSettings() const {
    SortSettings settings;
    settings.timeStampKind = SelectedValue<TimeStampKind>(m_timeStampCombo);
    settings.depth = SelectedValue<FolderDepth>(m_depthCombo);
    settings.layout = static_cast<FolderLayout>(m_layout);
    settings.names = m_paddedNamesCheck->isChecked() ? GroupNames::Padded : GroupNames::Plain;
    settings.subfolderMode = SelectedValue<SubfolderMode>(m_subfolderCombo);
    settings.dateSources = m_moreOptions->dateSources();
    settings.folderTemplate = m_moreOptions->ChosenTemplate();
    m_moreOptions->PutChosenFileNames(settings);
    return settings;
}

std::optional<SortSettings> CNorvaneDlg::TakeSettingsOrSay() {
    SortSettings settings = TakeSettings();
    QString problem;
    QWidget* wrong = nullptr;
    if (!m_moreOptions->ReadInto(settings, problem, wrong)) {
        ShowAppMessageBox(this, problem);
        wrong->setFocus();
        return std::nullopt;
    }
    return settings;
}

void CNorvaneDlg::SetChoicesEnabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_inputEdit), static_cast<QWidget*>(m_browseButton),
          static_cast<QWidget*>(m_depthCombo), static_cast<QWidget*>(m_multipleLevelRadio),
          static_cast<QWidget*>(m_singleLevelRadio), static_cast<QWidget*>(m_paddedNamesCheck),
          static_cast<QWidget*>(m_timeStampCombo), static_cast<QWidget*>(m_startButton),
          static_cast<QWidget*>(m_subfolderCombo), static_cast<QWidget*>(m_undoButton),
          static_cast<QWidget*>(m_previewButton), static_cast<QWidget*>(m_backupCheck),
          static_cast<QWidget*>(m_lastRunLine)}) {
        control->setEnabled(enabled);
    }
    m_moreOptions->setEnabled(enabled);
    m_importNote->setEnabled(enabled);
    if (enabled) {
        m_inputEdit->setFocus();
    }
}

bool CNorvaneDlg::RequestRunStop() {
    if (m_activeFlow == nullptr) {
        return false;
    }
    m_activeFlow->RequestStop();
    return true;
}

void CNorvaneDlg::CloseWhenIdle(int result) {
    if (RequestRunStop()) {
        // The window stays open until the work returns and CloseAskedForDuringRun picks this up.
        // If a close is asked for twice, the later result replaces the earlier.
        m_resultAfterRun = result;
        return;
    }
    if (result == QDialog::Accepted) {
        // Only OK saves the controls to the members; Cancel leaves them as last saved. The base
        // class is called by name because the dialog's own accept() would lead straight back here.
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
    // Enter on a push button clicks it, in the folder box it starts the
    // run as Start does. On a box, a layout button or the check box the
    // control already holds its choice (an open list takes Enter itself), so
    // Enter confirms it and the dialog stays: closing here would lose every
    // choice made.
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
        button->click();
        return;
    }
    if (focusWidget() == m_inputEdit) {
        OnStart();
        return;
    }
    event->accept();
}

void CNorvaneDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show centres the window; later ones leave it where the person moved it.
    if (m_centred) {
        return;
    }
    // Centred on the screen itself, not where Qt guesses the decorations go.
    m_centred = true;
    if (const QScreen* screen = this->screen()) {
        // The frame's rectangle is used because move() places the frame's corner, not the client
        // area's. A 640 by 440 frame on a free area of 1920 by 1040 at the origin lands at (640,
        // 300).
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void CNorvaneDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (!runInProgress() && !DroppedFolders(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void CNorvaneDlg::dropEvent(QDropEvent* event) {
    const std::vector<std::string> folders = DroppedFolders(event->mimeData());
    if (runInProgress() || folders.empty()) {
        return;
    }
    ShowDroppedFolders(folders);
    event->acceptProposedAction();
    activateWindow();
    m_inputEdit->setFocus();
}

void CNorvaneDlg::ShowDroppedFolders(const std::vector<std::string>& folders) {
    ShowInputFolder(PathText(folders.front()));
    if (folders.size() == 1) {
        return;
    }
    // Several folders are one import: the others replace the further
    // sources, and the section that lists them opens.
    ImportOptions* import = m_moreOptions->importOptions();
    import->ClearExtraSources();
    import->AddExtraSources({folders.begin() + 1, folders.end()});
    m_moreOptions->SetOpen(true);
}

void CNorvaneDlg::MakeImportNote() {
    m_importNote = new QPushButton(this);
    m_importNote->setObjectName(QStringLiteral("importNote"));
    m_importNote->setFlat(true);
    // The toggle beside it is the keyboard's way in.
    m_importNote->setFocusPolicy(Qt::NoFocus);
    m_importNote->setAutoDefault(false);
    m_importNote->setAccessibleName(tr("Import"));
    m_importNote->setAccessibleDescription(
        tr("Says what Start will do with the folders named under More options; a click opens "
           "them."));
    const QWidget* toggle = m_moreOptions->tabOrder().constFirst();
    const QRect place = toggle->geometry().translated(m_moreOptions->pos());
    const int left = place.right() + 1 + toggle->fontMetrics().averageCharWidth();
    m_importNote->setGeometry(left, place.top(), m_moreOptions->geometry().right() + 1 - left,
                              place.height());
    m_importNote->hide();
    connect(m_importNote, &QPushButton::clicked, this, [this] { m_moreOptions->SetOpen(true); });
}

void CNorvaneDlg::UpdateImportNote() {
    const ImportOptions* import = m_moreOptions->importOptions();
    if (!ImportAsked() || m_moreOptions->isOpen()) {
        m_importNote->hide();
        return;
    }
    QString text;
    if (import->archiveText().isEmpty()) {
        text = tr("Several sources need a folder to sort into");
    } else if (import->mode() == TransferMode::Move) {
        text = tr("Start moves the files into %1").arg(import->archiveText());
    } else {
        text = tr("Start copies the files into %1").arg(import->archiveText());
    }
    m_importNote->setToolTip(text);
    const int room = m_importNote->width() - 2 * m_importNote->fontMetrics().averageCharWidth();
    // A "&" in a folder's name is shown, not taken for a key.
    m_importNote->setText(m_importNote->fontMetrics()
                              .elidedText(text, Qt::ElideMiddle, room)
                              .replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_importNote->show();
}

void CNorvaneDlg::FitSubfoldersToImport() {
    if (m_subfoldersChosen) {
        return;
    }
    const bool import = ImportAsked();
    if (import && !m_subfoldersFitted &&
        SelectedValue<SubfolderMode>(m_subfolderCombo) == SubfolderMode::Move) {
        SelectValue(m_subfolderCombo, SubfolderMode::Recursive);
        m_subfoldersFitted = true;
    } else if (!import && m_subfoldersFitted) {
        SelectValue(m_subfolderCombo, SubfolderMode::Move);
        m_subfoldersFitted = false;
    }
}

bool CNorvaneDlg::ImportAsked() const {
    const ImportOptions* import = m_moreOptions->importOptions();
    return !import->archiveText().isEmpty() || !import->extraSources().empty();
}

std::optional<SettledImport> CNorvaneDlg::SettleImportOrSay(const SortSettings& settings,
                                                            bool makeArchive) {
    ImportOptions* import = m_moreOptions->importOptions();
    if (import->archiveText().isEmpty()) {
        ShowAppMessageBox(this, tr("Several folders are imported into one folder: name it in "
                                   "\"Sort into:\", or take the further sources off the list."));
        m_moreOptions->SetOpen(true);
        import->archiveEdit()->setFocus();
        return std::nullopt;
    }
    const std::string first = TypedFolder(m_inputFolder);
    if (first.empty()) {
        ShowAppMessageBox(this, EngineText(kFullPathNeededText));
        return std::nullopt;
    }
    // A folder listed twice (in the box and in the list) is one source.
    std::vector<std::string> sources{first};
    for (const std::string& further : import->extraSources()) {
        if (TypedFolder(PathText(further)) != first) {
            sources.push_back(further);
        }
    }
    return SettleImport(this, import->archiveText(), sources, import->mode(), settings,
                        makeArchive);
}

void CNorvaneDlg::StartImport() {
    DoDataExchange(true);
    if (m_inputFolder.isEmpty()) {
        OnBrowse();
        DoDataExchange(true);
    }
    if (m_inputFolder.isEmpty()) {
        return;
    }
    const std::optional<SortSettings> settings = TakeSettingsOrSay();
    if (!settings) {
        return;
    }
    const std::optional<SettledImport> import = SettleImportOrSay(*settings, true);
    if (import) {
        m_startFlow->BeginImport(import->archive, *settings, import->sources,
                                 m_backupCheck->isChecked());
    }
}

void CNorvaneDlg::PreviewImport() {
    DoDataExchange(true);
    if (m_inputFolder.isEmpty()) {
        OnBrowse();
        DoDataExchange(true);
    }
    if (m_inputFolder.isEmpty()) {
        return;
    }
    const std::optional<SortSettings> settings = TakeSettingsOrSay();
    if (!settings) {
        return;
    }
    // A preview makes nothing, a missing archive included.
    std::optional<SettledImport> import = SettleImportOrSay(*settings, false);
    if (import) {
        m_previewFlow->BeginImport(std::move(*import), *settings);
    }
}

void CNorvaneDlg::ImportAndReport(const SettledImport& import, const SortSettings& settings) {
    // The preview's Start: checked again, since the folders may have
    // changed while the preview was read, and a missing archive made now.
    const std::optional<SettledImport> checked =
        SettleImport(this, PathText(import.archive), import.sources.folders, import.sources.mode,
                     settings, true);
    if (!checked) {
        return;
    }
    m_startFlow->BeginImport(checked->archive, settings, checked->sources,
                             m_backupCheck->isChecked());
}

std::string CNorvaneDlg::SettleArchiveFolder() {
    DoDataExchange(true);
    const QString text = m_moreOptions->importOptions()->archiveText();
    const InputFolderCheck archive = CheckInputFolder(PathBytes(text), {.expandHome = true});
    if (!archive.accepted()) {
        ShowAppMessageBox(this, InputRefusalText(archive));
        return {};
    }
    return archive.folder;
}

void CNorvaneDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* about = menu.addAction(QCoreApplication::translate("Norvane", kAboutMenuText));
    about->setData(IDM_ABOUT);
    // exec() returns null when the menu is dismissed without a choice.
    if (const QAction* chosen = menu.exec(event->globalPos())) {
        OnSysCommand(chosen->data().toInt());
    }
}

void CNorvaneDlg::OnSysCommand(int id) {
    // The mask keeps bits 4 to 15. If IDM_ABOUT were 0x0010, for instance, 0x0013 would match and
    // 0x0023 would not.
    if ((id & 0xFFF0) != IDM_ABOUT) {
        return;
    }
    CAboutDlg about(this);
    about.exec();
}

}  // namespace norvane
