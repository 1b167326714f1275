/*
 * Shows one picture file in a dialog, and saves it or opens it in the desktop's viewer. The
 * constructor reads the file's raw bytes once, decodes them into the pixmap handed to PictureArea,
 * and keeps the bytes so both savePicture and openInViewer write exactly what was read.
 * PictureArea fills white and draws the pixmap into pictureRect(), which is either the whole area
 * or a centred rectangle scaled down only when needed. The stretched radio button's toggled signal
 * drives setStretched.
 */
#include "masterdata/ui/TFrmShowPicture.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QUrl>
#include <QVBoxLayout>

namespace qm {

PictureArea::PictureArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PictureArea"));
    setMinimumSize(320, 240);
}

void PictureArea::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void PictureArea::setStretched(bool on)
{
    m_stretched = on;
    update();
}

QRect PictureArea::pictureRect() const
{
    // No picture gives an empty rectangle, and paintEvent then draws only the white background.
    if (m_picture.isNull())
        return {};
    if (m_stretched)
        return rect();
    QSize size = m_picture.size();
    // Only a picture larger than the area is scaled, keeping its aspect: 1280x720 in a 640x480
    // area becomes 640x360 at (0, 60), while 200x100 stays that size at (220, 190).
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PictureArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_picture.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(pictureRect(), m_picture);
    }
}

TFrmShowPicture::TFrmShowPicture(const QString& file, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmShowPicture"));
    setWindowTitle(QStringLiteral("图片预览窗口"));
    QFile f(file);
    // An unreadable file leaves m_bytes empty, so loadFromData fails, the pixmap stays null and
    // hasPicture() is false, which makes save and viewer return early.
    if (f.open(QIODevice::ReadOnly))
        m_bytes = f.readAll();
    m_picture.loadFromData(m_bytes);

    m_area = new PictureArea(this);
    m_area->setPicture(m_picture);
    auto* save = new QPushButton(QStringLiteral("保存图片"), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    auto* viewer = new QPushButton(QStringLiteral("使用Windows图片查看器预览"), this);
    viewer->setObjectName(QStringLiteral("ViewerButton"));
    m_centred = new QRadioButton(QStringLiteral("图片居中显示"), this);
    m_centred->setObjectName(QStringLiteral("Centred"));
    // Centred starts checked to match PictureArea's default of not stretched; the two buttons
    // share a parent, so they are auto-exclusive and only the stretched button's toggled signal is
    // needed, since it fires on both check and uncheck.
    m_centred->setChecked(true);
    m_stretched = new QRadioButton(QStringLiteral("图片拉伸显示"), this);
    m_stretched->setObjectName(QStringLiteral("Stretched"));
    connect(m_stretched, &QRadioButton::toggled, m_area, &PictureArea::setStretched);
    connect(save, &QPushButton::clicked, this, [this] { savePicture(); });
    connect(viewer, &QPushButton::clicked, this, [this] { openInViewer(); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(save);
    bar->addWidget(viewer);
    bar->addStretch(1);
    bar->addWidget(m_centred);
    bar->addWidget(m_stretched);
    auto* root = new QVBoxLayout(this);
    root->addWidget(m_area, 1);
    root->addLayout(bar);
    resize(800, 600);
}

bool TFrmShowPicture::savePicture(QString file)
{
    if (!hasPicture())
        return false;
    // An empty name asks the operator; cancelling the dialog returns an empty name, which ends in
    // false.
    if (file.isEmpty())
        file = QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"), QString(),
                                            QStringLiteral("图片文件(*.jpg *.jpeg)"));
    if (file.isEmpty())
        return false;
    // The picture's own bytes, whatever the name's extension says.
    QSaveFile out(file);
    // QSaveFile replaces the target only on commit, so a short write leaves any existing file
    // untouched.
    return out.open(QIODevice::WriteOnly) && out.write(m_bytes) == m_bytes.size() && out.commit();
}

QString TFrmShowPicture::openInViewer()
{
    if (!hasPicture())
        return {};
    // A fixed name, so each call overwrites the previous Temp.jpg.
    const QString file = QDir::temp().filePath(QStringLiteral("Temp.jpg"));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_bytes) != m_bytes.size() || !out.commit())
        return {};
    // openUrl's result is not checked: the path is returned once written, whether or not a viewer
    // started.
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    return file;
}

} // namespace qm
