#include "ui/thumbnail_view.h"

#include <QFile>
#include <QIcon>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QPixmap>
#include <QStyle>
#include <QThreadPool>
#include <mutex>

#include "ui/thumbnail_source.h"

namespace norvane {

// Shared by the view and the workers reading for it: a worker hands its
// picture over only while the view still exists and still wants it. The
// view leaves the mailbox under its lock before it goes, so a worker that
// holds the lock can post to it safely.
struct ThumbnailMailbox {
    std::mutex mutex;
    ThumbnailView* view = nullptr;
    std::uint64_t wanted = 0;
};

namespace {

QIcon GenericIcon(const std::string& path, bool isFolder, const QStyle& style) {
    if (isFolder) {
        return style.standardIcon(QStyle::SP_DirIcon);
    }
    const QMimeType type = QMimeDatabase().mimeTypeForFile(
        QFile::decodeName(QByteArray::fromStdString(path)), QMimeDatabase::MatchExtension);
    return QIcon::fromTheme(
        type.iconName(),
        QIcon::fromTheme(type.genericIconName(), style.standardIcon(QStyle::SP_FileIcon)));
}

}  // namespace

ThumbnailView::ThumbnailView(int side, QWidget* parent)
    : QLabel(parent), m_side(side), m_mailbox(std::make_shared<ThumbnailMailbox>()) {
    m_mailbox->view = this;
    setFixedSize(side, side);
    setAlignment(Qt::AlignCenter);
}

ThumbnailView::~ThumbnailView() {
    const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->view = nullptr;
}

void ThumbnailView::ShowNothing() {
    {
        const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
        m_mailbox->wanted = ++m_ticket;
    }
    m_picture = QImage();
    clear();
}

void ThumbnailView::ShowItem(const std::string& path, bool isFolder) {
    ShowNothing();
    const int iconSide = m_side / 2;
    setPixmap(GenericIcon(path, isFolder, *style()).pixmap(iconSide, iconSide));
    if (isFolder) {
        return;
    }
    const qreal scale = devicePixelRatioF();
    const int side = static_cast<int>(m_side * scale);
    const std::uint64_t ticket = m_ticket;
    std::shared_ptr<ThumbnailMailbox> mailbox = m_mailbox;
    QThreadPool::globalInstance()->start([mailbox, path, side, ticket] {
        {
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (mailbox->view == nullptr || mailbox->wanted != ticket) {
                return;  // another item was chosen meanwhile
            }
        }
        const QImage picture = ReadThumbnail(path, side);
        const std::lock_guard<std::mutex> lock(mailbox->mutex);
        if (picture.isNull() || mailbox->view == nullptr || mailbox->wanted != ticket) {
            return;
        }
        ThumbnailView* view = mailbox->view;
        QMetaObject::invokeMethod(
            view, [view, ticket, picture] { view->Deliver(ticket, picture); },
            Qt::QueuedConnection);
    });
}

void ThumbnailView::Deliver(std::uint64_t ticket, const QImage& picture) {
    if (ticket != m_ticket) {
        return;
    }
    m_picture = picture;
    QPixmap pixmap = QPixmap::fromImage(picture);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    setPixmap(pixmap);
    emit pictureShown();
}

}  // namespace norvane
