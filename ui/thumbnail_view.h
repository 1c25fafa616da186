#pragma once

#include <QImage>
#include <QLabel>
#include <cstdint>
#include <memory>
#include <string>

namespace norvane {

struct ThumbnailMailbox;

// A square that shows an item's picture: at once a generic icon for its
// kind, then the file's thumbnail once a worker thread has found one, so a
// slow, huge or crafted file never holds up the window.
class ThumbnailView : public QLabel {
    Q_OBJECT

public:
    ThumbnailView(int side, QWidget* parent);
    ~ThumbnailView() override;

    // The item at `path` (bytes, as the engine names it).
    void ShowItem(const std::string& path, bool isFolder);
    // No item: an empty square.
    void ShowNothing();

    // A thumbnail is shown, not the generic icon.
    bool showsPicture() const { return !m_picture.isNull(); }
    const QImage& picture() const { return m_picture; }

signals:
    // The thumbnail asked for arrived; emitted only when one was found.
    void pictureShown();

private:
    void Deliver(std::uint64_t ticket, const QImage& picture);

    int m_side;
    std::uint64_t m_ticket = 0;
    QImage m_picture;
    std::shared_ptr<ThumbnailMailbox> m_mailbox;
};

}  // namespace norvane
