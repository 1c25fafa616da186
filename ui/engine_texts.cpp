#include "ui/engine_texts.h"

#include <QCoreApplication>

#include "engine/transfer/transfer.h"

namespace norvane {
namespace {

constexpr const char* kContext = "Engine";

// Every English text of the engine that a person may read, exactly as the
// engine words it; the translation tools collect them from here.
[[maybe_unused]] constexpr const char* kEngineTexts[] = {
    QT_TRANSLATE_NOOP("Engine", "Continue Without Backup?"),
    QT_TRANSLATE_NOOP("Engine", "We strongly recommended you backup before start!"),
    QT_TRANSLATE_NOOP("Engine", "The destination folder is a subfolder of the source folder."),
    QT_TRANSLATE_NOOP("Engine",
                      "The item changed while it was being copied; it was left where it is."),
    QT_TRANSLATE_NOOP("Engine", "Items of this kind cannot be copied."),
    QT_TRANSLATE_NOOP("Engine", "A folder on the destination's path is a link or a file."),
    QT_TRANSLATE_NOOP("Engine", "Unknown transfer error."),
};

}  // namespace

QString EngineText(const std::string& english) {
    return QCoreApplication::translate(kContext, english.c_str());
}

QString CauseText(std::error_code cause) {
    const std::string message = cause.message();
    if (cause.category() == TransferCategory()) {
        return EngineText(message);
    }
    return QString::fromLocal8Bit(message);
}

}  // namespace norvane
