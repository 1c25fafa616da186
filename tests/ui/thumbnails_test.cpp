// Pictures of items: the desktop's thumbnail cache where it holds an entry
// made for the file as it is now, the file itself where it is an image, decoded
// small and within bounds, and the conflict question showing both sides' pictures.
// The cache is a folder of the test's own (XDG_CACHE_HOME); the pictures are
// made here with QImage.

#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <string>

#include "tests/ui/qt_test_main.h"
#include "tests/ui/ui_test_support.h"
#include "ui/conflict_dialog.h"
#include "ui/thumbnail_source.h"
#include "ui/thumbnail_view.h"

namespace norvane::testing {
namespace {

constexpr int kSide = 96;

void SaveImage(const std::string& path, const QColor& colour, QSize size = {300, 200},
               const char* format = "PNG") {
    MakeFolders(path.substr(0, path.rfind('/')));
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(ToQString(path), format));
}

// A cache entry as a file manager writes it, for the file at `path` as it
// was at `modified`; a blank in the path is written "%20" in the URI.
void SaveCacheEntry(const std::string& cacheHome, const char* size, const std::string& path,
                    std::int64_t modified, const QColor& colour) {
    const QByteArray uri = "file://" + QByteArray::fromStdString(path).replace(" ", "%20");
    const QString name =
        QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    const std::string entry = cacheHome + "/thumbnails/" + size + "/" + name.toStdString() + ".png";
    MakeFolders(entry.substr(0, entry.rfind('/')));
    QImage image(128, 96, QImage::Format_RGB32);
    image.fill(colour);
    image.setText(QStringLiteral("Thumb::URI"), QString::fromLatin1(uri));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(modified));
    QVERIFY(image.save(ToQString(entry), "PNG"));
}

std::int64_t ModifiedSeconds(const std::string& path) {
    return LStat(path).st_mtim.tv_sec;
}

bool LooksLike(const QImage& image, const QColor& colour) {
    if (image.isNull()) {
        return false;
    }
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(middle.red() - colour.red()) < 24 &&
           std::abs(middle.green() - colour.green()) < 24 &&
           std::abs(middle.blue() - colour.blue()) < 24;
}

}  // namespace

class ThumbnailsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> m_root;
    std::unique_ptr<ScopedEnvironmentValue> m_cacheHome;

    std::string cacheHome() const { return *m_root / "cache"; }

private slots:
    void init() {
        m_root = std::make_unique<TempDir>();
        m_cacheHome = std::make_unique<ScopedEnvironmentValue>("XDG_CACHE_HOME", cacheHome());
    }

    void cleanup() {
        m_cacheHome.reset();
        m_root.reset();
    }

    // The cache's entry counts only when it was made for the file as it is
    // now; a video has only the cache. Nothing is written into the cache.
    void theCacheComesFirstWhenItsEntryIsCurrent() {
        const std::string photo = *m_root / "in/photo.png";
        const std::string stalePhoto = *m_root / "in/stale.png";
        const std::string blankPhoto = *m_root / "in/a photo.png";
        const std::string clip = *m_root / "in/clip.mp4";
        const std::string uncachedClip = *m_root / "in/other.mp4";
        SaveImage(photo, Qt::red);
        SaveImage(stalePhoto, Qt::red);
        SaveImage(blankPhoto, Qt::red);
        WriteFile(clip, std::string(4096, 'v'));
        WriteFile(uncachedClip, std::string(4096, 'v'));
        SaveCacheEntry(cacheHome(), "normal", photo, ModifiedSeconds(photo), Qt::green);
        // Made before the file last changed: stale.
        SaveCacheEntry(cacheHome(), "large", stalePhoto, ModifiedSeconds(stalePhoto) - 1,
                       Qt::green);
        SaveCacheEntry(cacheHome(), "normal", blankPhoto, ModifiedSeconds(blankPhoto), Qt::green);
        SaveCacheEntry(cacheHome(), "large", clip, ModifiedSeconds(clip), Qt::blue);
        const std::vector<std::string> cacheBefore = ListTree(cacheHome());

        QVERIFY(LooksLike(ReadThumbnail(photo, kSide), Qt::green));
        QVERIFY(LooksLike(ReadThumbnail(stalePhoto, kSide), Qt::red));
        QVERIFY(LooksLike(ReadThumbnail(blankPhoto, kSide), Qt::green));
        QVERIFY(LooksLike(ReadThumbnail(clip, kSide), Qt::blue));
        QVERIFY(ReadThumbnail(uncachedClip, kSide).isNull());
        QCOMPARE(ListTree(cacheHome()), cacheBefore);
        QCOMPARE(ListTree(*m_root / "in"),
                 (std::vector<std::string>{"a photo.png", "clip.mp4", "other.mp4", "photo.png",
                                           "stale.png"}));
    }

    // Pictures come small; what is over the bounds, broken, a link or a pipe
    // gives no picture, at once.
    void decodedPicturesAreSmallAndBounded() {
        const std::string wide = *m_root / "wide.jpg";
        SaveImage(wide, Qt::yellow, {2000, 1000}, "JPG");
        const QImage small = ReadThumbnail(wide, kSide);
        QVERIFY(LooksLike(small, Qt::yellow));
        QCOMPARE(small.size(), QSize(kSide, kSide / 2));

        // The header promises 60000 x 60000 pixels; only a few bytes follow.
        const std::string huge = *m_root / "huge.ppm";
        WriteFile(huge, "P6\n60000 60000\n255\n" + std::string(64, '\x7f'));
        const std::string broken = *m_root / "broken.png";
        WriteFile(broken, "\x89PNG\r\n\x1a\n not a picture at all");
        const std::string link = *m_root / "link.jpg";
        QCOMPARE(::symlink(wide.c_str(), link.c_str()), 0);
        const std::string pipe = *m_root / "pipe.png";
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        QElapsedTimer timer;
        timer.start();
        for (const std::string& path : {huge, broken, link, pipe}) {
            QVERIFY2(ReadThumbnail(path, kSide).isNull(), path.c_str());
        }
        QVERIFY(timer.elapsed() < 10000);
    }

    // A later sort by last access must still see the old stamps.
    void readingAPictureKeepsItsAccessTime() {
        const std::string photo = *m_root / "photo.png";
        SaveImage(photo, Qt::red);
        SetTimes(photo, LocalSeconds(2011, 3, 14), LocalSeconds(2010, 1, 1));
        QVERIFY(!ReadThumbnail(photo, kSide).isNull());
        QCOMPARE(static_cast<std::int64_t>(LStat(photo).st_atim.tv_sec), LocalSeconds(2010, 1, 1));
    }

    // The real question, offscreen: each side's picture beside its size and
    // date, a generic icon for a folder, and the line that says the two are
    // identical only when the engine found them so.
    void theConflictQuestionShowsBothPictures() {
        const std::string incoming = *m_root / "in/a.jpg";
        const std::string existing = *m_root / "in/2011/a.jpg";
        SaveImage(incoming, Qt::red, {640, 480}, "JPG");
        SaveImage(existing, Qt::blue, {480, 640}, "JPG");
        ConflictQuestion question;
        question.incoming = {incoming, false, 2048, TimeStamp{1300000000, 0}};
        question.existing = {existing, false, 1024, TimeStamp{1290000000, 0}};
        ConflictDialog dialog(question, nullptr);
        QVERIFY(ShowActive(dialog));
        QTRY_VERIFY(dialog.incomingPicture()->showsPicture());
        QTRY_VERIFY(dialog.existingPicture()->showsPicture());
        QVERIFY(LooksLike(dialog.incomingPicture()->picture(), Qt::red));
        QVERIFY(LooksLike(dialog.existingPicture()->picture(), Qt::blue));
        QVERIFY(dialog.incomingPicture()->picture().width() <= dialog.incomingPicture()->width());
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("identicalNote")) == nullptr);
        dialog.hide();

        ConflictQuestion same = question;
        same.existing = {*m_root / "in/2011", true, 0, TimeStamp{1290000000, 0}};
        same.canReplace = false;
        ConflictDialog folder(same, nullptr);
        QVERIFY(ShowActive(folder));
        QTRY_VERIFY(folder.incomingPicture()->showsPicture());
        QVERIFY(!folder.existingPicture()->showsPicture());
        QVERIFY(!folder.existingPicture()->pixmap().isNull());
        folder.hide();

        ConflictQuestion identical = question;
        identical.identical = true;
        ConflictDialog twins(identical, nullptr);
        QVERIFY(ShowActive(twins));
        const auto* note = twins.findChild<QLabel*>(QStringLiteral("identicalNote"));
        QVERIFY(note != nullptr);
        QVERIFY(note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("identical")));
    }

    // Only the item asked for last shows its picture, however the earlier
    // readings end.
    void theLastItemAskedForIsTheOneShown() {
        const std::string red = *m_root / "red.png";
        const std::string blue = *m_root / "blue.png";
        // Large enough to be still decoding when the next item is asked for.
        SaveImage(red, Qt::red, {4000, 4000});
        SaveImage(blue, Qt::blue);
        ThumbnailView view(kSide, nullptr);
        view.ShowItem(red, false);
        QTest::qSleep(20);
        view.ShowItem(blue, false);
        QTRY_VERIFY(view.showsPicture());
        QTest::qWait(1500);
        QVERIFY(LooksLike(view.picture(), Qt::blue));

        view.ShowItem(red, false);
        QTest::qSleep(20);
        view.ShowNothing();
        QTest::qWait(1500);
        QVERIFY(!view.showsPicture());
        QVERIFY(view.pixmap().isNull());
    }

    // A window that goes while a picture is still being read is no harm.
    void aQuestionClosedBeforeItsPictureArrivesIsSafe() {
        const std::string photo = *m_root / "big.png";
        SaveImage(photo, Qt::red, {3000, 3000});
        ConflictQuestion question;
        question.incoming = {photo, false, 1, TimeStamp{1300000000, 0}};
        question.existing = {photo, false, 1, TimeStamp{1300000000, 0}};
        for (int round = 0; round < 5; ++round) {
            ConflictDialog dialog(question, nullptr);
        }
        QTest::qWait(500);
    }
};

}  // namespace norvane::testing

NORVANE_QTEST_MAIN(norvane::testing::ThumbnailsTest)
#include "thumbnails_test.moc"
