#pragma once

// The line under the folder box that offers the choices of the folder's last
// run: "Sorted on 14 March 2026 by day, zero-padded: use these settings".
// It shows only while those choices differ from the dialog's; a click on
// its link asks for them to be set. Nothing is stored: the run journals are
// its only source.

#include <QLabel>
#include <functional>
#include <optional>

#include "engine/core/sort_settings.h"
#include "engine/journal/last_run.h"

namespace norvane {

class LastRunLookup;

// The words for what `run` chose, those the dialog shows otherwise only:
// "day, zero-padded, joined names". The depth (or the folder template)
// always comes first; a file name template that differs follows.
QString LastRunChoicesText(const SortSettings& run, const SortSettings& shown);

// Whether the dialog's choices are the run's: time, depth, layout, names,
// subfolders and the folder and file name templates.
bool SameChoices(const SortSettings& a, const SortSettings& b);

class LastRunLine : public QLabel {
    Q_OBJECT

public:
    // `shownChoices` gives the choices the dialog shows now.
    LastRunLine(std::function<SortSettings()> shownChoices, QWidget* parent);
    ~LastRunLine() override;

    // The folder box holds another text: the line hides until that folder's
    // last run is known.
    void FolderTextChanged(const QString& text);
    // The run of the folder has just ended: it is the last run now.
    void FolderSortedAgain();
    // A choice in the dialog changed: the line shows or hides by whether
    // the choices still differ from the run's.
    void ChoicesChanged();

    const std::optional<journal::LastRun>& lastRun() const { return m_run; }

signals:
    // "use these settings" was clicked.
    void useChosen(const SortSettings& settings);

private:
    void Show(const std::optional<journal::LastRun>& run);

    std::function<SortSettings()> m_shownChoices;
    LastRunLookup* m_lookup = nullptr;
    std::optional<journal::LastRun> m_run;
};

}  // namespace norvane
