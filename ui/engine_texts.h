#pragma once

#include <QString>
#include <string>
#include <system_error>

#include "engine/input/input_folder_check.h"

namespace norvane {

// The engine speaks English and knows nothing of translations. Its texts
// that reach a person (the backup question, the causes of its own errors)
// are listed once in engine_texts.cpp, so they are translated with the
// dialogs' own; a text not listed there stays English.
QString EngineText(const std::string& english);

// The cause of a failed step as the person reads it: the engine's own causes
// through the list above, the system's as the system words them.
QString CauseDisplayText(std::error_code cause);

// Why the input folder was refused, in the person's language where the
// refusal has a translation, otherwise as the engine words it.
QString InputRefusalText(const InputFolderCheck& check);

}  // namespace norvane
