#include "app/skin_loader.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStringDecoder>
#include <QWidget>
#include <utility>

namespace norvane {
namespace {

// Qt reports a style sheet it cannot parse only as a warning, when the sheet
// is first used; the loader listens for it while it tries the sheet.
bool g_parseFailed = false;
QtMessageHandler g_previousHandler = nullptr;

void CatchParseFailure(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QLatin1String("Could not parse"))) {
        g_parseFailed = true;
        return;  // a broken skin shows nothing
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, text);
    }
}

bool SheetParses(const QString& styleSheet) {
    g_parseFailed = false;
    g_previousHandler = qInstallMessageHandler(CatchParseFailure);
    qApp->setStyleSheet(styleSheet);
    {
        QWidget probe;
        probe.ensurePolished();
    }
    qInstallMessageHandler(std::exchange(g_previousHandler, nullptr));
    return !g_parseFailed;
}

// The skin takes its colours from the palette when widgets are polished; a
// desktop that changes its colour scheme (light to dark) changes the palette
// of a running program, and the skin is then worked out again.
class PaletteFollower : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange &&
            !qApp->styleSheet().isEmpty()) {
            qApp->setStyleSheet(qApp->styleSheet());
        }
        return false;
    }
};

void FollowPaletteChanges() {
    static PaletteFollower* const follower = [] {
        auto* made = new PaletteFollower(qApp);
        qApp->installEventFilter(made);
        return made;
    }();
    (void)follower;
}

}  // namespace

bool ApplyStyleSheet(const QString& styleSheet) {
    if (SheetParses(styleSheet)) {
        FollowPaletteChanges();
        return true;
    }
    qApp->setStyleSheet(QString());
    return false;
}

SkinLoader& SkinLoader::Instance() {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    static SkinLoader loader(QStringList{
        executableFolder,
        QDir::cleanPath(QDir(executableFolder).filePath(QStringLiteral(NORVANE_DATA_FROM_BIN)))});
    return loader;
}

SkinLoader::SkinLoader(QStringList searchFolders) : m_searchFolders(std::move(searchFolders)) {}

bool SkinLoader::Load(const QString& name) {
    for (const QString& folder : m_searchFolders) {
        QFile file(QDir(folder).filePath(name));
        if (!file.exists()) {
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            return false;
        }
        // A style sheet is text; bytes that are not are a broken skin, even
        // where Qt's lenient parser would take them.
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder(bytes);
        if (decoder.hasError() || text.contains(QChar::Null)) {
            return false;
        }
        return ApplyStyleSheet(text);
    }
    return false;
}

}  // namespace norvane
