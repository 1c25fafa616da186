#pragma once

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/sort_settings.h"
#include "ui/command_flow.h"
#include "ui/import_settle.h"

class QWidget;

namespace norvane {

class PlanRunner;

// Preview...: works out what a sort of a settled folder would do (with
// progress and Cancel) and shows it; the preview's Start asks for the sort
// through startChosen().
class PreviewFlow : public CommandFlow {
    Q_OBJECT

public:
    explicit PreviewFlow(QWidget* owner);
    ~PreviewFlow() override;

    void Begin(const std::string& folder, SortSettings settings);
    // What the import would do; the preview's Start asks for it through
    // importStartChosen().
    void BeginImport(SettledImport import, SortSettings settings);

    void RequestStop() override;
    // The preview of the plan, unless it was cancelled; its Start emits
    // startChosen.
    void ShowEnd() override;

signals:
    // The sort the preview showed, to run as Start does.
    void startChosen(const std::string& folder, const SortSettings& settings);
    // The import the preview showed, to run as Start does.
    void importStartChosen(const SettledImport& import, const SortSettings& settings);

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<PlanRunner> m_planner;  // the last preview's, until the next
    std::string m_folder;
    SortSettings m_settings;
    std::optional<SettledImport> m_import;  // set for the preview of an import
};

}  // namespace norvane
