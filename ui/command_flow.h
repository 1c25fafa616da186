#pragma once

#include <QObject>

namespace norvane {

// What one of the dialog's commands does once its folder is settled: the
// work on a worker thread, then the box that ends it. workStarted() comes as
// the work begins, workEnded() once it has ended and its window is gone; the
// dialog then calls ShowEnd, unless it is closing.
class CommandFlow : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~CommandFlow() override;

    // The work stops after its current item; it still ends as usual.
    virtual void RequestStop() = 0;
    // The end box (or, for a preview, what follows it) of the work that
    // just ended.
    virtual void ShowEnd() = 0;

signals:
    void workStarted();
    void workEnded();
};

}  // namespace norvane
