#pragma once

// Stand-ins for what a test cannot run: the person who answers message boxes
// and picks a folder, and the desktop's file manager. Everything else is the
// real program.

#include <QApplication>
#include <QMessageBox>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scoped_environment.h"
#include "tests/support/temp_tree.h"
#include "ui/file_manager.h"
#include "ui/folder_picker.h"
#include "ui/message_box.h"

namespace norvane {
class CNorvaneDlg;
}  // namespace norvane

namespace norvane::testing {

struct ShownBox {
    QWidget* owner = nullptr;
    MessageBoxRequest request;
};

// For the life of the object: message boxes are recorded and answered from a
// queue (with the box's default button, or OK, once the queue is empty), the
// folder picker returns the folder given to ChooseFolder, and requests to open
// a folder are recorded. The desktop's lists of programs are its own: folders
// and text open with a file manager, until SetHandler says otherwise.
class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    void AnswerNextBox(QMessageBox::StandardButton answer) { m_answers.push_back(answer); }
    // Called with each box before it is answered, as the person reads it.
    void OnBox(std::function<void(const MessageBoxRequest&)> reader) {
        m_reader = std::move(reader);
    }
    // The empty string: the person cancels the picker.
    void ChooseFolder(const QString& folder) { m_chosenFolder = folder; }

    const std::vector<ShownBox>& boxes() const { return m_boxes; }
    const std::vector<QString>& pickerTitles() const { return m_pickerTitles; }
    const std::vector<QUrl>& openedUrls() const { return m_openedUrls; }

    // The desktop id the desktop's list names for `mimeType`; empty: none.
    void SetHandler(const std::string& mimeType, const std::string& desktopId);

private:
    TempDir m_desktop;
    ScopedEnvironmentValue m_configHome;
    ScopedEnvironmentValue m_configDirs;
    ScopedEnvironmentValue m_dataHome;
    ScopedEnvironmentValue m_dataDirs;
    std::map<std::string, std::string> m_handlers;
    std::deque<QMessageBox::StandardButton> m_answers;
    std::function<void(const MessageBoxRequest&)> m_reader;
    QString m_chosenFolder;
    std::vector<ShownBox> m_boxes;
    std::vector<QString> m_pickerTitles;
    std::vector<QUrl> m_openedUrls;
    MessageBoxAnswerer m_oldAnswerer;
    FolderChooser m_oldChooser;
    UrlOpener m_oldOpener;
};

// Calls `act` with the next modal dialog of type Dialog that comes up, from
// within its own event loop, as a person would act on it. Gives up after
// `timeoutMs`; `fired()` says whether it acted.
class ModalWatcher : public QObject {
public:
    ModalWatcher(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act,
                 int timeoutMs);
    bool fired() const { return m_fired; }

private:
    void Poll();

    std::function<bool(QWidget*)> m_matches;
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
    int m_remainingPolls;
    bool m_fired = false;
};

template <typename Dialog>
std::unique_ptr<ModalWatcher> WhenModalOpens(std::function<void(Dialog*)> act,
                                             int timeoutMs = 20000) {
    return std::make_unique<ModalWatcher>(
        [](QWidget* widget) { return dynamic_cast<Dialog*>(widget) != nullptr; },
        [act](QWidget* widget) { act(dynamic_cast<Dialog*>(widget)); }, timeoutMs);
}

// A command's work goes on while events are handled, after the click that
// began it: waits until the dialog takes commands again, its end box shown.
// False when it still works after `timeoutMs`.
bool WaitUntilIdle(const CNorvaneDlg& dialog, int timeoutMs = 120000);

// XDG_STATE_HOME points at `folder` for the life of the object, so runs write
// their log there and never into the real one.
class ScopedStateHome {
public:
    explicit ScopedStateHome(const std::string& folder);
    ~ScopedStateHome();
    ScopedStateHome(const ScopedStateHome&) = delete;
    ScopedStateHome& operator=(const ScopedStateHome&) = delete;

    // Where a run's log goes.
    std::string logPath() const;
    // The run start the newest sort journal here records; 0 when no sort
    // began.
    std::int64_t lastRunStart() const;

private:
    std::string m_folder;
    bool m_hadOld = false;
    QByteArray m_old;
};

// The folder of the running test program, where the build puts the shipped
// skin as it puts it beside Norvane.
QString ShippedSkinFolder();

// The two looks a desktop gives: Fusion's own light palette, and Fusion with
// a dark palette as dark colour schemes set it.
QPalette LightPalette();
QPalette DarkPalette();

// The WCAG contrast ratio of two colours, from 1 to 21.
double ContrastRatio(const QColor& first, const QColor& second);

// The contrast of a control's text against what it is drawn on, measured
// from the rendered control: it is drawn with its text and without, the
// pixels that differ are the text, the most common colour beneath them the
// background, and the text's strongest pixel its colour. 0 when the control
// shows no text.
double RenderedTextContrast(QWidget* control);

// The window comes up and takes the keyboard, as it would on a desktop.
bool ShowActive(QWidget& window);

enum class GroupFolder { Absent, HoldsAnA };

// in/a.jpg (2011-03-14), in/b.jpg (2012-07-01), in/Trip/c.jpg in a folder
// last changed 2013-01-05; with HoldsAnA, an older in/2011/a.jpg too.
// Returns once the clock has left the second the files were made in.
std::string MakePhotos(const TempDir& root, GroupFolder group = GroupFolder::Absent);

// The tree MakePhotos makes, without HoldsAnA.
inline const std::vector<std::string> kUnsorted{"Trip/", "Trip/c.jpg", "a.jpg", "b.jpg"};

// The mnemonic keys ("Alt+S") of every text and frame title in `window`, one
// for each widget that has one.
QStringList Mnemonics(const QWidget& window);

QString ToQString(const std::string& path);

}  // namespace norvane::testing
