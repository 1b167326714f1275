#pragma once

// The window gallery: windows shown on demo data and saved as pictures in
// build/gallery, from which the manual takes its pictures.
#include "maintenance/DemoData.h"
#include "store/DataStore.h"
#include "support/WindowTest.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace qm::test {

class GalleryFixture : public WindowTest {
protected:
    // Demo data of `notes` notes, the company's name read, the desktop's
    // Chinese font, the gallery's folder made.
    void prepareGallery(int notes)
    {
        DemoDataOptions options;
        options.notes = notes;
        DemoData::generate(store->main(), options);
        store->readCompanyName();
        for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC"})
            if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
                QFont font(QString::fromLatin1(family));
                font.setPointSize(10);
                QApplication::setFont(font);
                break;
            }
        QDir().mkpath(QStringLiteral(QM_GALLERY_DIR));
    }

    static QString galleryFile(const QString& name)
    {
        return QStringLiteral(QM_GALLERY_DIR) + QLatin1Char('/') + name + QStringLiteral(".png");
    }

    // Shows the window and saves its picture under `name`.
    void picture(QWidget& window, const QString& name)
    {
        window.show();
        QTest::qWait(50);
        const QString file = galleryFile(name);
        EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
    }

    // The same for a window made for the picture alone, closed after it;
    // windows that free themselves on closing do so, the others are freed here.
    void snap(QWidget* window, const QString& name, QSize size = {})
    {
        if (size.isValid())
            window->resize(size);
        picture(*window, name);
        const bool freesItself = window->testAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> guard(window);
        window->close();
        if (!freesItself && guard)
            delete window;
        QTest::qWait(10);
    }
};

} // namespace qm::test
