#include "tests/ui/ui_test_support.h"

#include <QFile>
#include <QTest>
#include <memory>

namespace norvane::testing {

StandIns::StandIns() {
    m_oldAnswerer = SetMessageBoxAnswerer([this](QWidget* owner, const MessageBoxRequest& request) {
        m_boxes.push_back({owner, request});
        if (!m_answers.empty()) {
            const QMessageBox::StandardButton answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                              : QMessageBox::Ok;
    });
    m_oldChooser = SetFolderChooser([this](const QString& title) {
        m_pickerTitles.push_back(title);
        return m_chosenFolder;
    });
    m_oldOpener = SetUrlOpener([this](const QUrl& url) { m_openedUrls.push_back(url); });
}

StandIns::~StandIns() {
    SetMessageBoxAnswerer(std::move(m_oldAnswerer));
    SetFolderChooser(std::move(m_oldChooser));
    SetUrlOpener(std::move(m_oldOpener));
}

ModalWatcher::ModalWatcher(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> act,
                           int timeoutMs)
    : m_matches(std::move(matches)), m_act(std::move(act)), m_remainingPolls(timeoutMs / 10) {
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::Poll);
    m_timer.start(10);
}

void ModalWatcher::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && m_matches(modal)) {
        m_timer.stop();
        m_fired = true;
        m_act(modal);
        return;
    }
    if (--m_remainingPolls <= 0) {
        m_timer.stop();
    }
}

ScopedStateHome::ScopedStateHome(const std::string& folder) : m_folder(folder) {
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

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QString ToQString(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

}  // namespace norvane::testing
