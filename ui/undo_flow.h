#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "ui/command_flow.h"

class QWidget;

namespace norvane {

class SortRunner;

// Undo Last Run...: takes back the newest run of a settled folder not taken
// back yet, once the person has read what will go back and said Yes; then
// its end box.
class UndoFlow : public CommandFlow {
    Q_OBJECT

public:
    explicit UndoFlow(QWidget* owner);
    ~UndoFlow() override;

    // The box that says there is nothing to take back, or why the undo does
    // not begin, or the question; the undo runs after a Yes only.
    void Begin(const std::string& folder);

    void RequestStop() override;
    // The end box of an undo that ran, or the box that says why it did not.
    void ShowEnd() override;

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<SortRunner> m_runner;  // the last undo's, until the next
};

}  // namespace norvane
