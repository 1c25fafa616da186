// The date sources box: its check boxes give the sources a run by date taken
// tries, in the run's order, whichever are checked; and a run given its
// sources goes by them.

#include <QCheckBox>
#include <QTest>

#include "engine/preview/plan_sort.h"
#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/date_sources_box.h"

namespace norvane::testing {

class DateSourcesBoxTest : public QObject {
    Q_OBJECT

private slots:
    void everySourceIsCheckedInTheRunsOrderAtFirst() {
        const DateSourcesBox box;
        QCOMPARE(box.sources(), SortSettings().dateSources);
    }

    void theCheckedSourcesKeepTheRunsOrder() {
        DateSourcesBox box;
        box.setSources({DateSource::Modified, DateSource::Embedded});
        QCOMPARE(box.sources(),
                 (std::vector<DateSource>{DateSource::Embedded, DateSource::Modified}));
        box.checkBox(DateSource::Name)->click();
        box.checkBox(DateSource::Modified)->click();
        QCOMPARE(box.sources(), (std::vector<DateSource>{DateSource::Embedded, DateSource::Name}));
        box.setSources({});
        QVERIFY(box.sources().empty());
    }

    // Unchecking the name leaves a photo dated only by its name to its last
    // write, as --date-sources=embedded,sidecar,modified does.
    void aRunGoesByTheSourcesTheBoxGives() {
        TempDir root;
        const std::string folder = root.path() + "/Photos";
        WriteFile(folder + "/IMG_20190314_123005.jpg", "no metadata");
        SetTimes(folder + "/IMG_20190314_123005.jpg", LocalSeconds(2018, 1, 2));
        DateSourcesBox box;
        SortSettings settings;
        settings.inputPath = folder;
        settings.timeStampKind = TimeStampKind::DateTaken;
        PlanOptions options;
        options.runStartTime = LocalSeconds(2030, 1, 1);

        settings.dateSources = box.sources();
        QCOMPARE(PlanSort(settings, options).move(0).to,
                 std::string_view("2019/IMG_20190314_123005.jpg"));
        box.checkBox(DateSource::Name)->click();
        settings.dateSources = box.sources();
        QCOMPARE(PlanSort(settings, options).move(0).to,
                 std::string_view("2018/IMG_20190314_123005.jpg"));
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::DateSourcesBoxTest)
#include "date_sources_box_test.moc"
