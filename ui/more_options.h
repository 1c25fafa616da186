#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "engine/core/folder_entry.h"
#include "engine/core/sort_settings.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/name_language.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace norvane {

class ClockOptions;
class DateSourcesBox;
class FileNameOptions;
class ImportOptions;

// The dialog's "More options": a toggle, closed on every start, and below
// it, while open, one row after the other: how the group folders are named
// (the choices above, or a template of the person's own), how the files are
// named (their own names, or a template), an example of the path the
// folder's first item would get, the clock shift and the
// day's start, and where a run by date taken reads the dates. Rows stack
// top to bottom, so a further option is one more row.
class MoreOptions : public QWidget {
    Q_OBJECT

public:
    explicit MoreOptions(QWidget* dialog);
    ~MoreOptions() override;

    // Lays the section out from (x, y), `width` wide, through `at`, which
    // turns a place in dialog units into pixels; its height follows
    // whether it is open.
    void Place(const std::function<QRect(int, int, int, int)>& at, int x, int y, int width);
    bool isOpen() const;
    int closedHeight() const { return m_closedHeight; }
    void SetOpen(bool open);

    // The date sources count only in a run by date taken.
    void SetDateTaken(bool dateTaken);
    // The template of the person's own when one is chosen and it can be
    // used; none for the choices above.
    std::shared_ptr<const FolderTemplate> ChosenTemplate() const;
    // The file name template and extension choice into `settings` when they
    // can be used; none otherwise.
    void PutChosenFileNames(SortSettings& settings) const;
    // Shows the folder and file name templates of `settings` (the choices
    // above and the own names where it has none); opens the section when it
    // has one.
    void ShowTemplates(const SortSettings& settings);
    std::vector<DateSource> dateSources() const;
    // Puts the clock options, the date sources, the folder and the file name
    // templates into
    // `settings`. False, with `problem` saying what is wrong and `wrong` the
    // control to put right, when one of them cannot be used; `settings` may
    // then be partly filled and is not to be run.
    bool ReadInto(SortSettings& settings, QString& problem, QWidget*& wrong) const;
    // The example line: the group path `settings` gives `item` (a sample
    // photo when there is none) and the name it gets there.
    void ShowExample(const std::optional<FolderEntry>& item, const SortSettings& settings);

    // "Sort into:", Copy or Move, and the further sources.
    ImportOptions* importOptions() const { return m_importOptions; }

    // The section's controls in reading order, the toggle first.
    QList<QWidget*> tabOrder() const;

signals:
    // The section opened or closed: its height changed.
    void openChanged(bool open);
    // What the example line shows depends on something that changed.
    void exampleOutdated();

private:
    void MakeFolderNamesRow(QWidget* body);
    void OnFolderNamesChosen();
    bool customChosen() const;
    void ShowExampleText(const QString& text);
    // The parsed template of the box, or the reason it cannot be used.
    std::variant<FolderTemplate, QString> ParsedTemplate() const;

    QToolButton* m_toggle = nullptr;
    QGroupBox* m_body = nullptr;
    QWidget* m_clockRow = nullptr;
    QLabel* m_folderNamesLabel = nullptr;
    QComboBox* m_folderNames = nullptr;
    QLineEdit* m_templateEdit = nullptr;
    QLabel* m_example = nullptr;
    std::unique_ptr<ClockOptions> m_clockOptions;
    DateSourcesBox* m_dateSources = nullptr;
    ImportOptions* m_importOptions = nullptr;
    NameLanguage m_names;
    FileNameOptions* m_fileNames = nullptr;
    // The choices above as the example last showed them.
    SortSettings m_choicesAbove;
    int m_closedHeight = 0;
};

}  // namespace norvane
