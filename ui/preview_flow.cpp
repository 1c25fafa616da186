/*
 * Works out the plan of a sort or an import through a runner and shows it, keeping the folder and
 * settings so that an accepted preview asks for the same work. Begin or BeginImport must come
 * before ShowEnd, which takes the plan from the runner they made. Whether m_import is set decides
 * which of the two signals ShowEnd emits.
 */
#include "ui/preview_flow.h"

#include <QDialog>
#include <utility>

#include "ui/path_text.h"
#include "ui/plan_runner.h"
#include "ui/preview_window.h"

namespace norvane {

PreviewFlow::PreviewFlow(QWidget* owner) : m_owner(owner) {}

PreviewFlow::~PreviewFlow() = default;

void PreviewFlow::Begin(const std::string& folder, SortSettings settings) {
    m_import.reset();
    m_folder = folder;
    settings.inputPath = folder;
    m_settings = settings;

    // The last preview's runner may be the one whose end is being shown.
    if (m_planner != nullptr) {
        // deleteLater waits for the event loop, so a runner still inside its ended signal is not
        // destroyed under it.
        m_planner.release()->deleteLater();
    }
    m_planner = std::make_unique<PlanRunner>(m_owner);
    connect(m_planner.get(), &PlanRunner::ended, this, &PreviewFlow::workEnded);
    emit workStarted();
    m_planner->Start(std::move(settings));
}

void PreviewFlow::BeginImport(SettledImport import, SortSettings settings) {
    m_folder = import.archive;
    settings.inputPath = import.archive;
    m_settings = settings;
    // Copied before the import is moved into m_import on the next line.
    std::vector<std::string> sources = import.sources.folders;
    m_import = std::move(import);
    if (m_planner != nullptr) {
        m_planner.release()->deleteLater();
    }
    m_planner = std::make_unique<PlanRunner>(m_owner);
    connect(m_planner.get(), &PlanRunner::ended, this, &PreviewFlow::workEnded);
    emit workStarted();
    m_planner->Start(std::move(settings), std::move(sources));
}

void PreviewFlow::RequestStop() {
    if (m_planner != nullptr) {
        m_planner->RequestStop();
    }
}

void PreviewFlow::ShowEnd() {
    SortPlan plan = m_planner->TakePlan();
    // A cancelled preview is one the person no longer wants to see.
    if (plan.stopped()) {
        return;
    }
    {
        // The block destroys the preview window before either signal goes out.
        PreviewWindow preview(std::move(plan), PathText(m_folder), m_owner,
                              m_import ? PreviewWindow::Of::Import : PreviewWindow::Of::Sort);
        if (preview.exec() != QDialog::Accepted) {
            return;
        }
    }
    if (m_import) {
        emit importStartChosen(*m_import, m_settings);
        return;
    }
    emit startChosen(m_folder, m_settings);
}

}  // namespace norvane
