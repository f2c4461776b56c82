/*
 * Makes the three kept pictures together: after Prepare they either all have the asked size or are
 * all null.
 */
#include "mapview/widget/KeptPictures.h"

bool CKeptPictures::Prepare(const QSize& size, const QSize& reserve)
{
    if (m_mapPicture.size() == size && m_backBuffer.size() == size && m_overlay.size() == size)
        return true;
    // A new map picture has no layers in it, so the flag falls even when making it fails.
    m_mapValid = false;
    m_mapPicture = QImage();
    m_backBuffer = QImage();
    m_overlay = QImage();
    // Pages of the pictures before are used again.
    QImage picture = m_pages.Make(size, reserve);
    QImage buffer = m_pages.Make(size, reserve);
    QImage overlay = m_pages.Make(size, reserve);
    if (picture.isNull() || buffer.isNull() || overlay.isNull())
        return false;
    overlay.fill(Qt::white);
    m_mapPicture = std::move(picture);
    m_backBuffer = std::move(buffer);
    m_overlay = std::move(overlay);
    return true;
}
