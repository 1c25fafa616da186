#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <variant>

#include "engine/core/sort_settings.h"
#include "engine/sort/folder_template.h"
#include "engine/sort/name_language.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace norvane {

// The "File names:" row of More options: the files keep their names, or are
// renamed by a template of the person's own ("%Y%m%d-%H%M%S" giving
// 20190314-123005.jpg), their extension kept or written in lower case. The
// template is read by the same check as norvane-sort's --rename.
class FileNameOptions : public QObject {
    Q_OBJECT

public:
    // Its controls are made in `body`; `names` are the month and weekday
    // names the template writes.
    FileNameOptions(QWidget* body, const NameLanguage& names);

    // Puts the row's controls into `rows`, below what is there.
    void AddRow(QBoxLayout* rows);

    // Puts the template and the extension choice into `settings`. False,
    // with `problem` saying what is wrong and `wrong` the box to put right,
    // when the template cannot be used.
    bool ReadInto(SortSettings& settings, QString& problem, QWidget*& wrong) const;
    // Shows the template of `settings` ("Keep the names" when it has none)
    // and its extension choice.
    void Show(const SortSettings& settings);

    QWidget* namesBox() const;
    QWidget* templateBox() const;
    QWidget* extensionBox() const;

signals:
    // The names a run would give changed.
    void changed();

private:
    bool customChosen() const;
    // The template when "Custom…" is chosen and it can be used, none when
    // the names are kept, or the reason it cannot be used.
    std::variant<std::shared_ptr<const FolderTemplate>, QString> Chosen() const;
    void OnChosen();

    QLabel* m_label = nullptr;
    QComboBox* m_names = nullptr;
    QLineEdit* m_templateEdit = nullptr;
    QCheckBox* m_lowerExtension = nullptr;
    NameLanguage m_language;
};

}  // namespace norvane
