/*
 * Lets the person choose a folder to sort into, whether files are copied or moved there, and
 * further source folders. Paths picked in a chooser go into the edit box or the list; each list
 * row carries its path as bytes beside the text it shows, and those bytes are what extraSources
 * returns. Edits to the box, the mode and the list's rows are all passed on as the one changed
 * signal, without saying which control it was. The destructor cuts these connections before the
 * child widgets go.
 */
#include "ui/import_options.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "ui/folder_picker.h"
#include "ui/path_text.h"
#include "ui/resource_ids.h"

namespace norvane {
namespace {

// The list shows this many sources before it scrolls.
constexpr int kSourceRowsShown = 3;

// The object name and the numeric id are two ways to find the same control.
void Tag(QWidget* control, int id, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(kControlIdProperty, id);
}

// The buddy is what makes the '&' letter in the text work: its shortcut moves the focus to that
// control, as a label takes no focus itself.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setProperty(kControlIdProperty, IDC_STATIC);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

ImportOptions::ImportOptions(QWidget* parent) : QWidget(parent) {
    m_archiveEdit = new QLineEdit(this);
    Tag(m_archiveEdit, IDC_SORT_INTO, "IDC_SORT_INTO");
    m_archiveEdit->setAccessibleName(tr("Sort into"));
    m_archiveEdit->setAccessibleDescription(
        tr("A folder to copy or move the input folder's files into, sorted into its group "
           "folders. Empty: the input folder itself is sorted."));
    m_archiveEdit->setPlaceholderText(tr("the input folder itself"));
    m_archiveBrowse = new QPushButton(QStringLiteral("..."), this);
    Tag(m_archiveBrowse, IDC_SORT_INTO_BROWSE, "IDC_SORT_INTO_BROWSE");
    m_archiveBrowse->setAccessibleName(tr("Browse for the folder to sort into"));
    m_archiveBrowse->setAccessibleDescription(
        tr("Choose the folder to sort into in a folder chooser."));

    // A list rather than two buttons: its items need no keys of their own,
    // which every language's labels could not spare.
    m_mode = new QComboBox(this);
    Tag(m_mode, IDC_IMPORT_MODE, "IDC_IMPORT_MODE");
    // The enum value travels as the item's data and mode() casts it back, so translating or
    // reordering the items does not change what they mean.
    m_mode->addItem(tr("Copy"), static_cast<int>(TransferMode::Copy));
    m_mode->addItem(tr("Move"), static_cast<int>(TransferMode::Move));
    // Starts on Copy, the choice that leaves the sources as they are.
    m_mode->setCurrentIndex(0);
    m_mode->setAccessibleName(tr("Copy or move"));
    m_mode->setAccessibleDescription(
        tr("Copy: the files are copied into the folder to sort into, and the sources stay as "
           "they are. Move: each file leaves its source only once it has arrived whole."));

    m_sources = new QListWidget(this);
    Tag(m_sources, IDC_IMPORT_SOURCES, "IDC_IMPORT_SOURCES");
    m_sources->setAccessibleName(tr("Extra sources"));
    m_sources->setAccessibleDescription(
        tr("Further folders imported together with the input folder, one a row. Drop several "
           "folders on the window or add them with the button beside the list."));
    m_sources->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Three lines of text, the frame above and below, and 4 pixels to spare: with a font 16 pixels
    // high and a frame of 1 pixel that is 48 + 2 + 4 = 54. The height is fixed, so more sources
    // scroll instead of stretching the window.
    m_sources->setFixedHeight(m_sources->fontMetrics().height() * kSourceRowsShown +
                              2 * m_sources->frameWidth() + 4);
    m_addSource = new QPushButton(tr("Add folder..."), this);
    Tag(m_addSource, IDC_ADD_SOURCE, "IDC_ADD_SOURCE");
    m_addSource->setAccessibleDescription(
        tr("Choose a further folder to import in a folder chooser."));
    m_removeSource = new QPushButton(tr("Remove"), this);
    Tag(m_removeSource, IDC_REMOVE_SOURCE, "IDC_REMOVE_SOURCE");
    m_removeSource->setAccessibleName(tr("Remove source"));
    m_removeSource->setAccessibleDescription(tr("Takes the chosen sources off the list."));
    // Nothing is selected in the new list; the selection handler at the end of the constructor
    // switches the button from then on.
    m_removeSource->setEnabled(false);
    // Enter is the dialog's own, as for the buttons above.
    for (QPushButton* button : {m_archiveBrowse, m_addSource, m_removeSource}) {
        // A push button inside a dialog is an auto-default one unless told otherwise, and Enter
        // would then press it while it has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(Label(tr("Sort &into:"), m_archiveEdit, this), 0, 0);
    auto* archiveRow = new QHBoxLayout;
    archiveRow->addWidget(m_archiveEdit, 1);
    archiveRow->addWidget(m_archiveBrowse);
    archiveRow->addSpacing(m_archiveBrowse->fontMetrics().averageCharWidth());
    archiveRow->addWidget(m_mode);
    grid->addLayout(archiveRow, 0, 1);
    // Aligned to the top, so the label stands beside the first source and not halfway down the
    // list.
    grid->addWidget(Label(tr("&Extra sources:"), m_sources, this), 1, 0, Qt::AlignTop);
    auto* sourceButtons = new QVBoxLayout;
    sourceButtons->addWidget(m_addSource);
    sourceButtons->addWidget(m_removeSource);
    sourceButtons->addStretch();
    auto* sourcesRow = new QHBoxLayout;
    sourcesRow->addWidget(m_sources, 1);
    sourcesRow->addLayout(sourceButtons);
    grid->addLayout(sourcesRow, 1, 1);
    // All spare width goes to the column of controls; the labels keep the width they need.
    grid->setColumnStretch(1, 1);

    connect(m_archiveBrowse, &QPushButton::clicked, this, &ImportOptions::ChooseArchive);
    connect(m_addSource, &QPushButton::clicked, this, &ImportOptions::AddSourceFromChooser);
    connect(m_removeSource, &QPushButton::clicked, this, &ImportOptions::RemoveChosenSources);
    // Connected once the controls have their first values, so that filling them in emits nothing.
    connect(m_archiveEdit, &QLineEdit::textChanged, this, &ImportOptions::changed);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &ImportOptions::changed);
    // Listens to the model because the list widget has no signal of its own for rows that come or
    // go. Clearing the list is announced as a reset and not as removed rows, hence the third
    // connection.
    connect(m_sources->model(), &QAbstractItemModel::rowsInserted, this, &ImportOptions::changed);
    connect(m_sources->model(), &QAbstractItemModel::rowsRemoved, this, &ImportOptions::changed);
    connect(m_sources->model(), &QAbstractItemModel::modelReset, this, &ImportOptions::changed);
    connect(m_sources, &QListWidget::itemSelectionChanged, this,
            [this] { m_removeSource->setEnabled(!m_sources->selectedItems().isEmpty()); });
}

ImportOptions::~ImportOptions() {
    // The list still empties as its widgets go, after this part of the
    // object is gone: nothing of it is called, and nobody is told.
    for (QObject* control :
         std::initializer_list<QObject*>{m_archiveEdit, m_mode, m_sources, m_sources->model()}) {
        // Drops whatever the control has connected to this object, the selection lambda included,
        // since it was connected with this object as its context. The model is named separately
        // because it sends the row signals itself.
        control->disconnect(this);
    }
    blockSignals(true);
}

QString ImportOptions::archiveText() const {
    return m_archiveEdit->text();
}

TransferMode ImportOptions::mode() const {
    return static_cast<TransferMode>(m_mode->currentData().toInt());
}

std::vector<std::string> ImportOptions::extraSources() const {
    std::vector<std::string> folders;
    for (int row = 0; row < m_sources->count(); ++row) {
        // Read from the stored bytes and not from the row's text, which may not be able to show a
        // name that is not UTF-8.
        folders.push_back(m_sources->item(row)->data(Qt::UserRole).toByteArray().toStdString());
    }
    return folders;
}

void ImportOptions::AddExtraSources(const std::vector<std::string>& folders) {
    std::vector<std::string> listed = extraSources();
    for (const std::string& folder : folders) {
        // Skips empty paths and those already listed. Paths are compared byte by byte, so "/a" and
        // "/a/" count as two folders.
        if (folder.empty() || std::find(listed.begin(), listed.end(), folder) != listed.end()) {
            continue;
        }
        // Noted at once, so that a repeat within the same call is caught too: with "/a" listed,
        // adding "/b", "/b" and "/a" gives one new row, "/b".
        listed.push_back(folder);
        // The bytes are what counts; the text only shows them.
        auto* item = new QListWidgetItem(PathText(folder), m_sources);
        item->setData(Qt::UserRole, QByteArray::fromStdString(folder));
        item->setToolTip(PathText(folder));
    }
}

void ImportOptions::ClearExtraSources() {
    m_sources->clear();
}

void ImportOptions::ChooseArchive() {
    const QString folder = BrowseForFolder(tr("Choose the folder to sort into"));
    // An empty answer means that the person gave up, so the folder entered before stays.
    if (!folder.isEmpty()) {
        m_archiveEdit->setText(folder);
    }
}

void ImportOptions::AddSourceFromChooser() {
    const QString folder = BrowseForFolder(tr("Choose a further folder to import"));
    if (!folder.isEmpty()) {
        // Turned back into bytes and sent through AddExtraSources, so a folder picked twice is
        // still listed once.
        AddExtraSources({PathBytes(folder)});
    }
}

void ImportOptions::RemoveChosenSources() {
    // The selection comes as a separate list of pointers, so deleting items does not disturb the
    // loop. Deleting an item also takes its row out of the list, and each row removed emits
    // changed: three chosen sources give three signals.
    for (QListWidgetItem* item : m_sources->selectedItems()) {
        delete item;
    }
}

QList<QWidget*> ImportOptions::tabOrder() const {
    // Follows the layout: along the upper row, then the list, then the buttons beside it from top
    // to bottom. A control added to the constructor needs its place here as well.
    return {m_archiveEdit, m_archiveBrowse, m_mode, m_sources, m_addSource, m_removeSource};
}

}  // namespace norvane
