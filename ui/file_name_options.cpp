/*
 * Builds the controls for naming files and translates between them and the sort settings. The
 * choice in the list governs the other two controls: they are enabled for a custom template only,
 * and their contents count only then. ReadInto goes through Chosen, which parses the typed text
 * and yields a template, a null pointer for kept names, or the reason for refusing it. Show goes
 * the other way, from settings to controls. Edits by the person and by Show both surface as the
 * changed signal.
 */
#include "ui/file_name_options.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "ui/resource_ids.h"

namespace norvane {
namespace {

// Stored as the data of the list's items and read back from there, so the choice does not depend
// on the order or the wording of the rows.
enum class FileNames { Keep = 0, Custom = 1 };

// What the box holds when "Custom…" is first chosen: the date and time the
// item was taken or written, to the second.
constexpr const char* kStartTemplate = "%Y%m%d-%H%M%S";

// Gives a control both an object name and a numeric id, so it can be found by either.
void Tag(QWidget* control, int id, const char* name) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty(kControlIdProperty, id);
}

}  // namespace

FileNameOptions::FileNameOptions(QWidget* body, const NameLanguage& names)
    : QObject(body), m_language(names) {
    m_label = new QLabel(tr("Ne&w file names:"), body);
    m_label->setProperty(kControlIdProperty, IDC_STATIC);
    m_names = new QComboBox(body);
    Tag(m_names, IDC_FILE_NAMES, "IDC_FILE_NAMES");
    m_names->addItem(tr("Keep the names"), static_cast<int>(FileNames::Keep));
    m_names->addItem(tr("Custom…"), static_cast<int>(FileNames::Custom));
    m_names->setAccessibleDescription(
        tr("The names the files get: their own, or as a template of your own says."));
    m_label->setBuddy(m_names);

    m_templateEdit = new QLineEdit(body);
    Tag(m_templateEdit, IDC_FILE_TEMPLATE, "IDC_FILE_TEMPLATE");
    m_templateEdit->setAccessibleName(tr("File name template"));
    m_templateEdit->setAccessibleDescription(
        tr("How the files are renamed: the tokens of the folder names, {name} the file's own "
           "name, {n} a count that makes a taken name free; the extension is kept. "
           "%Y%m%d-%H%M%S gives 20190314-123005.jpg."));
    m_templateEdit->setPlaceholderText(QString::fromLatin1(kStartTemplate));
    // Matches the list's first state: the first item added, "Keep the names", becomes the current
    // one, and OnChosen has not run yet to set this.
    m_templateEdit->setEnabled(false);

    m_lowerExtension = new QCheckBox(tr("Lower-case e&xtension"), body);
    Tag(m_lowerExtension, IDC_LOWER_EXTENSION, "IDC_LOWER_EXTENSION");
    m_lowerExtension->setAccessibleDescription(
        tr("Writes the extension of a renamed file in lower case: IMG_1.JPG becomes "
           "20190314-123005.jpg."));
    m_lowerExtension->setEnabled(false);

    // Connected after the items are added, since adding the first one changes the current index
    // and would already call OnChosen.
    connect(m_names, &QComboBox::currentIndexChanged, this, &FileNameOptions::OnChosen);
    connect(m_templateEdit, &QLineEdit::textChanged, this, &FileNameOptions::changed);
    connect(m_lowerExtension, &QCheckBox::toggled, this, &FileNameOptions::changed);
}

void FileNameOptions::AddRow(QBoxLayout* rows) {
    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_names);
    row->addWidget(m_templateEdit, 1);
    rows->addLayout(row);
    // Below the choice, as a detail of it: the row has no room left.
    auto* extensionRow = new QHBoxLayout;
    // Indents the check box by the label's width and one gap, so that it starts below the list and
    // not below the label.
    extensionRow->addSpacing(m_label->sizeHint().width() + row->spacing());
    extensionRow->addWidget(m_lowerExtension, 1);
    rows->addLayout(extensionRow);
}

bool FileNameOptions::customChosen() const {
    return m_names->currentData().toInt() == static_cast<int>(FileNames::Custom);
}

void FileNameOptions::OnChosen() {
    const bool custom = customChosen();
    m_templateEdit->setEnabled(custom);
    m_lowerExtension->setEnabled(custom);
    // Only an empty box is filled, so a template typed earlier survives a switch to "Keep the
    // names" and back. Filling it emits changed through textChanged, and the emit below follows as
    // a second one.
    if (custom && m_templateEdit->text().isEmpty()) {
        m_templateEdit->setText(QString::fromLatin1(kStartTemplate));
    }
    emit changed();
}

std::variant<std::shared_ptr<const FolderTemplate>, QString> FileNameOptions::Chosen() const {
    if (!customChosen()) {
        // A null pointer means that the names are kept; it is a valid result, not a failure.
        return std::shared_ptr<const FolderTemplate>();
    }
    const std::string text = m_templateEdit->text().toStdString();
    auto parsed = FolderTemplate::ParseFileName(text, m_language);
    if (const auto* problem = std::get_if<TemplateProblem>(&parsed)) {
        return tr("The file name template cannot be used: %1.")
            .arg(QString::fromStdString(DescribeTemplateProblem(text, *problem)));
    }
    return std::make_shared<const FolderTemplate>(std::get<FolderTemplate>(std::move(parsed)));
}

bool FileNameOptions::ReadInto(SortSettings& settings, QString& problem, QWidget*& wrong) const {
    auto chosen = Chosen();
    // Returns before settings is touched, so a refused template leaves the caller's settings as
    // they were.
    if (auto* reason = std::get_if<QString>(&chosen)) {
        problem = *reason;
        wrong = m_templateEdit;
        return false;
    }
    settings.renameTemplate = std::get<std::shared_ptr<const FolderTemplate>>(std::move(chosen));
    // The check box keeps its tick while disabled, so it counts only together with a template:
    // ticked with "Keep the names" chosen still gives false.
    settings.lowerExtension = settings.renameTemplate != nullptr && m_lowerExtension->isChecked();
    return true;
}

void FileNameOptions::Show(const SortSettings& settings) {
    const bool custom = settings.renameTemplate != nullptr;
    // Without a template the box and the tick stay as they are, ready for when "Custom…" is chosen
    // again.
    if (custom) {
        m_templateEdit->setText(QString::fromStdString(settings.renameTemplate->text()));
        m_lowerExtension->setChecked(settings.lowerExtension);
    }
    // Comes after the text is set: the change of index runs OnChosen, which would put the start
    // template into a box that is still empty.
    m_names->setCurrentIndex(
        m_names->findData(static_cast<int>(custom ? FileNames::Custom : FileNames::Keep)));
}

QWidget* FileNameOptions::namesBox() const {
    return m_names;
}

QWidget* FileNameOptions::templateBox() const {
    return m_templateEdit;
}

QWidget* FileNameOptions::extensionBox() const {
    return m_lowerExtension;
}

}  // namespace norvane
