#pragma once

#include <QDialog>
#include <QIcon>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/sort_settings.h"
#include "engine/sort/sort_run.h"
#include "engine/undo/undo.h"
#include "ui/import_settle.h"

class QCheckBox;
class QComboBox;
class QContextMenuEvent;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace norvane {

class MoreOptions;
class CommandFlow;
class LastRunLine;
class PreviewFlow;
class StartFlow;
class UndoFlow;

// The main dialog (IDD_MAIN_DIALOG): the input folder, the grouping choices,
// "Preview...", Start and "Undo Last Run...". Enter in the folder box starts a run as Start
// does, on a push button clicks it, and elsewhere confirms the focused control
// and leaves the dialog open; Escape and the close button close it as Cancel,
// a run in progress being asked to stop first.
// The commands' work and end boxes are their flows'; the dialog holds the
// controls, takes no second command while one works and locks its choices
// meanwhile.
class CNorvaneDlg : public QDialog {
    Q_OBJECT

public:
    explicit CNorvaneDlg(QWidget* parent = nullptr);
    ~CNorvaneDlg() override;

    // Moves the path text and the radio state between the controls and
    // m_inputFolder / m_layout: saving reads the controls, loading sets them.
    // Nothing is trimmed or checked.
    void DoDataExchange(bool save);

    // Puts `folder` into the input folder box (from the command line or a
    // drop); nothing runs until Start.
    void ShowInputFolder(const QString& folder);

    // The "..." button: the folder picker; a chosen folder goes into the edit.
    void OnBrowse();
    // The Start button: settles the input folder and checks it (a refused one
    // gets a box saying why, and nothing starts), then starts one run with
    // progress; its end box follows when it has ended.
    void OnStart();
    // The Preview... button: settles the input folder as Start does, works
    // out what a sort would do (with progress and Cancel), and shows it;
    // the preview's Start runs the sort as Start does.
    void OnPreview();
    // The Undo Last Run... button: settles the input folder as Start does,
    // then takes back the newest run of it not taken back yet, once the
    // person has read what will go back and said Yes.
    void OnUndoLastRun();
    // The context menu's command: ids whose value AND 0xFFF0 is IDM_ABOUT
    // open the About box.
    void OnSysCommand(int id);

    // The control with this id (one of the IDC_ constants), or nullptr.
    QWidget* Control(int id) const;
    const QString& inputFolder() const { return m_inputFolder; }
    LastRunLine* lastRunLine() const { return m_lastRunLine; }
    int layoutChoice() const { return m_layout; }
    bool runInProgress() const { return m_activeFlow != nullptr; }
    // Stops the run in progress after its current item (or the planning of a
    // preview); false without one.
    bool RequestRunStop();

public slots:
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The folder in the box as a run takes it: the picker when the box is
    // empty, "~" expanded, trailing slashes dropped; a refused folder gets a
    // box saying why. Empty when there is none.
    std::string SettleInputFolder();
    // A close asked for during a run or an undo happens now, without further
    // boxes; true when it did.
    bool CloseAskedForDuringRun();
    void CreateControls();
    void FillLists();
    void SetTabOrder();
    void UpdateLayoutTabStop();
    SortSettings TakeSettings() const;
    // The choices the controls show now, the layout buttons included (which
    // TakeSettings reads from the last data exchange).
    SortSettings ShownChoices() const;
    // Sets the controls to `settings`' choices; the folder box stays.
    void ShowChoices(const SortSettings& settings);
    void ConnectLastRunLine();
    void ConnectMoreOptions();
    // The buttons below "More options" and the dialog's height follow
    // whether it is open.
    void FitMoreOptions();
    // The folder names' example, for the folder in the box and the choices
    // shown.
    void UpdateExample();
    // The settings with the clock options; none, after a box saying why,
    // when a clock shift is not understood.
    std::optional<SortSettings> TakeSettingsOrSay();
    // One run of `folder` (settled already) with progress; its end box
    // follows when it has ended.
    void RunAndReport(const std::string& folder, SortSettings settings);
    // "Sort into:" names a folder, or further sources are listed: Start,
    // Preview and Undo work on an import into that folder.
    bool ImportAsked() const;
    // The sources and the archive as an import takes them, checked: the
    // picker when the folder box is empty; a box saying why when refused
    // (several sources need "Sort into:"), and none then.
    std::optional<SettledImport> SettleImportOrSay(const SortSettings& settings, bool makeArchive);
    void StartImport();
    void PreviewImport();
    void ImportAndReport(const SettledImport& import, const SortSettings& settings);
    // The folder "Sort into:" names, for Undo to take its last run back;
    // empty, after a box saying why, when it is no folder that can be used.
    std::string SettleArchiveFolder();
    // Beside the "More options" toggle while the section is closed: what
    // Start will do when it is an import, so that is never hidden.
    void MakeImportNote();
    void UpdateImportNote();
    // An import walks every level of its sources unless the person chose
    // otherwise: a card's DCIM folder is not one event to be kept whole.
    void FitSubfoldersToImport();
    // Folders dropped on the window: the first goes into the folder box,
    // the others become the further sources of an import.
    void ShowDroppedFolders(const std::vector<std::string>& folders);
    void SetChoicesEnabled(bool enabled);
    // The choices are locked while `flow` works, and its end box follows.
    void Follow(CommandFlow& flow);
    // The work of the active flow has ended: the choices come back, then its
    // end box, unless a close was asked for meanwhile.
    void OnWorkEnded();
    // Closes as OK or Cancel now, or once the run in progress has stopped.
    void CloseWhenIdle(int result);

    QIcon m_appIcon;
    QComboBox* m_timeStampCombo = nullptr;
    QComboBox* m_subfolderCombo = nullptr;
    QString m_inputFolder;
    QComboBox* m_depthCombo = nullptr;
    int m_layout = 0;

    QLineEdit* m_inputEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_startButton = nullptr;
    QPushButton* m_undoButton = nullptr;
    QRadioButton* m_multipleLevelRadio = nullptr;
    QRadioButton* m_singleLevelRadio = nullptr;
    QCheckBox* m_paddedNamesCheck = nullptr;
    QCheckBox* m_backupCheck = nullptr;
    LastRunLine* m_lastRunLine = nullptr;
    MoreOptions* m_moreOptions = nullptr;
    QPushButton* m_importNote = nullptr;  // opens the section when clicked
    // The dialog's size and the buttons' places while "More options" is
    // closed; opening it moves the buttons down and grows the dialog.
    QSize m_closedSize;
    std::vector<QRect> m_closedButtonPlaces;

    std::unique_ptr<StartFlow> m_startFlow;
    std::unique_ptr<PreviewFlow> m_previewFlow;
    std::unique_ptr<UndoFlow> m_undoFlow;
    CommandFlow* m_activeFlow = nullptr;  // set while a command's work goes on
    int m_resultAfterRun = -1;            // a close asked for during the run
    bool m_centred = false;
    // The subfolder box was set by a person, not by FitSubfoldersToImport.
    bool m_subfoldersChosen = false;
    bool m_subfoldersFitted = false;
};

}  // namespace norvane
