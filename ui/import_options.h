#pragma once

#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

#include "engine/transfer/transfer.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QComboBox;

namespace norvane {

// The rows of "More options" that turn a sort into an import: "Sort into:"
// (a folder, the archive; empty sorts the input folder itself), Copy or
// Move, and the further sources imported with the input folder. The sources
// are a list, one folder a row, so a folder whose name holds any character
// at all (";" or a line break included) is shown and kept as it is.
class ImportOptions : public QWidget {
    Q_OBJECT

public:
    explicit ImportOptions(QWidget* parent);
    ~ImportOptions() override;

    // The archive as typed or chosen; empty for a sort in place.
    QString archiveText() const;
    TransferMode mode() const;
    // The further sources, as bytes, in the order they were given.
    std::vector<std::string> extraSources() const;
    // Puts `folders` after the sources already listed, each once.
    void AddExtraSources(const std::vector<std::string>& folders);
    void ClearExtraSources();

    QLineEdit* archiveEdit() const { return m_archiveEdit; }
    // The controls in reading order.
    QList<QWidget*> tabOrder() const;

signals:
    // The archive, the mode or the sources changed.
    void changed();

private:
    void ChooseArchive();
    void AddSourceFromChooser();
    void RemoveChosenSources();

    QLineEdit* m_archiveEdit = nullptr;
    QPushButton* m_archiveBrowse = nullptr;
    QComboBox* m_mode = nullptr;  // the TransferMode as each item's data
    QListWidget* m_sources = nullptr;
    QPushButton* m_addSource = nullptr;
    QPushButton* m_removeSource = nullptr;
};

}  // namespace norvane
