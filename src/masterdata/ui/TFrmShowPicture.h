#pragma once

#include <QByteArray>
#include <QDialog>
#include <QPixmap>

class QRadioButton;

namespace qm {

// The picture area: centred and scaled down only when larger, or
// stretched over the whole area; white behind it.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    void setStretched(bool on);
    bool isStretched() const { return m_stretched; }
    // Where the picture is drawn in the area now.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_stretched = false;
};

// "图片预览窗口": a product's picture shown large, saved to a file or
// opened in the desktop's picture viewer. Esc closes it.
class TFrmShowPicture : public QDialog {
    Q_OBJECT
public:
    // The picture of the file; its bytes are kept as they are.
    explicit TFrmShowPicture(const QString& file, QWidget* parent = nullptr);

    PictureArea* area() const { return m_area; }
    bool hasPicture() const { return !m_picture.isNull(); }
    // "保存图片": the picture's own bytes into `file` (asked when empty).
    bool savePicture(QString file = {});
    // "使用Windows图片查看器预览": Temp.jpg in the temporary folder, opened by
    // the desktop; the file written, or empty when there is no picture.
    QString openInViewer();

private:
    QPixmap m_picture;
    QByteArray m_bytes;
    PictureArea* m_area;
    QRadioButton* m_centred;
    QRadioButton* m_stretched;
};

} // namespace qm
