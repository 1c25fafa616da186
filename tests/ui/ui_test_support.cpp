/*
 * Swaps the program's message box, folder picker and URL opening hooks for recording lambdas, and
 * offers helpers that wait, measure rendered text and build photo folders. StandIns and
 * ScopedStateHome save the old state when built and put it back when destroyed, so objects that
 * overlap have to end in the reverse order of their making. The waiting helpers depend on the Qt
 * event loop: ModalWatcher polls from a timer, which keeps firing inside a dialog's own loop, and
 * WaitUntilIdle handles events while it waits.
 */
#include "tests/ui/ui_test_support.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "engine/journal/journal_reader.h"

#include "ui/main_dialog.h"

namespace norvane::testing {

StandIns::StandIns()
    : m_configHome("XDG_CONFIG_HOME", m_desktop / "config"),
      m_configDirs("XDG_CONFIG_DIRS", m_desktop / "config-dirs"),
      m_dataHome("XDG_DATA_HOME", m_desktop / "data"),
      m_dataDirs("XDG_DATA_DIRS", m_desktop / "data-dirs") {
    // The XDG variables already point into m_desktop here, because the members are initialised in
    // the order the class declares them, with the folder first.
    SetHandler("inode/directory", "test-file-manager.desktop");
    SetHandler("text/plain", "test-text-viewer.desktop");
    // The hooks hold `this`, so they are valid only while the object lives. The reader runs before
    // the queue is looked at, so it may call AnswerNextBox and, with an empty queue, decide the
    // answer to the very box it is reading.
    m_oldAnswerer = SetMessageBoxAnswerer([this](QWidget* owner, const MessageBoxRequest& request) {
        m_boxes.push_back({owner, request});
        if (m_reader) {
            m_reader(request);
        }
        if (!m_answers.empty()) {
            const QMessageBox::StandardButton answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                              : QMessageBox::Ok;
    });
    // Unlike a queued answer, the chosen folder is not used up: later pickers get it too until
    // ChooseFolder changes it.
    m_oldChooser = SetFolderChooser([this](const QString& title) {
        m_pickerTitles.push_back(title);
        return m_chosenFolder;
    });
    m_oldOpener = SetUrlOpener([this](const QUrl& url) {
        m_openedUrls.push_back(url);
        return true;
    });
}

// Builds the whole list again from m_handlers, so types set earlier keep their line. After the
// constructor, SetHandler("text/plain", "") leaves only
// "inode/directory=test-file-manager.desktop;" under the heading.
void StandIns::SetHandler(const std::string& mimeType, const std::string& desktopId) {
    m_handlers[mimeType] = desktopId;
    std::string list = "[Default Applications]\n";
    for (const auto& [type, id] : m_handlers) {
        if (!id.empty()) {
            list += type + "=" + id + ";\n";
        }
    }
    WriteFile(m_desktop / "config/mimeapps.list", list);
}

// The hooks are put back in the body, before any member is destroyed, because the lambdas use
// those members.
StandIns::~StandIns() {
    SetMessageBoxAnswerer(std::move(m_oldAnswerer));
    SetFolderChooser(std::move(m_oldChooser));
    SetUrlOpener(std::move(m_oldOpener));
}

// The time limit is counted in polls of 10 ms: 20000 gives 2000 polls. A busy event loop delays
// polls, so the real wait can be longer. Even a limit below 10 gets one poll, since Poll looks for
// the dialog before it counts.
ModalWatcher::ModalWatcher(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act,
                           int timeoutMs)
    : m_matches(std::move(matches)), m_act(std::move(act)), m_remainingPolls(timeoutMs / 10) {
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::Poll);
    m_timer.start(10);
}

void ModalWatcher::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && m_matches(modal)) {
        // Stopped before `act` runs: `act` may start another event loop, where a live timer would
        // poll again and act twice.
        m_timer.stop();
        m_fired = true;
        m_act(modal);
        return;
    }
    // A poll that finds no modal, a hidden one or one that does not match uses up one try.
    if (--m_remainingPolls <= 0) {
        m_timer.stop();
    }
}

// Returns true at once if no run is in progress, so the command has to be started before this is
// called.
bool WaitUntilIdle(const CNorvaneDlg& dialog, int timeoutMs) {
    return QTest::qWaitFor([&dialog] { return !dialog.runInProgress(); }, timeoutMs);
}

ScopedStateHome::ScopedStateHome(const std::string& folder) : m_folder(folder) {
    // Kept apart from the value, so that a variable that was set but empty comes back empty, and
    // one that was unset is removed again.
    m_hadOld = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    m_old = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(folder));
}

ScopedStateHome::~ScopedStateHome() {
    if (m_hadOld) {
        qputenv("XDG_STATE_HOME", m_old);
    } else {
        qunsetenv("XDG_STATE_HOME");
    }
}

std::string ScopedStateHome::logPath() const {
    return m_folder + "/norvane/log.txt";
}

// Takes the last entry as the newest, so it depends on ListRuns giving the runs oldest first.
std::int64_t ScopedStateHome::lastRunStart() const {
    const std::vector<journal::RunSummary> runs = journal::ListRuns(m_folder + "/norvane/runs");
    return runs.empty() ? 0 : runs.back().start.settings.runStartTime;
}

QString ShippedSkinFolder() {
    return QCoreApplication::applicationDirPath();
}

QPalette LightPalette() {
    // The factory hands over ownership of the style. The palette is returned by value and outlives
    // it.
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

QPalette DarkPalette() {
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    const QColor disabledText(0x7f, 0x7f, 0x7f);
    QPalette palette(Qt::white, window, window.lighter(150), window.darker(200), window.darker(130),
                     Qt::white, Qt::white, base, window);
    palette.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    palette.setColor(QPalette::ToolTipBase, window);
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    // Comes after the calls above, because setColor without a group sets every group: setting
    // ButtonText to white later would wipe out its disabled grey.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    return palette;
}

// The order of the colours does not matter, since the lighter one goes on top. White on black
// gives 1.05 / 0.05 = 21, equal colours give 1, and white on DarkPalette's window colour about
// 12.3. Alpha is ignored.
double ContrastRatio(const QColor& first, const QColor& second) {
    const auto luminance = [](const QColor& colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
               0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

namespace {

// Sets the text a control shows and gives back the one it had.
QString SwapShownText(QWidget* control, const QString& text) {
    QString old;
    if (auto* label = qobject_cast<QLabel*>(control)) {
        old = label->text();
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        old = button->text();
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
        old = group->title();
        group->setTitle(text);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        old = box->currentText();
        // Renames the current item instead of choosing another, so the selected index stays the
        // same.
        box->setItemText(box->currentIndex(), text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        old = edit->text();
        edit->setText(text);
    }
    return old;
}

}  // namespace

double RenderedTextContrast(QWidget* control) {
    // RGB32 drops alpha, so the comparison below sees colour alone.
    const QImage withText = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString text = SwapShownText(control, QString());
    const QImage without = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The text goes back before the early returns below, so the control keeps it whatever the
    // result.
    SwapShownText(control, text);
    if (qEnvironmentVariableIsSet("NORVANE_DEBUG_CONTRAST")) {
        withText.save(QStringLiteral("/tmp/contrast-%1-with.png").arg(control->objectName()));
        without.save(QStringLiteral("/tmp/contrast-%1-without.png").arg(control->objectName()));
    }
    // A control that changed size without its text has no pixels that can be paired.
    if (withText.size() != without.size()) {
        return 0;
    }
    std::map<QRgb, int> beneath;
    QList<QRgb> drawnPixels;
    for (int y = 0; y < withText.height(); ++y) {
        for (int x = 0; x < withText.width(); ++x) {
            const QRgb drawn = withText.pixel(x, y);
            const QRgb background = without.pixel(x, y);
            if (drawn != background) {
                ++beneath[background];
                drawnPixels << drawn;
            }
        }
    }
    if (beneath.empty()) {
        return 0;
    }
    // On a tie the lowest colour value wins, as the map is sorted and max_element keeps the first
    // of equals.
    const QColor background(
        std::max_element(beneath.begin(), beneath.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    // Smoothed edges of letters blend into the background and score lower, so the maximum comes
    // from the most fully drawn strokes.
    double strongest = 1;
    for (const QRgb drawn : drawnPixels) {
        strongest = std::max(strongest, ContrastRatio(QColor(drawn), background));
    }
    return strongest;
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QString ToQString(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QStringList Mnemonics(const QWidget& window) {
    QStringList mnemonics;
    // Goes through descendants at any depth, hidden ones included, but not `window` itself.
    // Repeated keys stay in the list, so a caller can spot two widgets sharing one.
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // A widget that has a text property is judged by it even when it is empty; the title is
        // read only where there is no such property.
        const QString text = widget->property("text").isValid()
                                 ? widget->property("text").toString()
                                 : widget->property("title").toString();
        const QKeySequence mnemonic = QKeySequence::mnemonic(text);
        if (!mnemonic.isEmpty()) {
            mnemonics << mnemonic.toString();
        }
    }
    return mnemonics;
}

std::string MakePhotos(const TempDir& root, GroupFolder group) {
    const std::string in = root / "in";
    if (group == GroupFolder::HoldsAnA) {
        WriteFile(in + "/2011/a.jpg", "older");
        SetTimes(in + "/2011/a.jpg", LocalSeconds(2011, 1, 1));
    }
    WriteFile(in + "/a.jpg", "a");
    WriteFile(in + "/b.jpg", "bb");
    WriteFile(in + "/Trip/c.jpg", "ccc");
    SetTimes(in + "/a.jpg", LocalSeconds(2011, 3, 14));
    SetTimes(in + "/b.jpg", LocalSeconds(2012, 7, 1));
    SetTimes(in + "/Trip/c.jpg", LocalSeconds(2013, 1, 5));
    // Set last, because creating c.jpg changes the folder's own time.
    SetTimes(in + "/Trip", LocalSeconds(2013, 1, 5));
    // A run leaves alone what was created in its own first second or later.
    const std::time_t created = std::time(nullptr);
    // Waits at most about a second. `created` is read after the last file is made, so no file is
    // newer than that second.
    while (std::time(nullptr) == created) {
        QTest::qSleep(20);
    }
    return in;
}

}  // namespace norvane::testing
