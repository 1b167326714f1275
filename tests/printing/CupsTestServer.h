#pragma once

// The throwaway CUPS scheduler of scripts/cups-server.sh, for tests that print
// through the printing system: $QUILLMARK_TEST_CUPS names its folder. Without
// it those tests are skipped, unless $QUILLMARK_TEST_REQUIRE_CUPS is set.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSizeF>

#include <gtest/gtest.h>

#include <memory>

namespace qm::test {

class CupsTestServer {
public:
    static QString folder() { return QString::fromLocal8Bit(qgetenv("QUILLMARK_TEST_CUPS")); }
    static bool required() { return !qgetenv("QUILLMARK_TEST_REQUIRE_CUPS").isEmpty(); }

    // Points libcups (here and in programs the test starts) at the test
    // scheduler and takes the lock on its file queue, so tests that run at
    // once do not write over each other's output. False: skip the test.
    bool start()
    {
        if (folder().isEmpty())
            return false;
        qputenv("CUPS_SERVER", QDir(folder()).filePath(QStringLiteral("cups.sock")).toLocal8Bit());
        m_lock = std::make_unique<QLockFile>(QDir(folder()).filePath(QStringLiteral("file-queue.lock")));
        m_lock->setStaleLockTime(0);
        if (!m_lock->lock())
            return false;
        QFile::remove(output());
        return true;
    }

    // What the file queue wrote for the last job.
    static QString output() { return QDir(folder()).filePath(QStringLiteral("out/Quillmark-File.pdf")); }

    // Each page's box in mm, in page order, as the file holds them.
    static QList<QSizeF> pageSizes(const QString& pdf)
    {
        QFile file(pdf);
        QList<QSizeF> sizes;
        if (!file.open(QIODevice::ReadOnly))
            return sizes;
        static const QRegularExpression box(QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
        auto it = box.globalMatch(QString::fromLatin1(file.readAll()));
        while (it.hasNext()) {
            const auto m = it.next();
            sizes.append(QSizeF(m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72));
        }
        return sizes;
    }

    // Where the first word of the text `word` sits in the file, in mm from
    // the top-left corner of its page, as pdftotext places it; empty when
    // the file has no such word.
    static QRectF wordBox(const QString& pdf, const QString& word)
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        if (!tool.waitForFinished(60000))
            return {};
        const QString html = QString::fromUtf8(tool.readAllStandardOutput());
        const QRegularExpression re(QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">%1</word>)re")
                                        .arg(QRegularExpression::escape(word.toHtmlEscaped())));
        const QRegularExpressionMatch m = re.match(html);
        if (!m.hasMatch())
            return {};
        const auto mm = [&m](int i) { return m.captured(i).toDouble() * 25.4 / 72; };
        return QRectF(QPointF(mm(1), mm(2)), QPointF(mm(3), mm(4)));
    }

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qm::test

// Skips the test (or fails it where the test command started a scheduler).
#define QM_NEED_CUPS(server)                                                                                          \
    do {                                                                                                              \
        if (!(server).start()) {                                                                                      \
            if (qm::test::CupsTestServer::required())                                                                 \
                FAIL() << "QUILLMARK_TEST_CUPS is not usable";                                                        \
            GTEST_SKIP() << "no test CUPS scheduler ($QUILLMARK_TEST_CUPS)";                                          \
        }                                                                                                             \
    } while (false)
