#pragma once

#include <QString>
#include <QStringList>

namespace norvane {

// The process's skin: a Qt style sheet that draws every window created after
// it is loaded. A missing, unreadable or unparsable skin leaves the standard
// look, and nothing is shown to the person.
class SkinLoader {
public:
    // The one loader of the process, which looks in the executable's folder,
    // then in the data folder of an install (<prefix>/share/norvane beside
    // <prefix>/bin).
    static SkinLoader& Instance();

    explicit SkinLoader(QStringList searchFolders);

    // Finds `name` in the search folders (the first folder that holds it
    // wins) and applies it. True when a skin was applied.
    bool Load(const QString& name);

    const QStringList& searchFolders() const { return m_searchFolders; }

private:
    QStringList m_searchFolders;
};

// Applies `styleSheet` to the application when Qt can parse it; otherwise the
// application's style sheet stays empty. True when it was applied.
bool ApplyStyleSheet(const QString& styleSheet);

}  // namespace norvane
