/*
 * Shows the date sources as check boxes and converts between their ticks and a list of sources.
 * Position ties it together: m_boxes[i] belongs to kOrder[i] throughout, so reading, setting and
 * looking up a box all go through that one array.
 */
#include "ui/date_sources_box.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <algorithm>

namespace norvane {

DateSourcesBox::DateSourcesBox(QWidget* parent)
    : QGroupBox(tr("Date taken from, in this order"), parent) {
    auto* layout = new QVBoxLayout(this);
    // The first ticks come from default settings, so the box needs no list of defaults of its own.
    const SortSettings defaults;
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        QString text;
        QString description;
        switch (kOrder[i]) {
            case DateSource::Embedded:
                text = tr("The photo's or video's own date");
                description = tr("The date the camera or phone wrote into the file.");
                break;
            case DateSource::Sidecar:
                text = tr("An export's JSON file beside it");
                description =
                    tr("The date taken that a photo export wrote into IMG_0003.jpg.json.");
                break;
            case DateSource::Name:
                text = tr("The date in the file name");
                description =
                    tr("The date phones and messengers write into names such as "
                       "IMG_20190314_123005.jpg.");
                break;
            case DateSource::Modified:
                text = tr("The modification time");
                description = tr("When the file was last written.");
                break;
        }
        m_boxes[i] = new QCheckBox(text, this);
        m_boxes[i]->setAccessibleDescription(description);
        layout->addWidget(m_boxes[i]);
    }
    // This has to follow the loop, since setSources touches each box.
    setSources(defaults.dateSources);
}

// The result follows kOrder, not the order of clicking: ticking Name and then Embedded gives
// Embedded, Name.
std::vector<DateSource> DateSourcesBox::sources() const {
    std::vector<DateSource> checked;
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        if (m_boxes[i]->isChecked()) {
            checked.push_back(kOrder[i]);
        }
    }
    return checked;
}

// Sources not named are unticked, and order or repeats in the list make no difference: Modified,
// Embedded reads back as Embedded, Modified.
void DateSourcesBox::setSources(const std::vector<DateSource>& sources) {
    for (std::size_t i = 0; i < kOrder.size(); ++i) {
        m_boxes[i]->setChecked(std::find(sources.begin(), sources.end(), kOrder[i]) !=
                               sources.end());
    }
}

// The position in kOrder is the index of the box, so Name, third in the list, gives m_boxes[2].
// The source has to be one that kOrder holds.
QCheckBox* DateSourcesBox::checkBox(DateSource source) const {
    const auto at = std::find(kOrder.begin(), kOrder.end(), source);
    return m_boxes[static_cast<std::size_t>(at - kOrder.begin())];
}

}  // namespace norvane
