#pragma once

#include <QGroupBox>
#include <array>
#include <vector>

#include "engine/core/sort_settings.h"

class QCheckBox;

namespace norvane {

// Where a run by date taken reads each item's date: one check box for each
// source, in the order the run tries them (the photo's own date, an export's
// JSON file beside it, the date in its name, its last write). For the
// dialog's further options; a run by another time ignores it.
class DateSourcesBox : public QGroupBox {
    Q_OBJECT

public:
    explicit DateSourcesBox(QWidget* parent = nullptr);

    // The checked sources, in the order they are tried. None checked leaves
    // every item to its last write.
    std::vector<DateSource> sources() const;
    // Checks exactly the sources named; the order stays the box's own.
    void setSources(const std::vector<DateSource>& sources);
    QCheckBox* checkBox(DateSource source) const;

private:
    static constexpr std::array<DateSource, 4> kOrder{DateSource::Embedded, DateSource::Sidecar,
                                                      DateSource::Name, DateSource::Modified};
    std::array<QCheckBox*, 4> m_boxes{};
};

}  // namespace norvane
