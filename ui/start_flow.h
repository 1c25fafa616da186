#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/sort_settings.h"
#include "engine/import/import_run.h"
#include "ui/command_flow.h"

class QWidget;

namespace norvane {

class SortRunner;

// Start: one sort of a settled folder with progress, then its end box and
// the sorted folder opened.
class StartFlow : public CommandFlow {
    Q_OBJECT

public:
    explicit StartFlow(QWidget* owner);
    ~StartFlow() override;

    void Begin(const std::string& folder, SortSettings settings, bool makeBackup = true);
    // One import of `sources` into `archive` (both settled and checked),
    // with the same progress and end box; the archive is opened at the end.
    void BeginImport(const std::string& archive, SortSettings settings, ImportSources sources,
                     bool makeBackup);
    // The start time the last run stored in its settings; 0 before one ended.
    void RequestStop() override;
    // Nothing after a declined backup; the box of a log or journal that
    // failed; otherwise "All done" or the counts with "Show Log", and the
    // folder opened.
    void ShowEnd() override;

private:
    // A new runner for the next run, connected; the last one goes later,
    // since its end may be the one being shown.
    SortRunner& NewRunner();

    QPointer<QWidget> m_owner;
    std::unique_ptr<SortRunner> m_runner;  // the last run's, until the next
};

}  // namespace norvane
